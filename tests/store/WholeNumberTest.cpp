/*
 * Checks that several readers of JSON whole numbers agree on every value: StrictJson::wholeNumber
 * itself, the store's JsonFields::asInteger through storeReads, and the backend client's strict
 * row decoding through backendReads. Each case pairs a value with the one answer all readers must
 * give, where nullopt means the value is refused. For text, a second test adds WireNumber::integer
 * and the detail a ZelkorDid record puts in its payload, which must be a JSON number exactly when
 * the text reads as a whole number.
 */
#include "backend/WireNumber.h"
#include "platform/StrictJson.h"
#include "records/JsonFields.h"
#include "store/ZelkorDid.h"

#include <date/tz.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// A one-field row, so one value can be run through the backend client's row decoding under the key
// "n".
struct Decoded {
    std::optional<std::int64_t> n;
};

// Lets nlohmann's conversion build a Decoded; the field is read with StrictJson::optional.
void from_json(const json& j, Decoded& d) { StrictJson::optional(j, "n", d.n); }

// Each reader's answer for one JSON value: nothing when it refuses it.
std::optional<std::int64_t> storeReads(const json& value)
{
    // asInteger takes an ordered_json, so the value is converted first; a refusal arrives as a
    // json exception and becomes nullopt here, while any other exception still fails the test.
    try {
        return JsonFields::asInteger(nlohmann::ordered_json(value));
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::int64_t> backendReads(const json& value)
{
    // The value becomes the only row of [{"n": value}]; when rowsOf refuses the array the result
    // is empty and this reader answers nullopt.
    const auto rows = StrictJson::rowsOf<Decoded>(json::array({json{{"n", value}}}));
    return rows ? rows->front().n : std::nullopt;
}

} // namespace

TEST(WholeNumberTest, TheStoreTheBackendClientAndTheEventLogReadJsonNumbersAlike)
{
    // 15.0 counts because its fraction is zero; 1e19 is above INT64_MAX (about 9.22e18); 1 << 63
    // is one past INT64_MAX, so it is refused even as an unsigned integer; INT64_MAX is the
    // largest value accepted.
    const std::vector<std::tuple<const char*, json, std::optional<std::int64_t>>> cases = {
        {"an integer", 15, 15},
        {"a negative integer", -3, -3},
        {"a zero fraction", 15.0, 15},
        {"a fraction", 15.5, std::nullopt},
        {"text", "15", std::nullopt},
        {"a Boolean", true, std::nullopt},
        {"past 64 bits as a float", 1e19, std::nullopt},
        {"past 64 bits as an integer", std::uint64_t(1) << 63, std::nullopt},
        {"the largest integer", INT64_MAX, INT64_MAX},
    };
    for (const auto& [name, value, expected] : cases) {
        // The streamed name tells which case and which reader disagreed.
        EXPECT_EQ(StrictJson::wholeNumber(value), expected) << name;
        EXPECT_EQ(storeReads(value), expected) << "store: " << name;
        EXPECT_EQ(backendReads(value), expected) << "backend client: " << name;
    }
}

TEST(WholeNumberTest, TextTakesOneSignAndDigitsOnly)
{
    // Only one optional leading sign followed by digits is taken: blanks on either side, a decimal
    // point, the empty text, a lone sign and a 20-digit value past 64 bits are all refused.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"15", 15}, {"+15", 15}, {"-15", -15}, {"+-5", std::nullopt}, {"-+5", std::nullopt}, {"--5", std::nullopt}, {" 5", std::nullopt},
        {"5 ", std::nullopt}, {"5.0", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    // The same instant serves as the note time and as the payload's now.
    const WallTime at{std::chrono::seconds(1'767'261'600)};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(StrictJson::wholeNumber(std::string_view(text)), expected) << text;
        EXPECT_EQ(WireNumber::integer(text), expected) << "backend text: " << text;
        if (text.find(' ') != std::string::npos) continue; // the event log trims its details first
        // A fresh record for each text, so payload[0] is always this text's entry.
        ZelkorDid did;
        did.note(ZelkorDid::Kind::extended, text, at);
        const auto payload = did.payload(at, true, *date::locate_zone("UTC"));
        if (payload.empty() || !payload[0].contains("detail")) continue; // a blank detail is not kept
        // The detail must come back as a JSON number exactly when the text is a whole number, and
        // then with the same value.
        EXPECT_EQ(payload[0]["detail"].is_number(), expected.has_value()) << "event log: " << text;
        if (expected) {
            EXPECT_EQ(payload[0]["detail"], *expected) << "event log: " << text;
        }
    }
}
