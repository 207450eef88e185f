#pragma once

#include <functional>

// Whether the program may listen to a microphone. Main thread.
class MicrophoneAccess {
public:
    virtual ~MicrophoneAccess() = default;

    // The current answer, without asking.
    virtual bool granted() const = 0;
    // Asks when the answer is not decided yet; `done` runs once, on the main
    // queue, never inside this call.
    virtual void requestAccess(std::function<void(bool granted)> done) = 0;
};
