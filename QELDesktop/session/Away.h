#pragma once

// Why the session clock was stopped while the user was away.
namespace Away {

enum class Cause {
    slept,  // the computer went to sleep
    locked, // the screen locked
    idle,   // no input for the idle limit
};

} // namespace Away
