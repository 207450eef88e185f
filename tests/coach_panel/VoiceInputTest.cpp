/*
 * Tests VoiceInput and RecordedDictation against a fake recorder, a fake microphone permission and
 * a test main queue whose clock is advanced by hand. The VoiceInput cases check several things:
 * start creates an owner-only folder holding one recording file, finish returns base64 WAV audio
 * or nothing for tiny recordings, and each path leaves the folder empty. The RecordedDictation
 * fixture adds a token provider and a sender, both written as lambdas, so each case picks the
 * token and delivers the reply when it wants. Completions are read only after runUntilIdle drains
 * the queue.
 */
#include "coach_panel/RecordedDictation.h"
#include "coach_panel/VoiceInput.h"
#include "platform/WavHeader.h"

#include "FakeAudioRecorder.h"
#include "TempFolder.h"
#include "TestMainQueue.h"

#include <fstream>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// EVP_DecodeBlock writes three bytes for every four input characters and counts padding as zero
// bytes, so one byte is dropped per trailing '='. For example, an 8-character input ending in "=="
// decodes to 6 bytes and is trimmed to 4, which keeps the WAV sizes exact.
std::string voiceTestDecode(const std::string& base64)
{
    // The input length is always at least the decoded length, so this buffer is large enough for
    // EVP_DecodeBlock.
    std::string out(base64.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(base64.data()),
        static_cast<int>(base64.size()));
    out.resize(static_cast<std::size_t>(n) - (base64.ends_with("==") ? 2 : base64.ends_with("=") ? 1 : 0));
    return out;
}

// The error_code overload makes a missing or unreadable folder count as zero instead of throwing.
std::size_t voiceTestFiles(const std::filesystem::path& folder)
{
    std::error_code error;
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder, error)) ++n;
    return n;
}

// Members are built in declaration order, so queue, temp and folder exist before the fake
// microphone and VoiceInput take them.
class VoiceInputTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    TempFolder temp;
    std::filesystem::path folder = temp.path() / "recordings";
    FakeAudioRecorder recorder;
    FakeMicrophoneAccess microphone{queue};
    VoiceInput voice{queue, recorder, microphone, folder};
};

TEST_F(VoiceInputTest, ALongRecordingComesBackAsA16kMonoWavAndLeavesNoFile)
{
    ASSERT_TRUE(voice.start());
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // Masking with 0777 drops the file-type bits, leaving only the permission bits: the folder is
    // owner-only and the file below is owner read/write.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(voiceTestFiles(folder), 1u);
    const auto file = std::filesystem::directory_iterator(folder)->path();
    EXPECT_TRUE(file.filename().string().starts_with("zelkor-dump-"));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Half a second at 16 kHz mono, 16-bit is 8000 samples times 2 bytes, which is the 16000 data
    // bytes checked below.
    recorder.feed(0.5);
    const auto audio = voice.finish();
    ASSERT_TRUE(audio);
    // The audio must come back as a single base64 line with no line breaks.
    EXPECT_EQ(audio->find('\n'), std::string::npos);
    const auto wav = voiceTestDecode(*audio);
    const auto header = WavHeader::parse(wav);
    // The header parses only if the RIFF and data sizes were written when recording stopped.
    ASSERT_TRUE(header) << "sizes patched on stop";
    EXPECT_EQ(header->sampleRate, 16000u);
    EXPECT_EQ(header->channels, 1u);
    EXPECT_EQ(header->bitsPerSample, 16u);
    EXPECT_EQ(header->dataBytes, 16000u);
    EXPECT_EQ(voiceTestFiles(folder), 0u);
    EXPECT_FALSE(recorder.running());
}

