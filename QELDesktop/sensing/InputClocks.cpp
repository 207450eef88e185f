#include "sensing/InputClocks.h"

#include "judgement/NotADestination.h"

namespace {

Seconds combined(Seconds counter, std::optional<WallTime> witnessed, WallTime now)
{
    return Seconds(NotADestination::secondsSinceDeliberateInput(counter.count(), witnessed, now));
}

} // namespace

Seconds InputClocks::secondsSinceAnyInput() const
{
    return combined(input_.counterSinceAnyInput(), witness_.lastAny(), clock_.now());
}

Seconds InputClocks::secondsSinceKey() const { return combined(input_.counterSinceKey(), witness_.lastKey(), clock_.now()); }

Seconds InputClocks::secondsSinceDeliberateInput() const
{
    return combined(input_.counterSinceDeliberate(), witness_.lastAny(), clock_.now());
}
