#pragma once

#include "platform/SpeechRecognizer.h"

#include <string>
#include <vector>

// A recogniser the test speaks for: say() and fail() answer the running
// session as the live one does on the main queue.
class FakeSpeechRecognizer final : public SpeechRecognizer {
public:
    struct FakeSession final : Session {
        void feed(const std::int16_t*, std::size_t count) override { fed += count; }
        std::size_t fed = 0;
        std::function<void(const std::string&)> onText;
        std::function<void()> onError;
    };

    bool available() const override { return ready; }
    std::shared_ptr<Session> begin(std::function<void(const std::string&)> onText, std::function<void()> onError) override
    {
        auto s = std::make_shared<FakeSession>();
        s->onText = std::move(onText);
        s->onError = std::move(onError);
        last = s;
        ++begun;
        return s;
    }

    // To the session still held by its stream.
    void say(const std::string& text)
    {
        if (auto s = last.lock()) s->onText(text);
    }
    void fail()
    {
        if (auto s = last.lock()) s->onError();
    }
    bool sessionAlive() const { return !last.expired(); }

    bool ready = true;
    int begun = 0;
    std::weak_ptr<FakeSession> last;
};
