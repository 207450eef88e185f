#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The program's 35 named colours. Most adapt to the look they are drawn in:
// a light and a dark value, and for text, ink and accent colours a stronger
// value when the desktop asks for more contrast. A colour is resolved each
// time it is drawn, so a change of theme or contrast shows at the next paint.
namespace Palette {

enum class Color {
    bg,
    bgAlt,
    card,
    card2,
    cardTranslucent,
    text,
    text2,
    text3,
    text4,
    line,
    hair,
    primary,
    onLime,
    sessionInk,
    onSessionInk,
    onSessionInk2,
    onSessionHair,
    waste,
    over,
    ornamentViolet,
    witnessHue,
    blossomHue,
    witnessTint,
    accentInk,
    overInk,
    wasteInk,
    dangerInk,
    witnessInk,
    live,
    liveInk,
    drift,
    accent,
    onAccent,
    accentSoft,
    actionCard,
};

inline constexpr std::array all{
    Color::bg, Color::bgAlt, Color::card, Color::card2, Color::cardTranslucent,
    Color::text, Color::text2, Color::text3, Color::text4, Color::line, Color::hair,
    Color::primary, Color::onLime, Color::sessionInk, Color::onSessionInk, Color::onSessionInk2,
    Color::onSessionHair, Color::waste, Color::over, Color::ornamentViolet, Color::witnessHue,
    Color::blossomHue, Color::witnessTint, Color::accentInk, Color::overInk, Color::wasteInk,
    Color::dangerInk, Color::witnessInk, Color::live, Color::liveInk, Color::drift,
    Color::accent, Color::onAccent, Color::accentSoft, Color::actionCard,
};

// A resolved colour: 24-bit sRGB 0xRRGGBB and an opacity from 0 to 1.
struct Rgba {
    std::uint32_t rgb = 0;
    double alpha = 1.0;
    bool operator==(const Rgba&) const = default;
};

// How a colour varies: `dyn` by light or dark and by contrast, `dynA` and
// `dynMono` by light or dark only, `fixed` not at all; an alias is a copy
// of another colour.
enum class Builder { dyn, dynA, dynMono, fixed, alias };

// The look a colour is drawn for.
struct Look {
    bool dark = false;
    bool increaseContrast = false;
};

Rgba resolve(Color color, Look look);
Builder builder(Color color);
// The colour an alias copies; none for every other colour.
std::optional<Color> aliasOf(Color color);
std::string_view name(Color color);

} // namespace Palette
