#include "sensing/InputWitness.h"

#include <algorithm>
#include <limits>

namespace {

Seconds age(const std::optional<WallTime>& stamp, WallTime now)
{
    if (!stamp) return Seconds(std::numeric_limits<double>::infinity());
    return std::max(Seconds(now - *stamp), Seconds(0));
}

} // namespace

void InputWitness::install(InputActivity& input)
{
    {
        std::lock_guard guard(lock_);
        if (installed_) return;
        installed_ = true;
    }
    // The input thread stamps with the injected clock on receipt; once the
    // witness is gone its events go nowhere.
    input.startWitness([weak = weak_from_this(), &clock = clock_](InputKind kind) {
        if (auto self = weak.lock()) self->record(kind, clock.now());
    });
}

void InputWitness::record(InputKind kind, WallTime at)
{
    std::lock_guard guard(lock_);
    lastAny_ = at;
    if (kind == InputKind::keyDown) lastKey_ = at;
}

std::optional<WallTime> InputWitness::lastAny() const
{
    std::lock_guard guard(lock_);
    return lastAny_;
}

std::optional<WallTime> InputWitness::lastKey() const
{
    std::lock_guard guard(lock_);
    return lastKey_;
}

Seconds InputWitness::sinceAny(WallTime now) const { return age(lastAny(), now); }
