#pragma once

#include "platform/AudioRecorder.h"
#include "platform/MicrophoneAccess.h"
#include "platform/MainQueue.h"

#include <vector>

// A microphone the test speaks into: feed() calls the capture as the audio
// thread would.
class FakeAudioRecorder final : public AudioRecorder {
public:
    bool start(Samples onSamples) override
    {
        ++starts;
        if (refuse) return false;
        onSamples_ = std::move(onSamples);
        return true;
    }
    void stop() override { onSamples_ = nullptr; }

    bool running() const { return onSamples_ != nullptr; }
    // `seconds` of a steady tone at `level` (0..1 of full scale).
    void feed(double seconds, double level = 0.3)
    {
        if (!onSamples_) return;
        std::vector<std::int16_t> block(static_cast<std::size_t>(seconds * kSampleRate), static_cast<std::int16_t>(level * 32767));
        onSamples_(block.data(), block.size());
    }

    bool refuse = false;
    int starts = 0;

private:
    Samples onSamples_;
};

// Answers the permission on the main queue, as the live one does.
class FakeMicrophoneAccess final : public MicrophoneAccess {
public:
    explicit FakeMicrophoneAccess(MainQueue& queue) : queue_(queue) {}
    bool granted() const override { return allow; }
    void requestAccess(std::function<void(bool)> done) override
    {
        queue_.post([done = std::move(done), allow = allow] { done(allow); });
    }
    bool allow = true;

private:
    MainQueue& queue_;
};
