// The sound player and the recorder against a private PulseAudio: a null
// sink as the speaker and a pipe source at 16 kHz as the microphone, fed
// from a fixture.
#include "platform/LiveAudioRecorder.h"
#include "platform/LiveMicrophoneAccess.h"
#include "platform/LiveSoundPlayer.h"
#include "platform/SphinxDecoder.h"
#include "platform/WavHeader.h"

#include "ChildProcess.h"
#include "SpinEventLoop.h"
#include "TempFolder.h"
#include "TestMainQueue.h"

#include <QSoundEffect>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// Reads the whole file as raw bytes; a file that can't be opened gives an empty string.
std::string liveAudioRead(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Shared by the suite: Qt's sound system connects once per process.
struct LiveAudioServer {
    TempFolder folder;
    std::unique_ptr<ChildProcess> daemon;
    // The named pipe that the daemon's pipe source reads as its microphone input.
    std::filesystem::path fifo() const { return folder.path() / "mic.fifo"; }
    // A unix socket inside the temporary folder; it matches the socket= path given to the
    // native-protocol module.
    std::string server() const { return "unix:" + (folder.path() / "native").string(); }
};
// Made in SetUpTestSuite and deleted in TearDownTestSuite, so one daemon serves every test in the
// suite.
LiveAudioServer* liveAudioServer = nullptr;

class LiveAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        liveAudioServer = new LiveAudioServer;
        auto& s = *liveAudioServer;
        ::setenv("XDG_RUNTIME_DIR", s.folder.path().c_str(), 1);
        ::setenv("PULSE_SERVER", s.server().c_str(), 1);
        // `-n` skips the default configuration and `--exit-idle-time=-1` keeps the daemon alive
        // between tests. The sink `speaker` swallows playback. The source `mic` reads 16-bit
        // little-endian mono at 16 kHz from the pipe. XDG_RUNTIME_DIR and PULSE_SERVER are set
        // just above so that pactl and the code under test reach this daemon.
        s.daemon = std::make_unique<ChildProcess>(std::vector<std::string>{"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + (s.folder.path() / "native").string(),
            "--load=module-null-sink sink_name=speaker", "--load=module-pipe-source source_name=mic format=s16le rate=16000 channels=1 file=" + s.fifo().string(),
            "--load=module-always-sink"});
        // A loaded machine can take seconds to bring the daemon up.
        for (int i = 0; i < 400 && std::system("pactl info >/dev/null 2>&1") != 0; ++i) ::usleep(50'000);
        // Makes the fake devices the defaults, so the player and recorder use them without naming
        // them.
        std::system("pactl set-default-sink speaker >/dev/null 2>&1; pactl set-default-source mic >/dev/null 2>&1");
    }
    static void TearDownTestSuite()
    {
        // The daemon is stopped before the folder holding its socket and pipe goes away.
        if (liveAudioServer && liveAudioServer->daemon) liveAudioServer->daemon->stop();
        delete liveAudioServer;
        liveAudioServer = nullptr;
    }
    void SetUp() override
    {
        if (std::system("pactl info >/dev/null 2>&1") != 0) GTEST_SKIP() << "no PulseAudio here";
    }
};

TEST_F(LiveAudioTest, EachPlayIsASoundOfItsOwnSoTwoTapsOverlap)
{
    // A named cue is read from built-in data; an unknown name gives nothing.
    const auto tap = LiveSoundPlayer::readCue("tap");
    ASSERT_TRUE(tap) << "the cues are resources";
    EXPECT_TRUE(WavHeader::parse(*tap));
    EXPECT_FALSE(LiveSoundPlayer::readCue("no-such-cue"));

    LiveSoundPlayer player;
    // Both plays share one buffer; the test needs two separate sound objects, not two buffers.
    const auto bytes = std::make_shared<const std::string>(*tap);
    auto first = player.play("tap", bytes);
    auto second = player.play("tap", bytes);
    ASSERT_TRUE(first && second);
    auto* a = static_cast<QSoundEffect*>(first.get());
    auto* b = static_cast<QSoundEffect*>(second.get());
    bool bothPlaying = false;
    spinUntil([&] {
        // Latches true, so a single moment with both sounds playing passes even if one sound ends
        // first.
        bothPlaying = bothPlaying || (a->isPlaying() && b->isPlaying());
        return bothPlaying;
    }, 15000);
    EXPECT_TRUE(bothPlaying);
}

TEST_F(LiveAudioTest, TheRecorderHearsWhatTheMicrophoneIsFed)
{
    TestMainQueue queue;
    LiveMicrophoneAccess microphone(queue);
    EXPECT_TRUE(microphone.granted());

    const auto fixture = liveAudioRead(std::string(ZELKOR_SPEECH_FIXTURES) + "/one-to-five.wav");
    std::size_t offset = 0;
    // On success, offset points at the first sample byte after the WAV header.
    ASSERT_TRUE(WavHeader::parse(fixture, &offset));

    std::mutex lock;
    std::vector<std::int16_t> heard;
    LiveAudioRecorder recorder;
    // The lock guards `heard` between this callback and the read after recording stops.
    ASSERT_TRUE(recorder.start([&](const std::int16_t* samples, std::size_t count) {
        std::lock_guard guard(lock);
        heard.insert(heard.end(), samples, samples + count);
    }));
    std::thread feed([&] {
        // Opening a pipe for writing waits until a reader, here the daemon's source, has it open.
        const int fd = ::open(liveAudioServer->fifo().c_str(), O_WRONLY);
        if (fd < 0) return;
        // 32000 bytes is 16000 two-byte samples, which is one second at 16 kHz.
        std::string body = fixture.substr(offset) + std::string(32000, '\0'); // a second of silence after the words
        for (std::size_t at = 0; at < body.size();) {
            // 3200 bytes is 1600 samples, or 0.1 s of audio; with the 0.1 s sleep this feeds the
            // pipe at real-time speed.
            const auto n = ::write(fd, body.data() + at, std::min<std::size_t>(3200, body.size() - at));
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
            ::usleep(100'000); // in step with the clock: 0.1 s a block
        }
        ::close(fd);
    });
    // Runs the event loop for 3.5 s while the thread feeds the pipe, so the recorder's callbacks
    // can arrive.
    spinUntil([] { return false; }, 3500);
    feed.join();
    // Half a second more lets the last blocks reach the recorder before it stops.
    spinUntil([] { return false; }, 500);
    recorder.stop();

    const auto decoder = SphinxDecoder::load(SphinxDecoder::defaultModelFolder());
    ASSERT_TRUE(decoder);
    std::lock_guard guard(lock);
    // More than 16000 samples means over one second of audio was captured.
    ASSERT_GT(heard.size(), 16000u);
    EXPECT_EQ(decoder->decode(heard.data(), heard.size()), "one two three four five");
}

} // namespace
