/*
 * Turns stored typed values into Boolean, integer, double and string readings, and routes changes
 * so subscribers hear only of real ones. Each reader fetches the value through the subclass's
 * object and visits the variant with a local Reader that has one overload per alternative; an
 * absent key gives that reader's fallback. store and remove both go through the subclass's write
 * and notify changed_ with the key only when write reports a change.
 */
#include "platform/UserDefaults.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// "  -007" skips the blanks, the sign and the zeros and reads '7', so true; "0", "+" and "" run
// out of text and read false; "no" reads false.
bool stringBoolReading(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i >= text.size()) return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

} // namespace

bool UserDefaults::boolReading(const DefaultsValue& value)
{
    struct Reader {
        bool operator()(bool b) const { return b; }
        bool operator()(std::int64_t i) const { return i != 0; }
        bool operator()(double d) const { return d != 0.0; }
        bool operator()(const std::string& s) const { return stringBoolReading(s); }
    };
    return std::visit(Reader{}, value);
}

bool UserDefaults::boolReading(const std::string& key) const
{
    auto value = object(key);
    return value && boolReading(*value);
}

std::int64_t UserDefaults::integer(const std::string& key) const
{
    auto value = object(key);
    if (!value) return 0;
    struct Reader {
        std::int64_t operator()(bool b) const { return b ? 1 : 0; }
        std::int64_t operator()(std::int64_t i) const { return i; }
        std::int64_t operator()(double d) const
        {
            // A non-finite double reads 0; a finite one is cut toward zero, so 2.9 gives 2 and
            // -2.9 gives -2.
            return std::isfinite(d) ? static_cast<std::int64_t>(d) : 0;
        }
        // strtoll reads leading digits only: "42abc" gives 42 and "abc" gives 0.
        std::int64_t operator()(const std::string& s) const { return std::strtoll(s.c_str(), nullptr, 10); }
    };
    return std::visit(Reader{}, *value);
}

double UserDefaults::doubleValue(const std::string& key) const
{
    auto value = object(key);
    if (!value) return 0.0;
    struct Reader {
        double operator()(bool b) const { return b ? 1.0 : 0.0; }
        double operator()(std::int64_t i) const { return static_cast<double>(i); }
        double operator()(double d) const { return d; }
        // strtod likewise reads a leading number: "1.5x" gives 1.5 and "x" gives 0.0.
        double operator()(const std::string& s) const { return std::strtod(s.c_str(), nullptr); }
    };
    return std::visit(Reader{}, *value);
}

std::optional<std::string> UserDefaults::string(const std::string& key) const
{
    auto value = object(key);
    if (!value) return std::nullopt;
    struct Reader {
        // A Boolean has no string reading, so a stored true yields nothing.
        std::optional<std::string> operator()(bool) const { return std::nullopt; }
        std::optional<std::string> operator()(std::int64_t i) const { return std::to_string(i); }
        std::optional<std::string> operator()(double d) const
        {
            // A default stream writes six significant digits, so 0.1234567 reads back as
            // "0.123457".
            std::ostringstream out;
            out << d;
            return out.str();
        }
        std::optional<std::string> operator()(const std::string& s) const { return s; }
    };
    return std::visit(Reader{}, *value);
}

void UserDefaults::store(const std::string& key, DefaultsValue value)
{
    // When write answers false, no handler runs.
    if (write(key, std::move(value))) changed_.notify(key);
}

void UserDefaults::remove(const std::string& key)
{
    if (write(key, std::nullopt)) changed_.notify(key);
}
