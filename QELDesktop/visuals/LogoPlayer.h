#pragma once

#include "visuals/MoviePlayer.h"

#include <optional>

// Plays the logo movie of the current colour scheme once, sped up to end
// within `maxDuration` seconds (never slowed), and rests on the last frame.
// With reduced motion it shows the last frame at once; a scheme switch
// while playing goes on in the other movie from the same moment, and after
// the end shows the other movie's last frame. Main thread.
class LogoPlayer {
public:
    explicit LogoPlayer(MoviePlayer& player);
    ~LogoPlayer();

    double maxDuration = 1.2;

    void show(bool dark, bool reduceMotion);
    void teardown();

    bool stalledAtEnd() const { return stalledAtEnd_; }
    std::optional<bool> loadedDark() const { return loadedDark_; }
    // max(duration / maxDuration, 1); 1 when either is unknown or not above 0.
    static double rateFor(std::optional<double> duration, double maxDuration);

private:
    MoviePlayer& player_;
    std::optional<bool> loadedDark_;
    bool stalledAtEnd_ = false;
};
