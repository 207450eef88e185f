/*
 * Tests `RelevanceShadow`, which appends records to a JSON array file in the product folder
 * through a serial queue. The file keeps only the newest 500 records. A damaged file is set aside
 * under a ".corrupt-" name and a fresh log is started. Text that is not UTF-8 is repaired, a given
 * destination replaces the default file, and concurrent records are both kept with times stored to
 * the second.
 */
#include "judgement/RelevanceShadow.h"
#include "platform/AtomicFile.h"
#include "platform/LiveSerialQueue.h"
#include "platform/Utf8Text.h"

#include "InlineSerialQueue.h"
#include "TempFolder.h"

#include <future>
#include <set>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

using nlohmann::json;
using Record = RelevanceShadow::Record;

namespace {

// The extra 250 ms shows at the end that stored times lose their milliseconds.
const WallTime kAt = std::chrono::system_clock::from_time_t(1'700'000'000) + std::chrono::milliseconds(250);

// Gives each number its own subject, so the order of records can be read back.
Record numbered(int n)
{
    return Record{kAt, "site:example" + std::to_string(n) + ".com", std::nullopt, std::nullopt, 0.5, false, ""};
}

json fileContents(const std::filesystem::path& file)
{
    // A missing file parses as null rather than failing.
    return json::parse(AtomicFile::read(file).value_or("null"));
}

class RelevanceShadowTest : public ::testing::Test {
protected:
    TempFolder temp;
    InlineSerialQueue queue;
    // With this queue the file is written by the time `record` returns, so tests read it at once.
    RelevanceShadow shadow{queue, temp / "Zelkor"};
};

} // namespace

TEST_F(RelevanceShadowTest, HashIsAShortSha256OfTheTitle)
{
    // The hash is twelve characters; an empty or missing title gives no hash.
    EXPECT_EQ(RelevanceShadow::hash(std::string("abc")), "ba7816bf8f01");
    EXPECT_EQ(RelevanceShadow::hash(std::string("")), std::nullopt);
    EXPECT_EQ(RelevanceShadow::hash(std::nullopt), std::nullopt);
}

TEST_F(RelevanceShadowTest, WritesRecordsInTheProductFolder)
{
    shadow.record(Record{kAt, "com.example.editor", std::nullopt, std::nullopt, 0.25, true, ""});
    shadow.record(Record{kAt, "site:news.example", "news.example", RelevanceShadow::hash(std::string("abc")), 0.75, false, "c1"});

    const auto file = temp / "Zelkor" / "relevance-shadow.json";
    EXPECT_EQ(shadow.fileURL(), file);
    const auto written = fileContents(file);
    ASSERT_EQ(written.size(), 2u);
    // Optional host and title hash keys are left out when empty, and the time is written as a UTC
    // string to the second.
    EXPECT_EQ(written[0], json::parse(R"({"at":"2023-11-14T22:13:20Z","subject":"com.example.editor","score":0.25,
        "flagged":true,"commitmentId":""})"));
    EXPECT_EQ(written[1]["host"], "news.example");
    EXPECT_EQ(written[1]["titleHash"], "ba7816bf8f01");
    // The folder is created with owner-only permissions.
    EXPECT_EQ(std::filesystem::status(temp / "Zelkor").permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST_F(RelevanceShadowTest, KeepsTheNewest500)
{
    const auto file = shadow.fileURL();
    // With 499 records the new one makes 500. With 500 or 600 the oldest are dropped to keep 500,
    // so after 600 the first record is number 101.
    for (int prefilled : {499, 500, 600}) {
        json records = json::array();
        for (int n = 0; n < prefilled; ++n) records.push_back(numbered(n));
        ASSERT_TRUE(AtomicFile::write(file, records.dump()));

        shadow.record(numbered(prefilled));
        const auto written = fileContents(file);
        ASSERT_EQ(written.size(), std::min(prefilled + 1, 500)) << prefilled;
        EXPECT_EQ(written.back()["subject"], numbered(prefilled).subject);
        EXPECT_EQ(written.front()["subject"], numbered(prefilled + 1 - static_cast<int>(written.size())).subject);
    }
}

TEST_F(RelevanceShadowTest, DamagedLogStartsAfreshWithTheOldOneKeptBeside)
{
    const auto file = shadow.fileURL();
    std::set<std::string> kept;
    // Damaged forms: text that is not JSON, a record without a score, an unreadable time, and an
    // object instead of an array.
    for (const char* damaged : {"not json", R"([{"at":"2023-11-14T22:13:20Z","subject":"a","flagged":true,"commitmentId":""}])",
             R"([{"at":"yesterday","subject":"a","score":1,"flagged":true,"commitmentId":""}])", R"({"records":[]})"}) {
        ASSERT_TRUE(AtomicFile::write(file, damaged));
        shadow.record(numbered(1));
        EXPECT_EQ(fileContents(file).get<std::vector<Record>>().size(), 1u) << damaged;
    }
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        // Each set-aside file holds its damaged text unchanged, so the four distinct texts give
        // four entries.
        if (entry.path().filename().string().rfind("relevance-shadow.json.corrupt-", 0) == 0) kept.insert(AtomicFile::read(entry.path()).value_or(""));
    }
    EXPECT_EQ(kept.size(), 4u) << "each damaged log is kept as it was";
    EXPECT_TRUE(kept.count("not json"));
    // An older record to the second, with no optional keys, reads back whole.
    ASSERT_TRUE(AtomicFile::write(file, R"([{"at":"2023-11-14T22:13:20Z","subject":"a","score":0.1,"flagged":false,"commitmentId":"","host":null}])"));
    shadow.record(numbered(2));
    EXPECT_EQ(fileContents(file).size(), 2u);
}

TEST_F(RelevanceShadowTest, TextThatIsNotUtf8NeverBreaksTheFile)
{
    // Invalid bytes are replaced with U+FFFD, so the file always stays valid UTF-8.
    shadow.record(Record{kAt, "site:caf\xC3", "caf\xC3", std::nullopt, 0.1, true, "\xFF"});
    const auto contents = AtomicFile::read(shadow.fileURL());
    ASSERT_TRUE(contents);
    EXPECT_TRUE(Utf8Text::isValid(*contents));
    EXPECT_EQ(json::parse(*contents)[0]["subject"], "site:caf\xEF\xBF\xBD");
}

TEST_F(RelevanceShadowTest, GivenDestinationReplacesTheLog)
{
    const auto elsewhere = temp / "other.json";
    // The given path is written instead, and the default log is never created.
    shadow.record(numbered(1), elsewhere);
    EXPECT_EQ(fileContents(elsewhere).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(temp / "Zelkor" / "relevance-shadow.json"));
}

TEST(RelevanceShadowQueueTest, ConcurrentAppendsAreBothKept)
{
    TempFolder temp;
    // Two threads record at the same moment through a real serial queue, and neither append may
    // overwrite the other.
    LiveSerialQueue queue(RelevanceShadow::queueLabel());
    RelevanceShadow shadow(queue, temp / "Zelkor");
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    std::thread first([&] { start.wait(); shadow.record(numbered(1)); });
    std::thread second([&] { start.wait(); shadow.record(numbered(2)); });
    go.set_value();
    first.join();
    second.join();
    std::promise<void> drained;
    // A final task is posted and awaited, so both earlier appends have finished before the file is
    // read.
    queue.async([&drained] { drained.set_value(); });
    drained.get_future().wait();

    const auto records = fileContents(temp / "Zelkor" / "relevance-shadow.json").get<std::vector<Record>>();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[0].subject, records[1].subject);
    EXPECT_EQ(records[0].at, std::chrono::floor<std::chrono::seconds>(kAt)); // written to the second
}
