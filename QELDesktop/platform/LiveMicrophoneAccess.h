#pragma once

#include "platform/MainQueue.h"
#include "platform/MicrophoneAccess.h"

// This desktop asks no permission for the microphone: access is granted
// whenever the sound system lists an audio input. Main thread.
class LiveMicrophoneAccess final : public MicrophoneAccess {
public:
    explicit LiveMicrophoneAccess(MainQueue& queue) : queue_(queue) {}
    bool granted() const override;
    void requestAccess(std::function<void(bool granted)> done) override;

private:
    MainQueue& queue_;
};
