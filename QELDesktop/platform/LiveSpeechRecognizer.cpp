/*
 * Dictation sessions feed audio to one shared decoder on a serial queue and post recognized text
 * back to the main queue. Each session keeps its state in a shared State block that every queued
 * task captures, so tasks still queued after the session is destroyed find it alive and see ended
 * set. The first session's setup task loads the decoder into Shared, where later sessions find it.
 * Setup begins an utterance, each feed decodes a copied block and destruction ends the utterance,
 * all in queue order.
 */
#include "platform/LiveSpeechRecognizer.h"

#include "platform/SphinxDecoder.h"

#include <QLocale>
#include <atomic>
#include <mutex>
#include <vector>

// Touched only on the serial queue.
struct LiveSpeechRecognizer::Shared {
    std::filesystem::path modelFolder;
    std::unique_ptr<SphinxDecoder> decoder;
    bool tried = false;
    SphinxDecoder* get()
    {
        // Loading is tried once: a failed load leaves the decoder null for every later session,
        // which then reports through onError.
        if (!tried) decoder = SphinxDecoder::load(modelFolder);
        tried = true;
        return decoder.get();
    }
};

namespace {

class LiveSpeechSession final : public SpeechRecognizer::Session {
public:
    LiveSpeechSession(MainQueue& queue, SerialQueue& decoding, std::shared_ptr<LiveSpeechRecognizer::Shared> shared,
        std::function<void(const std::string&)> onText, std::function<void()> onError)
        : queue_(queue), decoding_(decoding), state_(std::make_shared<State>())
    {
        state_->onText = std::move(onText);
        state_->onError = std::move(onError);
        decoding_.async([state = state_, shared = std::move(shared)] {
            state->decoder = shared->get();
            if (state->decoder) state->decoder->beginUtterance();
            state->shared = shared;
        });
    }
    ~LiveSpeechSession() override
    {
        // Set on the main thread and read on the queue, ended stops queued feeds, and any
        // callbacks already posted to the main queue, from reaching onText or onError.
        state_->ended = true;
        decoding_.async([state = state_] {
            if (state->decoder) state->decoder->endUtterance();
            state->decoder = nullptr;
        });
    }

    void feed(const std::int16_t* samples, std::size_t count) override
    {
        // The samples are copied into the task because the caller's buffer is not kept past this
        // call.
        decoding_.async([state = state_, &queue = queue_, block = std::vector<std::int16_t>(samples, samples + count)] {
            if (state->ended) return;
            if (!state->decoder) {
                // Without a decoder the error is posted once per session, on the first block fed.
                if (state->reported) return;
                state->reported = true;
                return queue.post([state] {
                    if (!state->ended) state->onError();
                });
            }
            std::string text = state->decoder->feed(block.data(), block.size());
            if (text == state->last) return; // a partial only when the text changes
            state->last = text;
            queue.post([state, text = std::move(text)] {
                if (!state->ended) state->onText(text);
            });
        });
    }

private:
    struct State {
        std::atomic<bool> ended = false;
        // The serial queue's alone:
        SphinxDecoder* decoder = nullptr;
        std::shared_ptr<LiveSpeechRecognizer::Shared> shared; // keeps the decoder while this session uses it
        std::string last;
        bool reported = false;
        // Called on the main thread only:
        std::function<void(const std::string&)> onText;
        std::function<void()> onError;
    };
    MainQueue& queue_;
    SerialQueue& decoding_;
    std::shared_ptr<State> state_;
};

} // namespace

LiveSpeechRecognizer::LiveSpeechRecognizer(MainQueue& queue, SerialQueue& decoding, std::filesystem::path modelFolder)
    : queue_(queue), decoding_(decoding), modelFolder_(std::move(modelFolder)), shared_(std::make_shared<Shared>())
{
    // Shared keeps its own copy of the folder, since the serial queue reads it there.
    shared_->modelFolder = modelFolder_;
}

LiveSpeechRecognizer::~LiveSpeechRecognizer() = default;

bool LiveSpeechRecognizer::available() const
{
    const auto language = QLocale::system().language();
    // Only English or the C locale qualify.
    if (language != QLocale::English && language != QLocale::C) return false;
    std::error_code error;
    // Only this file is checked; a decoder load that still fails shows up as a session's onError.
    return std::filesystem::is_regular_file(modelFolder_ / "en-us" / "en-us.lm.bin", error);
}

std::shared_ptr<SpeechRecognizer::Session> LiveSpeechRecognizer::begin(std::function<void(const std::string&)> onText, std::function<void()> onError)
{
    // Returns null when recognition is unavailable, so callers must check before use.
    if (!available()) return nullptr;
    return std::make_shared<LiveSpeechSession>(queue_, decoding_, shared_, std::move(onText), std::move(onError));
}
