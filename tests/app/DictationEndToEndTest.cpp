// The coach card's microphone through the program's own windows, against a
// private PulseAudio: a null sink as the speaker, whose monitor records what
// the program plays, and a pipe source at 16 kHz as the microphone, fed
// from a fixture in real time.
#include "AtspiDriver.h"
#include "ProgramRig.h"

#include "ChildProcess.h"
#include "platform/WavHeader.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace ProgramRig;

namespace {

constexpr const char* kDictationWords = "one two three four five";

std::string dictationBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string dictationLine(const std::string& command)
{
    auto out = output(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Signed in with a session started on the phone, a sound server of the
// test's own, the card summoned with the gesture.
class DictationEndToEndTest : public SignedInHome {
protected:
    TempFolder sound;
    std::unique_ptr<ChildProcess> daemon;
    std::unique_ptr<ChildProcess> monitor;

    std::filesystem::path fifo() const { return sound.path() / "mic.fifo"; }
    std::filesystem::path heard() const { return sound.path() / "speaker.raw"; }
    std::filesystem::path runtime() const { return home / "run"; }
    std::string pulse() const { return "PULSE_SERVER=unix:" + (sound.path() / "native").string(); }
    int pactl(const std::string& arguments) const { return std::system((pulse() + " pactl " + arguments + " >/dev/null 2>&1").c_str()); }

    void SetUp() override
    {
        SignedInHome::SetUp();
        if (IsSkipped()) return;
        if (std::system("command -v pulseaudio >/dev/null && command -v parec >/dev/null") != 0) GTEST_SKIP() << "no PulseAudio here";
        daemon = std::make_unique<ChildProcess>(std::vector<std::string>{"env", "XDG_RUNTIME_DIR=" + sound.path().string(), "pulseaudio",
            "--daemonize=no", "-n", "--exit-idle-time=-1",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + (sound.path() / "native").string(),
            "--load=module-null-sink sink_name=speaker",
            "--load=module-pipe-source source_name=mic format=s16le rate=16000 channels=1 file=" + fifo().string(), "--load=module-always-sink"});
        ASSERT_TRUE(within(20, [&] { return pactl("info") == 0; })) << "the sound server did not start";
        pactl("set-default-sink speaker");
        pactl("set-default-source mic");
        std::filesystem::create_directories(runtime());
        std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
        extraEnvironment = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", pulse(), "XDG_RUNTIME_DIR=" + runtime().string(),
            // Qt Multimedia's sample cache frees its loader on a thread of
            // its own after the program ends: not a leak of ours.
            "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:check_initialization_order=1:intercept_tls_get_addr=0"};
    }
    void TearDown() override
    {
        monitor.reset();
        if (daemon) daemon->stop();
        SignedInHome::TearDown();
    }

    // Records what the speaker plays from now on, as raw 16-bit samples.
    void listenToTheSpeaker()
    {
        monitor = std::make_unique<ChildProcess>(std::vector<std::string>{"sh", "-c",
            "exec env " + pulse() + " parec -d speaker.monitor --raw --format=s16le --rate=16000 --channels=1 > '" + heard().string() + "'"});
    }
    // The loudest sample the speaker played since `listenToTheSpeaker`.
    int loudestHeard()
    {
        monitor.reset();
        const auto raw = dictationBytes(heard());
        int loudest = 0;
        for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
            const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) | (static_cast<std::uint8_t>(raw[i + 1]) << 8));
            loudest = std::max(loudest, std::abs(int(sample)));
        }
        return loudest;
    }

    // Feeds the fixture's words to the microphone, then a second of
    // silence, at the pace a microphone would.
    std::thread speak(const std::string& fixture)
    {
        return std::thread([this, fixture] {
            const auto wav = dictationBytes(std::string(ZELKOR_SPEECH_FIXTURES) + "/" + fixture);
            std::size_t offset = 0;
            if (!WavHeader::parse(wav, &offset)) return;
            const int fd = ::open(fifo().c_str(), O_WRONLY);
            if (fd < 0) return;
            const std::string body = wav.substr(offset) + std::string(32000, '\0');
            for (std::size_t at = 0; at < body.size();) {
                const auto n = ::write(fd, body.data() + at, std::min<std::size_t>(3200, body.size() - at));
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
                ::usleep(100'000);
            }
            ::close(fd);
        });
    }

    void startOnThePhone(Program& program)
    {
        const std::string commitment = client.seedCommitment(user, Json{{"outcome", "Ship the report"}})["id"];
        const auto started = DevServerClient::json(client.brain(user, "start_session", Json{{"commitmentId", commitment}, {"device", "phone"}}));
        const std::string sessionId = started["sessionId"];
        ASSERT_TRUE(within(kEventLimit, [&] { return program.logged("[status] live session " + sessionId); })) << program.log();
    }

    bool summon(Program& program)
    {
        pause(1); // the key reader has started
        if (!run({"xdotool", "key", "ctrl", "ctrl"})) return false;
        return within(kEventLimit, [&] { return !dictationLine("xdotool search --onlyvisible --name '^Coach$' 2>/dev/null | head -1").empty(); })
            && program.logged("[zelkor] summoned");
    }

    std::vector<std::filesystem::path> recordingsLeft() const
    {
        std::vector<std::filesystem::path> out;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime(), error))
            if (entry.path().filename().string().rfind("zelkor-dump-", 0) == 0) out.push_back(entry.path());
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home / "data", error))
            if (entry.path().filename().string().rfind("zelkor-dump-", 0) == 0) out.push_back(entry.path());
        return out;
    }

    // Presses the composer's mic, speaks the fixture and presses it again;
    // what the composer held meanwhile, as read over the bus.
    std::vector<std::string> dictate(AtspiDriver& app, Program& program, bool live)
    {
        std::vector<std::string> composerTexts;
        const auto mic = app.find(AtspiDriver::byRoleAndName("push button", "Talk instead of typing"), 20);
        EXPECT_TRUE(mic) << program.log();
        if (!mic) return composerTexts;
        listenToTheSpeaker();
        pause(1); // the monitor is recording
        EXPECT_TRUE(AtspiDriver::press(*mic));
        auto voice = speak("one-to-five.wav");
        const auto field = app.find(AtspiDriver::byRoleAndName("text", "Message"), 10);
        // Until the whole fixture is heard, or a while after it ended.
        const int ticks = live ? 250 : 60; // a recording shows nothing until it is sent
        for (int i = 0; i < ticks && (composerTexts.empty() || composerTexts.back() != kDictationWords); ++i) {
            if (field) {
                const auto text = AtspiDriver::read(*field);
                const bool empty = text.empty() || text == "Message"; // an empty field reads as its name
                if (!empty && (composerTexts.empty() || composerTexts.back() != text)) composerTexts.push_back(text);
            }
            if (i == 40) voice.join(); // the fixture and its second of silence are fed by now
            ::usleep(100'000);
        }
        if (voice.joinable()) voice.join();
        // The listening panel's stop sends what was heard.
        const auto stop = app.find(AtspiDriver::byRoleAndName("push button", "Listening. Tap to stop."), 10);
        EXPECT_TRUE(stop) << program.log();
        if (stop) AtspiDriver::press(*stop);
        return composerTexts;
    }
};

