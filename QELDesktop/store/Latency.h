#pragma once

#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

class SerialQueue;

// A rolling log of how long the slow operations took (planning calls,
// streamed coach turns, workspace preflight and preparation): latency.json,
// the newest 1000 samples, oldest first. record() may be called from any
// thread and returns at once; every read-append-write of the file runs on
// the serial queue, one sample after another. Failures are silent.
class Latency {
public:
    struct Sample {
        WallTime at;                           // when the operation ended
        std::string action;
        std::int64_t ms = 0;                   // start to end, truncated
        bool ok = false;
        std::optional<std::int64_t> firstByteMs; // streams only

        bool operator==(const Sample&) const = default;
    };

    static constexpr std::size_t kMaxSamples = 1000;

    // `defaultFile`: latency.json in the product's data folder, or empty
    // when there is none, in which case samples without a `to` are dropped
    // (never written to a shared temporary folder). The queue, the clock and
    // this object must outlive the queued work.
    Latency(SerialQueue& queue, const Clock& clock, std::filesystem::path defaultFile);

    // Durations are measured on the monotonic clock; `at` is the wall time.
    void record(const std::string& action, MonoTime startedAt, bool ok, std::optional<MonoTime> firstByteAt = std::nullopt,
        const std::optional<std::filesystem::path>& to = std::nullopt);

private:
    SerialQueue& queue_;
    const Clock& clock_;
    std::filesystem::path defaultFile_;
    std::atomic<bool> toldNoFolder_{false};
};

// "at" as ISO-8601 with whole seconds; "firstByteMs" left out when absent.
void to_json(nlohmann::ordered_json& j, const Latency::Sample& sample);
void from_json(const nlohmann::ordered_json& j, Latency::Sample& sample);
