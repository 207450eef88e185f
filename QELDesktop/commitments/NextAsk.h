#pragma once

#include "platform/Clock.h"
#include "records/ZoneDay.h"

#include <optional>
#include <string>

class LocaleFormats;

// The guided first session's booked next session: what one settle of the
// daily loop does with it, and its notification's texts.
namespace NextAsk {

struct Settle {
    enum class Kind { arm, keep, clear, none, off };
    Kind kind = Kind::none;
    std::optional<WallTime> at; // for arm only

    bool operator==(const Settle&) const = default;
};

// Ahead: arm; passed today: keep; an earlier day: clear.
Settle decide(const std::optional<WallTime>& stored, WallTime now, bool guidedOn, ZoneDay::Zone zone);

// The moment's time of day alone, in the locale's short style.
std::string timeLabel(WallTime moment, ZoneDay::Zone zone, const LocaleFormats& locale);

std::string title(const std::string& timeText);
std::string body();

} // namespace NextAsk
