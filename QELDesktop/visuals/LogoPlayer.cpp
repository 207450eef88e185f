/*
 * Drives a MoviePlayer for the logo. show reloads only when the scheme changes, then either plays
 * from the old position at rateFor's speed or jumps to the end. The stalled flag, set by onEnded,
 * keeps later switches at the end.
 */
#include "visuals/LogoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

LogoPlayer::LogoPlayer(MoviePlayer& player) : player_(player) {}

LogoPlayer::~LogoPlayer() { player_.onEnded = nullptr; }

double LogoPlayer::rateFor(std::optional<double> duration, double maxDuration)
{
    if (!duration || !std::isfinite(*duration) || *duration <= 0 || !(maxDuration > 0)) return 1;
    // For example, a 2.4 s movie with maxDuration 1.2 plays at rate 2, while a 0.6 s movie stays
    // at 1.
    return std::max(*duration / maxDuration, 1.0);
}

void LogoPlayer::show(bool dark, bool reduceMotion)
{
    if (loadedDark_ == dark) return; // the same scheme: no restart, no seek
    const double oldTime = loadedDark_ ? player_.currentTime() : 0;
    if (!player_.load(dark)) return;
    loadedDark_ = dark;
    player_.onEnded = [this] { stalledAtEnd_ = true; };
    if (reduceMotion || stalledAtEnd_) {
        stalledAtEnd_ = true;
        player_.seek(std::numeric_limits<double>::infinity());
        return;
    }
    if (oldTime > 0) player_.seek(oldTime);
    player_.play(rateFor(player_.duration(), maxDuration));
}

void LogoPlayer::teardown()
{
    player_.onEnded = nullptr;
    player_.pause();
    player_.unload();
    loadedDark_.reset();
}
