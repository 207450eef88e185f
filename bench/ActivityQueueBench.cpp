// Queueing one finished activity row, with an empty and with a full queue
// (2000 rows): what the main thread pays (the queue's own work, its file
// work handed to a serial queue) and what that serial queue then pays (one
// line appended to the journal and flushed to disk), against rewriting the
// whole queue file as a whole-file store would (read, decode, encode, write
// atomically). The ratios are printed at the end.
#include "FakeKeychain.h"
#include "RatioReporter.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "sensing/ActivityJournal.h"
#include "sensing/ActivityUploadQueue.h"
#include "store/SessionStore.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <stdlib.h>

namespace {

QueuedActivity row(std::int64_t n)
{
    QueuedActivity r;
    r.event = {"mac-bench-" + std::to_string(n), "mac", "2026-01-01T09:00:00.000Z", "2026-01-01T09:01:00.000Z"};
    r.event.app_bundle = "com.microsoft.VSCode";
    r.event.app_name = "Code";
    r.event.window_title = "main.cpp - project";
    r.userId = "u1";
    return r;
}

// A fresh folder under the temporary folder, removed at the end.
struct Folder {
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelkor-queue-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Only the main thread's part is timed: the file work is set aside, unrun.
class SetAside final : public SerialQueue {
public:
    void async(std::function<void()> work) override { items.push_back(std::move(work)); }
    std::vector<std::function<void()>> items;
};

class Inline final : public MainQueue, public Clock {
public:
    void post(Work work) override { work(); }
    TimerHandle after(Seconds, Work) override { return {}; }
    TimerHandle every(Seconds, Work) override { return {}; }
    WallTime now() const override { return std::chrono::system_clock::now(); }
    MonoTime uptime() const override { return std::chrono::steady_clock::now(); }
};

ActivityQueue::Rows rows(std::int64_t count)
{
    ActivityQueue::Rows out;
    for (std::int64_t i = 0; i < count; ++i) out.push_back(row(i));
    return out;
}

void BM_EnqueueOnTheMainThread(benchmark::State& state)
{
    Folder folder;
    AtomicFile::write(folder.path / "pending.json", ActivityQueue::encode(rows(state.range(0))));
    Inline main;
    FakeKeychain keychain;
    SessionStore store("auth-session", folder.path, keychain, main);
    SetAside files;
    ActivityUploadQueue queue(store, main, main, files, {});
    files.items.front()(); // the stored rows are read
    files.items.clear();
    std::int64_t n = 1000000;
    for (auto _ : state) {
        queue.enqueue(row(++n));
        if (files.items.size() > 10000) {
            state.PauseTiming();
            files.items.clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_EnqueueOnTheMainThread)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_JournalAppend(benchmark::State& state)
{
    Folder folder;
    AtomicFile::write(folder.path / "pending.json", ActivityQueue::encode(rows(state.range(0))));
    ActivityJournal journal(folder.path);
    auto stored = journal.open(std::chrono::system_clock::now());
    std::int64_t n = 1000000;
    for (auto _ : state) {
        auto change = ActivityQueue::appendChange(stored, row(++n));
        ActivityQueue::apply(stored, change);
        journal.record(change);
    }
}
BENCHMARK(BM_JournalAppend)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The whole-file form: every enqueue reads, decodes, re-encodes and
// atomically rewrites the queue.
void BM_WholeFileRewrite(benchmark::State& state)
{
    Folder folder;
    const auto file = folder.path / "pending.json";
    AtomicFile::write(file, ActivityQueue::encode(rows(state.range(0))));
    std::int64_t n = 1000000;
    for (auto _ : state) {
        auto queue = ActivityQueue::decode(AtomicFile::read(file).value_or("[]")).rows;
        queue.push_back(row(++n));
        if (queue.size() > ActivityQueue::kCapacity) queue.erase(queue.begin());
        AtomicFile::write(file, ActivityQueue::encode(queue));
    }
}
BENCHMARK(BM_WholeFileRewrite)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"0", "2000"}) {
        const std::string rowsText = std::string(" with ") + size + " rows queued";
        reporter.printRatio("main thread per enqueue against a whole-file rewrite" + rowsText,
                            std::string("BM_EnqueueOnTheMainThread/") + size, std::string("BM_WholeFileRewrite/") + size);
        reporter.printRatio("journal append per enqueue against a whole-file rewrite" + rowsText, std::string("BM_JournalAppend/") + size,
                            std::string("BM_WholeFileRewrite/") + size);
    }
    // The queue at its cap drops its oldest row with each one queued: that
    // must cost no more than queueing into an empty one.
    reporter.printRatio("main thread per enqueue with 2000 rows queued against an empty queue", "BM_EnqueueOnTheMainThread/2000",
                        "BM_EnqueueOnTheMainThread/0");
    benchmark::Shutdown();
    return 0;
}
