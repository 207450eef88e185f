#pragma once

#include "platform/AtomicFile.h"
#include "platform/Clock.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

// One JSON record per file, read whole and written whole. A file that is
// missing or does not decode reads as nothing (the caller's default). A file
// that exists but does not decode is not silently overwritten: the next
// write first moves it aside as "<name>.corrupt-<UTC time>", so whatever it
// held can still be recovered by hand. Stateless; safe from any thread.
namespace RecordFile {

// Parses `text` and decodes it as T; nothing on any failure.
template <typename T, typename Json = nlohmann::ordered_json>
std::optional<T> decode(const std::string& text)
{
    Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return std::nullopt;
    try {
        return json.template get<T>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// `damaged`, when given, is set to whether the file held something (not
// missing, not empty) that did not decode.
template <typename T, typename Json = nlohmann::ordered_json>
std::optional<T> read(const std::filesystem::path& file, bool* damaged = nullptr)
{
    if (damaged) *damaged = false;
    auto text = AtomicFile::read(file);
    if (!text) return std::nullopt;
    auto record = decode<T, Json>(*text);
    if (damaged) *damaged = !record && !text->empty();
    return record;
}

// Renames a damaged file to "<name>.corrupt-<yyyyMMddTHHmmssZ>" (with a
// counter when that name is taken) and logs the new name. False when
// nothing could be moved.
bool setAside(const std::filesystem::path& file, WallTime now);

// True when the file holds something (is not missing or empty) that does
// not decode as T.
template <typename T, typename Json = nlohmann::ordered_json>
bool isDamaged(const std::filesystem::path& file)
{
    bool damaged = false;
    read<T, Json>(file, &damaged);
    return damaged;
}

// The same for a caller that has just read the file and knows whether it
// was damaged.
template <typename T, typename Json = nlohmann::ordered_json>
bool writeOver(const std::filesystem::path& file, const T& record, WallTime now, bool damaged)
{
    if (damaged && !setAside(file, now)) return false;
    std::string text;
    try {
        text = Json(record).dump();
    } catch (const nlohmann::json::exception&) {
        return false; // text that is not UTF-8 cannot be encoded
    }
    return AtomicFile::write(file, text);
}

// Encodes compactly and writes atomically, setting a damaged file aside
// first. False when the write failed, or when a damaged file could not be
// set aside (it is then left as it was rather than lost).
template <typename T, typename Json = nlohmann::ordered_json>
bool write(const std::filesystem::path& file, const T& record, WallTime now)
{
    return writeOver<T, Json>(file, record, now, isDamaged<T, Json>(file));
}

// Deletes the file; a missing file or a failed deletion is ignored.
void remove(const std::filesystem::path& file);

} // namespace RecordFile
