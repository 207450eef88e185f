/*
 * Tests the latency log. Each record() call appends one JSON sample to an array file, holding the
 * action, elapsed milliseconds, success, the time, and an optional first-byte figure. The fixture
 * writes through an inline serial queue, so the file is current when record() returns. Time moves
 * only when the test main queue is advanced. Elapsed times are truncated, the file keeps the
 * newest 1000 samples, and an unreadable file is renamed aside with a corrupt suffix. The last
 * test uses a live queue and two threads.
 */
#include "InlineSerialQueue.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "platform/AtomicFile.h"
#include "platform/LiveSerialQueue.h"
#include "store/Latency.h"

#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>

using namespace std::chrono;
using nlohmann::json;

namespace {

class LatencyTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    InlineSerialQueue serial;
    TempFolder folder;
    std::filesystem::path file = folder / "Zelkor" / "latency.json";
    Latency latency{serial, queue.clock(), file};

    // Parses the file as it now stands; the read result is dereferenced without a check.
    json read() const { return json::parse(*AtomicFile::read(file)); }
    // Writes raw text in place of the log, creating the folder first.
    void plant(const std::string& text)
    {
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(AtomicFile::write(file, text));
    }
    // Builds count samples named old-0 through old-(count-1), each with ms equal to its index.
    static json samples(int count)
    {
        auto out = json::array();
        for (int i = 0; i < count; ++i)
            out.push_back({{"at", "2025-12-31T09:00:00Z"}, {"action", "old-" + std::to_string(i)}, {"ms", i}, {"ok", true}});
        return out;
    }
};

} // namespace

TEST_F(LatencyTest, FirstSampleMakesThePrivateFolderAndFile)
{
    queue.advanceBy(Seconds(0.25)); // the sample ends a quarter second past the whole second
    const auto start = queue.uptime();
    // Traced: the first byte comes 0.1207 s after start, which truncates to 120 ms. The end comes
    // 0.6207 s after start, which gives 620 ms. The written time has no fractional seconds.
    queue.advanceBy(Seconds(0.1207));
    const auto firstByte = queue.uptime();
    queue.advanceBy(Seconds(0.5));
    latency.record("stream", start, true, firstByte);
    EXPECT_EQ(read(), json::parse(R"([{"at":"2026-01-01T09:00:00Z","action":"stream","ms":620,"ok":true,"firstByteMs":120}])"));
    struct stat info {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    // The folder made for the first sample carries mode 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(LatencyTest, MillisecondsAreTruncated)
{
    // 0.0029 s gives 2 ms, 0.0004 s gives 0, and 1.9999 s gives 1999, never rounding up. With no
    // first-byte time passed, the key is left out.
    struct Case {
        double seconds;
        std::int64_t ms;
    } cases[] = {{0.0029, 2}, {0.0004, 0}, {1.9999, 1999}};
    for (const auto& c : cases) {
        const auto start = queue.uptime();
        queue.advanceBy(Seconds(c.seconds));
        latency.record("brain", start, false);
    }
    const auto all = read();
    ASSERT_EQ(all.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i]["ms"], cases[i].ms);
        EXPECT_FALSE(all[i].contains("firstByteMs"));
    }
}

TEST_F(LatencyTest, KeepsTheNewestThousand)
{
    // With 1000 or 1200 samples planted, one more record keeps the last 999 old samples plus the
    // new one. For 1200 that leaves old-201 first.
    for (int count : {1000, 1200}) {
        plant(samples(count).dump());
        latency.record("workspace_prepare", queue.uptime(), true);
        const auto all = read();
        ASSERT_EQ(all.size(), 1000u);
        EXPECT_EQ(all[0]["action"], "old-" + std::to_string(count - 999));
        EXPECT_EQ(all[999]["action"], "workspace_prepare");
    }
}

TEST_F(LatencyTest, AnUnreadableFileIsSetAsideAndReplaced)
{
    // A non-array and an array whose time carries milliseconds are both treated as unreadable.
    // Each is renamed aside, and a file holding only the new sample replaces it.
    for (const char* text : {R"({"not":"an array"})", R"([{"at":"2026-01-01T09:00:00.500Z","action":"a","ms":1,"ok":true}])"}) {
        plant(text);
        latency.record("workspace_preflight", queue.uptime(), true);
        ASSERT_EQ(read().size(), 1u) << text;
        EXPECT_EQ(read()[0]["action"], "workspace_preflight");
        queue.advanceBy(Seconds(1.0)); // a fresh name for the next copy
    }
    // Counts files whose names begin with the corrupt prefix. Two means the second copy did not
    // overwrite the first.
    int copies = 0;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
        copies += e.path().filename().string().rfind("latency.json.corrupt-", 0) == 0;
    EXPECT_EQ(copies, 2);
}

TEST_F(LatencyTest, WithoutAFolderSamplesAreDroppedUnlessTargeted)
{
    // With an empty path, record() writes nothing anywhere. A sample given its own target path is
    // still written there.
    Latency homeless(serial, queue.clock(), {});
    homeless.record("brain", queue.uptime(), true);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    const auto elsewhere = folder / "elsewhere.json";
    homeless.record("brain", queue.uptime(), true, std::nullopt, elsewhere);
    EXPECT_EQ(json::parse(*AtomicFile::read(elsewhere)).size(), 1u);
}

// Both threads wait on one shared future, so their 20 records each overlap. After joining, a task
// posted to the writer is awaited. Since the queue is serial, every earlier write has finished
// when it runs, and the file must then hold all 40 samples.
TEST_F(LatencyTest, SamplesFromTwoThreadsBothArrive)
{
    LiveSerialQueue writer("latency-test");
    Latency shared(writer, queue.clock(), file);
    std::promise<void> go;
    auto ready = go.get_future().share();
    auto from = [&](const char* action) {
        return std::thread([&, action] {
            ready.wait();
            for (int i = 0; i < 20; ++i) shared.record(action, queue.uptime(), true);
        });
    };
    auto a = from("first");
    auto b = from("second");
    go.set_value();
    a.join();
    b.join();
    std::promise<void> drained;
    writer.async([&] { drained.set_value(); });
    drained.get_future().wait();

    int first = 0, second = 0;
    for (const auto& s : read()) (s["action"] == "first" ? first : second)++;
    EXPECT_EQ(first, 20);
    EXPECT_EQ(second, 20);
}
