#pragma once

#include <functional>
#include <optional>

// A muted movie of the logo, one per colour scheme, that plays once and
// rests on its last frame. Main thread; `onEnded` fires on it.
class MoviePlayer {
public:
    virtual ~MoviePlayer() = default;

    // Loads the scheme's movie in place of any other; false when there is
    // none (what was loaded stays).
    virtual bool load(bool dark) = 0;
    virtual void unload() = 0;
    // Seconds, when known.
    virtual std::optional<double> duration() const = 0;
    virtual double currentTime() const = 0;
    // To a time in seconds; infinity is the last frame.
    virtual void seek(double seconds) = 0;
    virtual void play(double rate) = 0;
    virtual void pause() = 0;

    std::function<void()> onEnded;
};
