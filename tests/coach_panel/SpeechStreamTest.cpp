/*
 * Covers speech capture: SpeechStream's level from raw samples, the vocabulary hints SpeechVocab
 * builds from task titles, and the stream's session life. The session tests use fake recorder,
 * microphone and recognizer objects on a virtual queue. Results reach the callbacks only when the
 * queue runs, and the 120 s ceiling is crossed by advancing virtual time.
 */
#include "coach_panel/SpeechStream.h"
#include "coach_panel/SpeechVocab.h"

#include "FakeAudioRecorder.h"
#include "FakeSpeechRecognizer.h"
#include "TestMainQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ::testing::ElementsAre;

namespace {

TEST(SpeechStreamRms, LevelOfABuffer)
{
    struct Case {
        const char* name;
        std::vector<float> samples;
        double level;
    };
    // The levels fit a linear map of decibels from -60 (0) to 0 (1), clamped: -20 dB gives 40 / 60
    // = 2/3. No samples gives 0.
    const Case cases[] = {
        {"silence", std::vector<float>(1024, 0.0F), 0.0},
        {"-60 dB", std::vector<float>(1024, 0.001F), 0.0},
        {"-20 dB", std::vector<float>(1024, 0.1F), 2.0 / 3.0},
        {"full scale", std::vector<float>(1024, 1.0F), 1.0},
        {"above full scale", std::vector<float>(1024, 1.5F), 1.0},
        {"no frames", {}, 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(SpeechStream::rms(c.samples), c.level, 1e-5) << c.name;
}

TEST(SpeechVocabTest, NamesFromTitlesThenTools)
{
    // Names from the titles come first ("Anna", "iOS"), then a fixed list of tools from "Figma" to
    // "ChatGPT". The limit cuts the whole list, so 3 keeps two names and one tool.
    const auto words = SpeechVocab::contextualStrings({"Call Anna about Q3 budget", "review iOS release"}, 100);
    ASSERT_EQ(words.size(), 52u);
    EXPECT_EQ(words[0], "Anna");
    EXPECT_EQ(words[1], "iOS");
    EXPECT_EQ(words[2], "Figma");
    EXPECT_EQ(words.back(), "ChatGPT");
    EXPECT_THAT(SpeechVocab::contextualStrings({"Call Anna about Q3 budget", "review iOS release"}, 3), ElementsAre("Anna", "iOS", "Figma"));

    // "Today" is a capitalised stop word and is skipped. "Figma" and "Slack" appear only once, and
    // with both in the tool list the total falls from 52 to 50.
    const auto trimmed = SpeechVocab::contextualStrings({"mock up (Figma), then Today Slack"}, 100);
    EXPECT_EQ(trimmed[0], "Figma");
    EXPECT_EQ(trimmed[1], "Slack") << "a capitalised stop word is not added";
    EXPECT_EQ(std::count(trimmed.begin(), trimmed.end(), "Figma"), 1);
    EXPECT_EQ(trimmed.size(), 50u);
}

class SpeechStreamTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeAudioRecorder recorder;
    FakeMicrophoneAccess microphone{queue};
    FakeSpeechRecognizer recognizer;
    // A raw pointer to the recognizer, since a null one is also a case the stream must handle.
    SpeechStream stream{queue, queue.clock(), recorder, microphone, &recognizer};

    std::vector<std::string> partials, ceilings;
    std::vector<double> levels;
    std::vector<SpeechStream::Failure> failures;
    // Each callback appends to its own list, so the tests read what arrived and in what order.
    SpeechStream::Callbacks callbacks()
    {
        return {.onPartial = [this](const std::string& t) { partials.push_back(t); },
            .onLevel = [this](double l) { levels.push_back(l); },
            .onCeiling = [this](const std::string& t) { ceilings.push_back(t); },
            .onFailure = [this](SpeechStream::Failure f) { failures.push_back(f); }};
    }
};

// Checks run in order: recognizer, then microphone permission, then recorder. With both recognizer
// and microphone failing, unavailable wins. A failed start leaves no recorder or session running.
TEST_F(SpeechStreamTest, StartFailsInOrderAndLeavesNothingRunning)
{
    recognizer.ready = false;
    microphone.allow = false;
    EXPECT_EQ(stream.start({}, callbacks()), SpeechStream::Failure::unavailable);
    recognizer.ready = true;
    EXPECT_EQ(stream.start({}, callbacks()), SpeechStream::Failure::denied);
    microphone.allow = true;
    recorder.refuse = true;
    EXPECT_EQ(stream.start({}, callbacks()), SpeechStream::Failure::engine);
    EXPECT_FALSE(stream.isRunning());
    EXPECT_FALSE(recognizer.sessionAlive());

    SpeechStream none{queue, queue.clock(), recorder, microphone, nullptr};
    EXPECT_EQ(none.start({}, callbacks()), SpeechStream::Failure::unavailable);
}

TEST_F(SpeechStreamTest, PartialsAndLevelsArriveOnTheMainQueueOnlyOnChange)
{
    ASSERT_EQ(stream.start({}, callbacks()), std::nullopt);
    // Samples of 0.1 give the 2/3 level from the rms table.
    recorder.feed(0.064, 0.1);
    recognizer.say("one two");
    // A repeat of the same partial is not sent again.
    recognizer.say("one two");
    EXPECT_TRUE(partials.empty()) << "never inside the call";
    queue.runUntilIdle();
    EXPECT_THAT(partials, ElementsAre("one two"));
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_NEAR(levels[0], 2.0 / 3.0, 0.01);
    EXPECT_EQ(static_cast<FakeSpeechRecognizer::FakeSession*>(recognizer.last.lock().get())->fed, 1024u);

    recognizer.say("one two three");
    // A second stop is harmless, and partials still queued are dropped.
    stream.stop();
    stream.stop();
    queue.runUntilIdle();
    EXPECT_THAT(partials, ElementsAre("one two")) << "nothing after stop";
    EXPECT_FALSE(recorder.running());
}

// An error before anything was heard ends the stream with engine. Whitespace-only text counts as
// nothing heard. After real words an error is ignored and listening goes on.
TEST_F(SpeechStreamTest, AnErrorEndsTheSessionOnlyBeforeAnythingWasHeard)
{
    ASSERT_EQ(stream.start({}, callbacks()), std::nullopt);
    recognizer.say("  ");
    recognizer.fail();
    queue.runUntilIdle();
    EXPECT_THAT(failures, ElementsAre(SpeechStream::Failure::engine));
    EXPECT_FALSE(stream.isRunning());

    failures.clear();
    ASSERT_EQ(stream.start({}, callbacks()), std::nullopt);
    recognizer.say("draft");
    recognizer.fail();
    queue.runUntilIdle();
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(stream.isRunning());
}

// At 120 s the stream stops and hands its trimmed transcript to onCeiling. At 119 s it is still
// running.
TEST_F(SpeechStreamTest, CeilingAt120Seconds)
{
    ASSERT_EQ(stream.start({}, callbacks()), std::nullopt);
    recognizer.say(" finish the draft ");
    queue.advanceBy(119s);
    EXPECT_TRUE(stream.isRunning());
    EXPECT_TRUE(ceilings.empty());
    queue.advanceBy(1s);
    EXPECT_FALSE(stream.isRunning());
    EXPECT_THAT(ceilings, ElementsAre("finish the draft"));

    ASSERT_EQ(stream.start({}, callbacks()), std::nullopt);
    queue.advanceBy(120s);
    EXPECT_THAT(ceilings, ElementsAre("finish the draft", "")) << "empty when nothing was said";
}

// A second start ends the first session. Later partials reach only the new callbacks.
TEST_F(SpeechStreamTest, ASecondStartReplacesTheFirstSession)
{
    ASSERT_EQ(stream.start({}, callbacks()), std::nullopt);
    auto first = recognizer.last;
    std::vector<std::string> second;
    ASSERT_EQ(stream.start({}, {.onPartial = [&](const std::string& t) { second.push_back(t); }}), std::nullopt);
    EXPECT_TRUE(first.expired());
    recognizer.say("hello");
    queue.runUntilIdle();
    EXPECT_TRUE(partials.empty());
    EXPECT_THAT(second, ElementsAre("hello"));
}

} // namespace
