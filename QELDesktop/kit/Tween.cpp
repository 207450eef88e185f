/*
 * Eases values along cubic timing curves and drives a frame timer that feeds eased progress into a
 * step callback. start resets the tween and each tick adds one frame. finish cancels the timer and
 * delivers 1.
 */
#include "kit/Tween.h"

#include <algorithm>
#include <cmath>

namespace {

// One coordinate of a cubic timing curve from (0, 0) to (1, 1).
double tweenBezier(double p1, double p2, double s)
{
    const double r = 1 - s;
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}

double tweenCurve(double x1, double y1, double x2, double y2, double x)
{
    // x grows with s on these curves: bisection finds s for x.
    double lo = 0;
    double hi = 1;
    // Forty halvings of [0, 1] narrow s to about 1e-12, far below any visible difference.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (tweenBezier(x1, x2, mid) < x ? lo : hi) = mid;
    }
    return tweenBezier(y1, y2, (lo + hi) / 2);
}

} // namespace

double Tween::eased(Curve curve, double t)
{
    // Written as !(t > 0) so that NaN, zero and negatives all give 0.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (curve) {
    case Curve::easeOut: return tweenCurve(0, 0, 0.58, 1, t);
    case Curve::easeInOut: return tweenCurve(0.42, 0, 0.58, 1, t);
    }
    return t;
}

Tween::Tween(MainQueue& queue, Seconds duration, Curve curve, std::function<void(double)> step)
    : queue_(queue)
    , duration_(duration)
    , curve_(curve)
    , step_(std::move(step))
{
}

void Tween::start()
{
    elapsed_ = Seconds(0);
    // The same form makes a zero, negative or NaN duration finish at once, sending 1 without ever
    // sending 0.
    if (!(duration_.count() > 0)) {
        finish();
        return;
    }
    if (step_) step_(0);
    timer_ = queue_.every(kFrame, [this] { tick(); });
}

void Tween::finish()
{
    timer_.cancel();
    elapsed_ = duration_;
    if (step_) step_(1);
}

double Tween::value() const
{
    if (!running()) return 1;
    return eased(curve_, elapsed_ / duration_);
}

void Tween::tick()
{
    elapsed_ += kFrame;
    if (elapsed_ >= duration_) {
        finish();
        return;
    }
    if (step_) step_(eased(curve_, elapsed_ / duration_));
}
