#include "sensing/InputClocks.h"

#include <algorithm>
#include <cmath>

Seconds InputClocks::combine(Seconds counter, Seconds witness)
{
    if (std::isfinite(counter.count()) && counter.count() >= 0) return std::min(witness, counter);
    if (std::isfinite(witness.count())) return witness;
    return counter;
}

Seconds InputClocks::secondsSinceAnyInput() const
{
    const auto counter = input_.counterSinceAnyInput();
    return combine(counter, witness_.sinceAny(clock_.now()));
}

Seconds InputClocks::secondsSinceKey() const
{
    const auto counter = input_.counterSinceKey();
    return combine(counter, witness_.sinceKey(clock_.now()));
}

Seconds InputClocks::secondsSinceDeliberateInput() const
{
    const auto counter = input_.counterSinceDeliberate();
    return combine(counter, witness_.sinceAny(clock_.now()));
}
