/*
 * Reveals target_ a step at a time on a repeating main-queue timer, counting user-perceived
 * characters through Utf8Text. type starts over unless the new text extends the current target. In
 * that case retarget only lengthens the target and keeps what is shown. complete and clear end the
 * reveal, and each real change of shown_ notifies subscribers once.
 */
#include "coach/Typewriter.h"

#include "kit/DisplayOptions.h"
#include "platform/Utf8Text.h"

Typewriter::Typewriter(MainQueue& queue, const DisplayOptions& display, double stepsPerSecond)
    : queue_(queue)
    , display_(display)
    , stepsPerSecond_(stepsPerSecond)
{
}

void Typewriter::type(const std::string& text)
{
    if (!target_.empty() && !text.empty() && text.starts_with(target_)) return retarget(text);
    timer_.cancel();
    target_ = text;
    targetLength_ = Utf8Text::length(text);
    setShown({});
    if (text.empty()) return finish();
    if (display_.reduceMotion()) return complete();
    startClock();
}

void Typewriter::retarget(const std::string& text)
{
    const auto length = Utf8Text::length(text);
    if (targetLength_ >= length) return;
    target_ = text;
    targetLength_ = length;
    if (display_.reduceMotion()) return complete();
    if (!timer_.pending()) startClock();
}

void Typewriter::complete()
{
    timer_.cancel();
    setShown(target_);
    finish();
}

void Typewriter::clear()
{
    timer_.cancel();
    target_.clear();
    targetLength_ = 0;
    setShown({});
}

void Typewriter::startClock()
{
    // The timer is a member, so its work may capture `this`.
    timer_ = queue_.every(Seconds(1.0 / stepsPerSecond_), [this] { tick(); });
}

void Typewriter::tick()
{
    if (shownLength_ >= targetLength_) return complete();
    const auto left = targetLength_ - shownLength_;
    // Example: 600 left gives 50, clamped to 40; 100 left gives 9; 5 left gives 1.
    const auto step = std::clamp<std::size_t>((left + kStepDivisor - 1) / kStepDivisor, 1, kMaxStep);
    setShown(Utf8Text::prefix(target_, shownLength_ + step));
    if (shownLength_ >= targetLength_) complete();
}

void Typewriter::setShown(std::string text)
{
    if (text == shown_) return;
    shown_ = std::move(text);
    shownLength_ = Utf8Text::length(shown_);
    shownChanged_.notify();
}

void Typewriter::finish()
{
    if (!onFinished) return;
    // The post is tied to lifetime_ and checks onFinished again when it runs.
    queue_.post(lifetime_.guard([this] {
        if (onFinished) onFinished();
    }));
}
