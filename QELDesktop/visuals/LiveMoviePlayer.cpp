/*
 * Plays a movie held as resource PNG paths. load lists the scheme's frames, and play starts a
 * timer that moves time_ on by rate / 30 every 1/30 s until the end. frame decodes the image for
 * the current time on request. onFrame fires on each step and seek, and onEnded fires once at the
 * end.
 */
#include "visuals/LiveMoviePlayer.h"

#include "platform/MainQueue.h"

#include <QDir>
#include <algorithm>
#include <cmath>

LiveMoviePlayer::LiveMoviePlayer(MainQueue& queue) : queue_(queue) {}

QStringList LiveMoviePlayer::framesOf(bool dark)
{
    const QDir dir(dark ? QStringLiteral(":/logo/logo-anim-white") : QStringLiteral(":/logo/logo-anim-ink"));
    QStringList frames;
    // Sorting by name makes the frame order follow the file names.
    for (const auto& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) frames << dir.filePath(name);
    return frames;
}

bool LiveMoviePlayer::available(bool dark) { return !framesOf(dark).isEmpty(); }

bool LiveMoviePlayer::load(bool dark)
{
    auto frames = framesOf(dark);
    if (frames.isEmpty()) return false;
    timer_ = {};
    frames_ = std::move(frames);
    time_ = 0;
    return true;
}

void LiveMoviePlayer::unload()
{
    timer_ = {};
    frames_.clear();
    time_ = 0;
}

std::optional<double> LiveMoviePlayer::duration() const
{
    if (frames_.isEmpty()) return std::nullopt;
    // For example, 60 frames give 2.0 s.
    return frames_.size() / kFramesPerSecond;
}

void LiveMoviePlayer::seek(double seconds)
{
    const double end = duration().value_or(0);
    // The clamp turns any seek past the end, including infinity, into the last moment.
    time_ = std::clamp(seconds, 0.0, end);
    if (onFrame) onFrame();
}

void LiveMoviePlayer::play(double rate)
{
    if (frames_.isEmpty()) return;
    rate_ = rate;
    timer_ = queue_.every(Seconds(1 / kFramesPerSecond), [this] {
        const double end = duration().value_or(0);
        // At rate 2, each tick moves 2/30 s and skips every other frame. The min stops exactly at
        // the end so the check below fires.
        time_ = std::min(time_ + rate_ / kFramesPerSecond, end);
        if (onFrame) onFrame();
        if (time_ >= end) {
            timer_ = {};
            if (onEnded) onEnded();
        }
    });
}

void LiveMoviePlayer::pause() { timer_ = {}; }

QImage LiveMoviePlayer::frame() const
{
    if (frames_.isEmpty()) return {};
    // At the end, time × 30 equals the frame count. With 60 frames that is index 60, clamped to
    // the last frame, 59.
    const auto index = std::clamp(static_cast<qsizetype>(std::floor(time_ * kFramesPerSecond)), qsizetype{0}, frames_.size() - 1);
    return QImage(frames_[index]);
}
