/*
 * Keeps user defaults as a JSON object cached in memory and reads the file again whenever its
 * modification time differs from the last stamp seen. Both object() and write() reload first, so a
 * change made outside the program is seen. A write updates the cache, sets a damaged file aside
 * once, rewrites the whole file and records its new stamp, so the program's own write does not
 * cause a reload.
 */
#include "platform/LiveUserDefaults.h"

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/RecordFile.h"

namespace fs = std::filesystem;

namespace {

std::optional<DefaultsValue> fromJson(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::boolean: return DefaultsValue(value.get<bool>());
    case nlohmann::json::value_t::number_integer: return DefaultsValue(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: return DefaultsValue(static_cast<std::int64_t>(value.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float: return DefaultsValue(value.get<double>());
    case nlohmann::json::value_t::string: return DefaultsValue(value.get<std::string>());
    // Null, arrays and objects give no value.
    default: return std::nullopt; // other kinds are not user-defaults values
    }
}

nlohmann::json toJson(const DefaultsValue& value)
{
    return std::visit([](const auto& v) { return nlohmann::json(v); }, value);
}

} // namespace

LiveUserDefaults::LiveUserDefaults(fs::path file) : file_(std::move(file)) {}

void LiveUserDefaults::reloadIfChanged() const
{
    std::error_code ec;
    const auto stamp = fs::last_write_time(file_, ec);
    // No stamp is read as no file: the values become empty and the stamp is cleared, so a file
    // that appears later is loaded.
    if (ec) {
        values_ = nlohmann::json::object();
        loadedStamp_.reset();
        damaged_ = false;
        return;
    }
    if (loadedStamp_ && *loadedStamp_ == stamp) return;
    loadedStamp_ = stamp;
    auto text = AtomicFile::read(file_);
    auto parsed = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    // Damaged only when text was read, is non-empty and is not an object; an empty file or a
    // failed read gives empty values and nothing is set aside.
    damaged_ = !parsed.is_object() && text && !text->empty();
    if (!parsed.is_object()) {
        if (damaged_) Log::line("defaults", "the defaults file does not decode; reading it as empty");
        parsed = nlohmann::json::object();
    }
    values_ = std::move(parsed);
}

std::optional<DefaultsValue> LiveUserDefaults::object(const std::string& key) const
{
    reloadIfChanged();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return fromJson(*it);
}

bool LiveUserDefaults::write(const std::string& key, std::optional<DefaultsValue> value)
{
    reloadIfChanged();
    auto it = values_.find(key);
    if (value) {
        auto encoded = toJson(*value);
        // Checking the type as well keeps an integer 1 and a double 1.0, which compare equal as
        // JSON, from counting as unchanged.
        if (it != values_.end() && *it == encoded && it->type() == encoded.type()) return false;
        values_[key] = std::move(encoded);
    } else {
        // Removing an absent key writes nothing and returns false.
        if (it == values_.end()) return false;
        values_.erase(it);
    }
    if (damaged_) {
        // When the damaged file cannot be set aside, it is not overwritten and the change lives in
        // memory only; true is still returned.
        if (!RecordFile::setAside(file_, clock_.now())) return true; // kept in memory only, the file as it was
        damaged_ = false;
    }
    // A failed write is only logged; the cached change stands and true is still returned.
    if (!AppFolders::ensurePrivateFolder(file_.parent_path()) || !AtomicFile::write(file_, values_.dump(2) + "\n")) {
        Log::line("defaults", "could not write the defaults file");
    }
    std::error_code ec;
    const auto stamp = fs::last_write_time(file_, ec);
    // Recording the stamp of this write keeps the next read from loading the file again.
    if (!ec) loadedStamp_ = stamp;
    return true;
}
