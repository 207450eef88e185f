#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Speech to text on this machine, from 16 kHz mono 16-bit samples. Main
// thread, but for Session::feed.
class SpeechRecognizer {
public:
    // One utterance being recognised. feed() may be called from the audio
    // thread, in order; dropping the session ends it, and none of its
    // callbacks runs after that.
    class Session {
    public:
        virtual ~Session() = default;
        virtual void feed(const std::int16_t* samples, std::size_t count) = 0;
    };

    virtual ~SpeechRecognizer() = default;

    // Whether a recogniser for this language is here and loaded (or loadable).
    virtual bool available() const = 0;
    // `onText` gets the whole text so far each time it changes; `onError` a
    // failure that ends recognition. Both run on the main queue. None when
    // recognition cannot begin.
    virtual std::shared_ptr<Session> begin(std::function<void(const std::string& text)> onText, std::function<void()> onError) = 0;
};
