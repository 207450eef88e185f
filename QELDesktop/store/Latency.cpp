/*
 * Keeps a rolling JSON file of operation timings. record measures on the caller's thread and
 * queues a read-append-trim-write of the file on the serial queue, so updates from many threads
 * never interleave. Sample converts to and from JSON with whole-second ISO times.
 */
#include "store/Latency.h"

#include "platform/AppFolders.h"
#include "platform/ISO.h"
#include "platform/Log.h"
#include "platform/RecordFile.h"
#include "platform/SerialQueue.h"
#include "records/JsonFields.h"

#include <vector>

using namespace std::chrono;
using Samples = std::vector<Latency::Sample>;

namespace {

// duration_cast truncates toward zero: 1.9 ms gives 1, -1.9 ms gives -1.
std::int64_t truncatedMs(MonoTime::duration span)
{
    return duration_cast<milliseconds>(span).count(); // toward zero
}

} // namespace

Latency::Latency(SerialQueue& queue, const Clock& clock, std::filesystem::path defaultFile)
    : queue_(queue)
    , clock_(clock)
    , defaultFile_(std::move(defaultFile))
{
}

void Latency::record(const std::string& action, MonoTime startedAt, bool ok, std::optional<MonoTime> firstByteAt,
    const std::optional<std::filesystem::path>& to)
{
    const auto end = clock_.uptime();
    Sample sample{clock_.now(), action, truncatedMs(end - startedAt), ok, std::nullopt};
    if (firstByteAt) sample.firstByteMs = truncatedMs(*firstByteAt - startedAt);

    // Only the default file's folder is created; a caller's path is used as given.
    const bool toDefault = !to;
    const auto target = to.value_or(defaultFile_);
    if (target.empty()) {
        // exchange lets exactly one call log this, even across threads.
        if (!toldNoFolder_.exchange(true)) Log::line("latency", "no data folder: timings are not kept");
        return;
    }
    // The sample and path are captured by value, since the caller's copies are gone when this
    // runs.
    queue_.async([sample = std::move(sample), target, toDefault] {
        if (toDefault) AppFolders::ensurePrivateFolder(target.parent_path());
        bool damaged = false;
        // An unreadable or missing file starts an empty list; damaged is handed on to writeOver.
        auto samples = RecordFile::read<Samples>(target, &damaged).value_or(Samples{});
        samples.push_back(sample);
        // With 1001 samples, the first is erased, leaving the newest 1000 oldest first.
        if (samples.size() > kMaxSamples) samples.erase(samples.begin(), samples.end() - kMaxSamples);
        RecordFile::writeOver(target, samples, sample.at, damaged);
    });
}

using namespace JsonFields;

void to_json(nlohmann::ordered_json& j, const Latency::Sample& s)
{
    j = nlohmann::ordered_json{{"at", ISO::fmtPlain(s.at)}, {"action", s.action}, {"ms", s.ms}, {"ok", s.ok}};
    putOptional(j, "firstByteMs", s.firstByteMs);
}

void from_json(const nlohmann::ordered_json& j, Latency::Sample& s)
{
    requireObject(j);
    const auto& at = required(j, "at");
    const auto parsed = ISO::datePlain(asString(at));
    // A string that is not a whole-second ISO time is rejected as a wrong type.
    if (!parsed) wrongType(at, "an ISO-8601 time in whole seconds");
    s.at = *parsed;
    s.action = asString(required(j, "action"));
    s.ms = asInteger(required(j, "ms"));
    s.ok = asBool(required(j, "ok"));
    s.firstByteMs = optionalField(j, "firstByteMs", integer);
}