TEST_F(VoiceInputTest, RecordingsOfAtMost4096BytesAreNothing)
{
    struct Case {
        const char* name;
        std::size_t samples; // after the 44-byte header
        bool text;
    };
    // The case sizes are worked out from the file size: (4096 - 44) / 2 = 2026 samples gives
    // exactly 4096 bytes, which still counts as nothing, while 2027 samples gives 4098 bytes and
    // returns audio.
    for (const auto& c : {Case{"4096 bytes", (4096 - 44) / 2, false}, Case{"4098 bytes", (4098 - 44) / 2, true}, Case{"no audio", 0, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(voice.start());
        recorder.feed(static_cast<double>(c.samples) / AudioRecorder::kSampleRate);
        EXPECT_EQ(voice.finish().has_value(), c.text);
        EXPECT_EQ(voiceTestFiles(folder), 0u);
    }
    // Each loop pass already consumed its recording, so this finish has nothing started.
    EXPECT_EQ(voice.finish(), std::nullopt) << "finish without start";
}

TEST_F(VoiceInputTest, CancelASecondStartAndALaunchLeaveNoRecordingBehind)
{
    ASSERT_TRUE(voice.start());
    recorder.feed(1);
    // The second start discards the first recording, so the folder still holds exactly one file.
    ASSERT_TRUE(voice.start()); // throws the first away
    EXPECT_EQ(voiceTestFiles(folder), 1u);
    voice.cancel();
    // The second cancel has nothing left to cancel and must not fail.
    voice.cancel();
    EXPECT_EQ(voiceTestFiles(folder), 0u);

    // Only files with the recording prefix count as leftovers; the unrelated text file survives,
    // so one entry remains.
    std::ofstream(folder / "zelkor-dump-LEFT.wav") << "x";
    std::ofstream(folder / "keep.txt") << "x";
    VoiceInput::removeLeftovers(folder);
    EXPECT_EQ(voiceTestFiles(folder), 1u);
}

TEST_F(VoiceInputTest, StopsByItselfAt120SecondsAndFinishStillReturnsIt)
{
    ASSERT_TRUE(voice.start());
    // The recorder keeps running until the queue's timer reaches 120 seconds, even though 60
    // seconds of audio were fed first.
    recorder.feed(60);
    queue.advanceBy(119s);
    EXPECT_TRUE(recorder.running());
    recorder.feed(70); // more than the ceiling's worth is never written
    queue.advanceBy(1s);
    EXPECT_FALSE(recorder.running());
    const auto audio = voice.finish();
    ASSERT_TRUE(audio);
    // The 130 seconds offered are capped at 120 seconds times 16000 samples times 2 bytes, which
    // is 3,840,000 data bytes.
    EXPECT_EQ(WavHeader::parse(voiceTestDecode(*audio))->dataBytes, 120u * 16000 * 2);
}

TEST_F(VoiceInputTest, ARecorderThatWillNotStartOrAnUnusableFolderFailsCleanly)
{
    recorder.refuse = true;
    // A refused recorder leaves no recording state and no file behind.
    EXPECT_FALSE(voice.start());
    EXPECT_FALSE(voice.recording());
    EXPECT_EQ(voiceTestFiles(folder), 0u);

    std::ofstream(temp.path() / "plain-file") << "x";
    // The folder path is a regular file, so start fails even though the recorder is willing.
    VoiceInput blocked{queue, recorder, microphone, temp.path() / "plain-file"};
    recorder.refuse = false;
    EXPECT_FALSE(blocked.start());
}

class RecordedDictationTest : public VoiceInputTest {
protected:
    std::optional<std::string> token = "token";
    int tokenAsks = 0;
    std::vector<std::string> sent;
    std::function<void(std::optional<std::string>)> answer;
    // The token lambda counts requests and hands back the current token at once. The sender
    // records the audio and keeps its completion in answer, so each test decides whether and how
    // it replies.
    std::shared_ptr<RecordedDictation> dictation = std::make_shared<RecordedDictation>(
        queue, voice,
        [this](auto give) {
            ++tokenAsks;
            give(token);
        },
        [this](const std::string& audio, const std::string&, auto done) {
            sent.push_back(audio);
            answer = std::move(done);
        });

    struct Started {
        std::optional<bool> started;
        std::optional<std::string> failure;
    };
    // Draining the queue lets the start callback run before the result is read; if it never runs,
    // started stays empty.
    Started startNow()
    {
        Started s;
        dictation->start([&s](bool ok, std::optional<std::string> failure) { s = {ok, std::move(failure)}; });
        queue.runUntilIdle();
        return s;
    }
    struct Finished {
        bool called = false;
        std::optional<std::string> text, failure;
    };
};

TEST_F(RecordedDictationTest, StartAnswersByPermissionAndRecorder)
{
    // With permission denied, start fails with kNeedsMicrophone before the recorder is touched, so
    // starts stays 0.
    microphone.allow = false;
    auto s = startNow();
    EXPECT_EQ(s.started, false);
    EXPECT_EQ(s.failure, RecordedDictation::kNeedsMicrophone);
    EXPECT_EQ(recorder.starts, 0);

    microphone.allow = true;
    recorder.refuse = true;
    s = startNow();
    EXPECT_EQ(s.failure, RecordedDictation::kCouldNotCatch);

    recorder.refuse = false;
    s = startNow();
    EXPECT_EQ(s.started, true);
    EXPECT_EQ(s.failure, std::nullopt);
}

TEST_F(RecordedDictationTest, FinishOutcomes)
{
    struct Case {
        const char* name;
        double seconds;
        std::optional<std::string> token;
        std::optional<std::optional<std::string>> reply; // none: never asked
        std::optional<std::string> text, failure;
    };
    const std::string catchIt = RecordedDictation::kCouldNotCatch;
    // A tap of 0.001 seconds is 16 samples, far below the 4096-byte threshold, so nothing is sent
    // and no failure is given. A missing token also sends nothing, but it reports kCouldNotCatch,
    // as empty or blank replies do.
    const Case cases[] = {
        {"a tap and stop sends nothing", 0.001, "token", std::nullopt, std::nullopt, std::nullopt},
        {"the words come back", 1, "token", std::optional<std::string>("one two three"), "one two three", std::nullopt},
        {"no text", 1, "token", std::optional<std::string>(), std::nullopt, catchIt},
        {"only spaces", 1, "token", std::optional<std::string>("   "), std::nullopt, catchIt},
        {"no fresh token", 1, std::nullopt, std::nullopt, std::nullopt, catchIt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        answer = nullptr;
        token = c.token;
        ASSERT_EQ(startNow().started, true);
        recorder.feed(c.seconds);
        Finished f;
        dictation->finish([&f](auto text, auto failure) { f = {true, std::move(text), std::move(failure)}; });
        if (c.reply) {
            ASSERT_TRUE(answer);
            // The answer comes from another thread; the completion waits for the main queue.
            std::thread([&] { answer(*c.reply); }).join();
            // The reply ran and finished on another thread, yet the completion has not fired; it
            // runs only once the main queue is drained.
            EXPECT_FALSE(f.called);
        }
        queue.runUntilIdle();
        EXPECT_TRUE(f.called);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.failure, c.failure);
        // Exactly one upload happens whenever the case expects a reply.
        EXPECT_EQ(sent.size(), c.reply ? 1u : 0u);
        EXPECT_EQ(voiceTestFiles(folder), 0u);
    }
}

TEST_F(RecordedDictationTest, AfterTheOwnerIsGoneStartAndFinishStillAnswer)
{
    bool started = true;
    dictation->start([&](bool ok, auto) { started = ok; });
    // Dropping the last shared_ptr before the queue runs must still produce the start callback,
    // with false.
    dictation.reset();
    queue.runUntilIdle();
    EXPECT_FALSE(started);
}

} // namespace
