#include "judgement/RelevanceShadow.h"

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/ISO.h"
#include "platform/Log.h"
#include "platform/RecordFile.h"
#include "platform/SerialQueue.h"
#include "platform/Sha256.h"
#include "platform/Utf8Text.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace {

constexpr std::size_t kHashDigits = 12;

// ISO-8601 to the second: the shared writer's form without its fraction.
std::string isoSeconds(WallTime time)
{
    std::string text = ISO::fmt(std::chrono::floor<std::chrono::seconds>(time));
    const auto dot = text.find('.');
    if (dot != std::string::npos) text.erase(dot, text.size() - 1 - dot); // keep the "Z"
    return text;
}

std::vector<RelevanceShadow::Record> readRecords(const std::filesystem::path& file, bool* damaged)
{
    *damaged = false;
    const auto contents = AtomicFile::read(file);
    if (!contents || contents->empty()) return {};
    try {
        return nlohmann::json::parse(*contents).get<std::vector<RelevanceShadow::Record>>();
    } catch (const nlohmann::json::exception&) {
        *damaged = true;
        return {};
    }
}

void append(const std::filesystem::path& file, const RelevanceShadow::Record& record)
{
    bool damaged = false;
    auto records = readRecords(file, &damaged);
    // A log that no longer reads starts afresh, with the old one kept beside it.
    if (damaged && !RecordFile::setAside(file, record.at)) return;
    records.push_back(record);
    if (records.size() > RelevanceShadow::kMaxRecords)
        records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(RelevanceShadow::kMaxRecords));
    std::string text;
    try {
        text = nlohmann::json(records).dump();
    } catch (const nlohmann::json::exception&) {
        return; // sanitized on encoding; nothing else can fail
    }
    if (!AtomicFile::write(file, text)) Log::line("judgement", "cannot write " + file.filename().string());
}

} // namespace

RelevanceShadow::RelevanceShadow(SerialQueue& queue, std::filesystem::path productFolder)
    : queue_(queue), productFolder_(std::move(productFolder))
{
}

std::string RelevanceShadow::queueLabel()
{
    return std::string(AppFolders::kAppId) + ".relevance-shadow";
}

std::filesystem::path RelevanceShadow::fileURL() const
{
    AppFolders::ensurePrivateFolder(productFolder_);
    return productFolder_ / kFileName;
}

void RelevanceShadow::record(const Record& record, const std::optional<std::filesystem::path>& to)
{
    const auto file = to ? *to : fileURL();
    queue_.async([file, record] { append(file, record); });
}

std::optional<std::string> RelevanceShadow::hash(const std::optional<std::string>& title)
{
    if (!title || title->empty()) return std::nullopt;
    return Sha256::hex(*title).substr(0, kHashDigits);
}

void to_json(nlohmann::json& j, const RelevanceShadow::Record& record)
{
    j = nlohmann::json::object();
    j["at"] = isoSeconds(record.at);
    j["subject"] = Utf8Text::sanitized(record.subject);
    if (record.host) j["host"] = Utf8Text::sanitized(*record.host);
    if (record.titleHash) j["titleHash"] = Utf8Text::sanitized(*record.titleHash);
    j["score"] = record.score;
    j["flagged"] = record.flagged;
    j["commitmentId"] = Utf8Text::sanitized(record.commitmentId);
}

void from_json(const nlohmann::json& j, RelevanceShadow::Record& record)
{
    const auto at = ISO::date(j.at("at").get<std::string>());
    if (!at) throw nlohmann::json::type_error::create(302, "\"at\" is not an ISO-8601 time", &j);
    record.at = *at;
    record.subject = j.at("subject").get<std::string>();
    const auto optionalText = [&j](const char* key) -> std::optional<std::string> {
        if (!j.contains(key) || j.at(key).is_null()) return std::nullopt;
        return j.at(key).get<std::string>();
    };
    record.host = optionalText("host");
    record.titleHash = optionalText("titleHash");
    record.score = j.at("score").get<double>();
    record.flagged = j.at("flagged").get<bool>();
    record.commitmentId = j.at("commitmentId").get<std::string>();
}
