#pragma once

#include "platform/TimerHandle.h"
#include "visuals/MoviePlayer.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class MainQueue;

// The logo movie as a numbered sequence of PNG frames in the program's
// resources (":/logo/logo-anim-white/" for dark, ":/logo/logo-anim-ink/"
// for light), shown 30 to the second. None ships yet, so `load` answers
// false and the logo stays the still wordmark. Main thread: frames advance
// on a timer of the player's, which dies with it.
class LiveMoviePlayer final : public MoviePlayer {
public:
    static constexpr double kFramesPerSecond = 30;

    explicit LiveMoviePlayer(MainQueue& queue);

    // Whether the scheme has a movie at all.
    static bool available(bool dark);

    bool load(bool dark) override;
    void unload() override;
    std::optional<double> duration() const override;
    double currentTime() const override { return time_; }
    void seek(double seconds) override;
    void play(double rate) override;
    void pause() override;

    // The frame to show now; null when nothing is loaded.
    QImage frame() const;
    std::function<void()> onFrame;

private:
    static QStringList framesOf(bool dark);

    MainQueue& queue_;
    QStringList frames_;
    double time_ = 0;
    double rate_ = 1;
    TimerHandle timer_; // a member: dies with the player, so it may capture `this`
};
