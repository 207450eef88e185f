/*
 * Turns the clamped minute count into flap cards: 75 minutes over gives "+", "1", "1", "5".
 */
#include "records/FlipReading.h"

#include <algorithm>

std::array<std::string, 4> FlipReading::cards() const
{
    const int m = std::clamp(minutes, 0, 599);
    auto digit = [](int d) { return std::string(1, static_cast<char>('0' + d)); };
    return {over ? "+" : "", digit(m / 60), digit((m % 60) / 10), digit(m % 10)};
}
