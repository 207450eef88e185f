/*
 * Drives the local backend's speech-to-text function over HTTP with recorded fixtures and
 * generated WAV data. A fixture helper reads recordings from the speech fixtures folder. Another
 * builds a WAV from a header plus raw samples, so each test can set the rate, channel count and
 * data size. The tests check decoded words, refusals of bad audio, missing tokens and oversized
 * bodies, that other requests are answered during a long decode, and the 503 returned when no
 * model is loaded.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"

#include "platform/WavHeader.h"

#include <QByteArray>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

std::string sttFixture(const std::string& name)
{
    // If the file cannot be opened, the stream copy yields an empty string, and the decode checks
    // then fail instead of the test crashing here.
    std::ifstream file(std::string(ZELKOR_SPEECH_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string sttBase64(const std::string& bytes) { return QByteArray::fromStdString(bytes).toBase64().toStdString(); }

std::string sttWav(std::uint32_t rate, std::uint16_t channels, const std::string& samples)
{
    WavHeader h;
    h.sampleRate = rate;
    h.channels = channels;
    // The header's data size is set to the real sample length so the generated file is
    // self-consistent. Truncating a good file later is what makes the sizes disagree.
    h.dataBytes = static_cast<std::uint32_t>(samples.size());
    return h.bytes() + samples;
}

class SpeechToTextTest : public ::testing::Test {
protected:
    void SetUp() override { user = client.signIn("stt@example.com"); }
    HttpResponse transcribe(const std::string& wav) { return client.function(user, "qel-stt", Json{{"audio", sttBase64(wav)}, {"mime", "audio/wav"}}); }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
};

TEST_F(SpeechToTextTest, FixturesDecodeToTheirWordsAndSilenceToNothing)
{
    struct Case {
        const char* name;
        std::string wav;
        std::string text;
    };
    const Case cases[] = {
        {"awb voice", sttFixture("one-to-five.wav"), "one two three four five"},
        {"rms voice", sttFixture("finish-the-draft.wav"), "i need to finish the draft today"},
        {"two seconds of silence", sttWav(16000, 1, std::string(64000, '\0')), ""},
    };
    for (const auto& c : cases) {
        const auto response = transcribe(c.wav);
        ASSERT_EQ(response.status, 200) << c.name << response.body;
        EXPECT_EQ(DevServerClient::json(response)["text"], c.text) << c.name;
    }
}

TEST_F(SpeechToTextTest, RefusesWhatIsNotA16kMonoPcmWavAndCallersWithoutAToken)
{
    const std::string good = sttFixture("one-to-five.wav");
    struct Case {
        const char* name;
        Json body;
        int status;
        const char* error;
    };
    // The payloads are short zero-filled bodies, so only the format is wrong. At 2 bytes per
    // sample, 8820 bytes at 44100 Hz and 6400 bytes of stereo at 16000 Hz are each a tenth of a
    // second. The no-audio case checks only the status, not the error code.
    const Case cases[] = {
        {"44.1 kHz", Json{{"audio", sttBase64(sttWav(44100, 1, std::string(8820, '\0')))}}, 400, "bad_audio"},
        {"stereo", Json{{"audio", sttBase64(sttWav(16000, 2, std::string(6400, '\0')))}}, 400, "bad_audio"},
        {"a cut header", Json{{"audio", sttBase64(good.substr(0, 30))}}, 400, "bad_audio"},
        {"sizes that disagree", Json{{"audio", sttBase64(good.substr(0, good.size() - 100))}}, 400, "bad_audio"},
        {"not base64", Json{{"audio", "%%%"}}, 400, "bad_audio"},
        {"no audio", Json{{"mime", "audio/wav"}}, 400, nullptr},
    };
    for (const auto& c : cases) {
        const auto response = client.function(user, "qel-stt", c.body);
        EXPECT_EQ(response.status, c.status) << c.name;
        if (c.error) {
            EXPECT_EQ(DevServerClient::json(response)["error"], c.error) << c.name;
        }
    }

    const Json body{{"audio", sttBase64(good)}};
    // An empty token string sends the request without credentials, so a valid body is still
    // refused with 401.
    EXPECT_EQ(client.send("POST", "/functions/v1/qel-stt", body.dump(), "").status, 401);
    // One byte over 16 MiB, which the server is expected to reject with 413 before looking at the
    // audio. The request carries a valid token so a 401 cannot hide that result.
    const std::string huge = Json{{"audio", std::string((16u << 20) + 1, 'A')}}.dump();
    EXPECT_EQ(client.send("POST", "/functions/v1/qel-stt", huge, user.accessToken).status, 413);
}

TEST_F(SpeechToTextTest, OtherCallsAnswerWhileALongRecordingDecodes)
{
    // Half a minute of speech keeps the decoder busy for a while.
    const std::string one = sttFixture("one-to-five.wav").substr(WavHeader::kSize);
    std::string samples;
    for (int i = 0; i < 16; ++i) samples += one;
    const std::string wav = sttWav(16000, 1, samples);

    std::atomic<bool> decoded = false;
    std::thread slow([&] {
        DevServerClient other{server};
        const auto response = other.function(user, "qel-stt", Json{{"audio", sttBase64(wav)}});
        EXPECT_EQ(response.status, 200);
        decoded = true;
    });
    std::this_thread::sleep_for(300ms); // the upload is in and decoding
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(client.send("GET", "/health", "", "").status, 200);
    const auto took = std::chrono::steady_clock::now() - started;
    // The decode flag is read before the join, so it records whether the health call finished
    // while the decode was still running.
    const bool stillDecoding = !decoded;
    slow.join();
    EXPECT_TRUE(stillDecoding) << "the decode was too quick to show anything";
    // A health reply in under a second shows the server keeps answering while another request is
    // decoding.
    EXPECT_LT(took, 1s);
}

TEST(SpeechToTextOffTest, WithoutTheModelSpeechToTextIsUnavailable)
{
    DevServerHarness::Options options;
    // Points the harness at a model path in the temp folder that this test never creates, so the
    // function is expected to report it is unavailable.
    options.speechModel = std::filesystem::temp_directory_path() / "zelkor-no-speech-model";
    DevServerHarness server(options);
    DevServerClient client{server};
    const auto user = client.signIn("nostt@example.com");
    const auto response = client.function(user, "qel-stt", Json{{"audio", sttBase64(sttFixture("one-to-five.wav"))}});
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(DevServerClient::json(response)["error"], "stt_unavailable");
}

} // namespace
