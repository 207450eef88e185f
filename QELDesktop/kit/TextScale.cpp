#include "kit/TextScale.h"

#include <cmath>

void TextScale::setFactor(double factor)
{
    // A value that is not a number never equals anything, itself included,
    // so writing one always counts as a change.
    const bool changed = factor != factor_ || std::isnan(factor) || std::isnan(factor_);
    factor_ = factor;
    if (changed) changed_.notify(factor_);
}
