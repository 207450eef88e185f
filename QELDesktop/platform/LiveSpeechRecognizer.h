#pragma once

#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/SpeechRecognizer.h"

#include <filesystem>
#include <memory>

class SphinxDecoder;

// PocketSphinx on this machine: one decoder, loaded once on first use,
// decoding on its own serial queue; the text so far goes to the main queue
// each time it changes. Unavailable without the English model or under a
// language other than English (recorded dictation serves then). It takes no
// contextual strings and adds no punctuation. Main thread; destruction
// waits for the serial queue, which the caller owns and destroys after it.
class LiveSpeechRecognizer final : public SpeechRecognizer {
public:
    LiveSpeechRecognizer(MainQueue& queue, SerialQueue& decoding, std::filesystem::path modelFolder);
    ~LiveSpeechRecognizer() override;

    bool available() const override;
    std::shared_ptr<Session> begin(std::function<void(const std::string& text)> onText, std::function<void()> onError) override;

    struct Shared;

private:
    MainQueue& queue_;
    SerialQueue& decoding_;
    std::filesystem::path modelFolder_;
    std::shared_ptr<Shared> shared_;
};
