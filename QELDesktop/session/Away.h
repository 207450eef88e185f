#pragma once

// Why the session clock was stopped while the user was away.
namespace Away {

enum class Cause {
    slept,  // the computer went to sleep
    locked, // the screen locked
    idle,   // no input for the idle limit
};

// The user came back to a session that paused while they were away.
struct Return {
    Cause cause = Cause::idle;
    double away = 0; // seconds away

    bool operator==(const Return&) const = default;
};

} // namespace Away
