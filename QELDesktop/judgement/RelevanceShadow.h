#pragma once

#include "platform/Clock.h"

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

class SerialQueue;

// A local diagnostic record of where the word-embedding score disagrees with
// the rule-based judgement. It changes no judgement. One JSON array in the
// product folder, `relevance-shadow.json`, oldest first, at most the newest
// 500 records; titles never reach it, only a short hash of them.
//
// `record` may be called from any thread and returns at once; every
// read-modify-write of the file runs on the serial queue it is given, so
// appends never interleave. Work already queued holds copies of what it
// needs and may outlive this object.
class RelevanceShadow {
public:
    struct Record {
        WallTime at; // written to the second, UTC
        std::string subject; // "site:" and the host, or the bundle identifier
        std::optional<std::string> host;
        std::optional<std::string> titleHash; // `hash` of the tab or window title
        double score = 0; // 0 to 1
        bool flagged = false; // the rules caught the foreground
        std::string commitmentId; // empty when the session has none

        bool operator==(const Record&) const = default;
    };

    static constexpr std::size_t kMaxRecords = 500;
    static constexpr const char* kFileName = "relevance-shadow.json";

    // The label of the serial queue the owner makes for the log.
    static std::string queueLabel();

    // `productFolder` is the program's own ".../Zelkor" folder; there is no
    // fallback to a shared temporary folder.
    RelevanceShadow(SerialQueue& queue, std::filesystem::path productFolder);

    // Appends the record later on the queue; `to` replaces the log's own
    // file. Failures are dropped: the caller never waits and never learns.
    void record(const Record& record, const std::optional<std::filesystem::path>& to = std::nullopt);

    // The log's file; computing it creates the product folder (user-only)
    // when missing, ignoring a failure.
    std::filesystem::path fileURL() const;

    // The first 12 hexadecimal digits of the SHA-256 of the title's UTF-8
    // bytes; nothing for no title or an empty one.
    static std::optional<std::string> hash(const std::optional<std::string>& title);

private:
    SerialQueue& queue_;
    std::filesystem::path productFolder_;
};

// Every key under its field name; "host" and "titleHash" only when present.
// Strings are made valid UTF-8 on the way out. Decoding throws
// nlohmann::json::exception when a required key is missing or mistyped, or
// "at" is not an ISO-8601 time.
void to_json(nlohmann::json& j, const RelevanceShadow::Record& record);
void from_json(const nlohmann::json& j, RelevanceShadow::Record& record);