bool dictationSent(const AtspiDriver& app, const std::string& words)
{
    return app.find([&](const AtspiDriver::Widget& w) { return w.name == words; }, 60).has_value();
}

TEST_F(DictationEndToEndTest, TheMicPlaysItsCueAndTheWordsFillTheComposerAsTheyAreHeard)
{
    auto program = launch();
    startOnThePhone(*program);
    ASSERT_TRUE(summon(*program)) << program->log();
    auto app = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(app) << "the program is not on the accessibility bus";

    const auto texts = dictate(*app, *program, true);
    EXPECT_GT(loudestHeard(), 1000) << "the mic-open cue reaches the speaker's monitor";
    ASSERT_FALSE(texts.empty()) << program->log();
    EXPECT_EQ(texts.back(), kDictationWords);
    EXPECT_GE(texts.size(), 2u) << "the composer fills as the words are heard";
    EXPECT_TRUE(dictationSent(*app, "one two three four five")) << "the words go out as the turn\n" << program->log();
    EXPECT_TRUE(recordingsLeft().empty());
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(DictationEndToEndTest, WithoutTheRecogniserTheRecordingIsTranscribedByTheLocalBackend)
{
    // Live recognition is English only: a German desktop records instead.
    extraEnvironment.push_back("LANG=de_DE.UTF-8");
    extraEnvironment.push_back("LC_ALL=de_DE.UTF-8");
    auto program = launch();
    startOnThePhone(*program);
    ASSERT_TRUE(summon(*program)) << program->log();
    auto app = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(app) << "the program is not on the accessibility bus";

    const auto texts = dictate(*app, *program, false);
    EXPECT_TRUE(texts.empty()) << "nothing is recognised on this machine while it records: " << (texts.empty() ? "" : texts.back());
    EXPECT_GT(loudestHeard(), 1000) << "the mic-open cue reaches the speaker's monitor";
    EXPECT_TRUE(dictationSent(*app, "one two three four five")) << program->log();
    EXPECT_TRUE(within(kEventLimit, [&] { return recordingsLeft().empty(); })) << "the recording is removed once sent";
    const auto log = program->log();
    EXPECT_EQ(log.find("one two three"), std::string::npos) << "the transcript stays out of the log";
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

} // namespace
