/*
 * Resolves each Palette::Color through a table built once and indexed by the enum's value. Small
 * builder functions fill only the entry fields their Builder kind reads and leave the rest empty.
 * `resolve` then picks a value from the look and follows an alias to its target.
 */
#include "kit/Palette.h"

#include <cstddef>

namespace Palette {

namespace {

// `light` and `dark` hold full values with opacity. `lightHC` and `darkHC` are bare RGB values,
// made opaque when used, and only `dyn` entries read them. `alias` is set only on alias entries.
struct Entry {
    Color color;
    std::string_view name;
    Builder builder;
    Rgba light;
    Rgba dark;
    std::optional<std::uint32_t> lightHC;
    std::optional<std::uint32_t> darkHC;
    std::optional<Color> alias;
};

constexpr Rgba opaque(std::uint32_t rgb) { return {rgb, 1.0}; }
constexpr Rgba at(std::uint32_t rgb, double alpha) { return {rgb, alpha}; }
constexpr auto none = std::nullopt;

Entry dyn(Color c, std::string_view n, std::uint32_t light, std::uint32_t dark,
          std::optional<std::uint32_t> lightHC = none, std::optional<std::uint32_t> darkHC = none)
{
    return {c, n, Builder::dyn, opaque(light), opaque(dark), lightHC, darkHC, none};
}
Entry dynA(Color c, std::string_view n, std::uint32_t light, double lightAlpha, std::uint32_t dark, double darkAlpha)
{
    return {c, n, Builder::dynA, at(light, lightAlpha), at(dark, darkAlpha), none, none, none};
}
Entry dynMono(Color c, std::string_view n, double lightAlpha, double darkAlpha)
{
    // Monochrome entries are black at `lightAlpha` in light and white at `darkAlpha` in dark;
    // `line`, for example, is black at 0.10 or white at 0.12.
    return {c, n, Builder::dynMono, at(0x000000, lightAlpha), at(0xFFFFFF, darkAlpha), none, none, none};
}
Entry fixed(Color c, std::string_view n, std::uint32_t rgb, double alpha = 1.0)
{
    // Both slots hold the same value, and `resolve` returns `light` for fixed entries in any look.
    return {c, n, Builder::fixed, at(rgb, alpha), at(rgb, alpha), none, none, none};
}
Entry alias(Color c, std::string_view n, Color of)
{
    return {c, n, Builder::alias, {}, {}, none, none, of};
}

// In the order of `Color`, so an entry is found by index.
const std::array<Entry, all.size()>& table()
{
    // As a static local, the table is built on the first lookup from any of the functions below
    // and kept afterwards.
    static const std::array<Entry, all.size()> entries{
        dyn(Color::bg, "bg", 0xF4F5F1, 0x151816),
        dyn(Color::bgAlt, "bgAlt", 0xECEEE8, 0x101311),
        dyn(Color::card, "card", 0xFFFFFF, 0x1C201D),
        dyn(Color::card2, "card2", 0xF7F8F4, 0x222724),
        dynA(Color::cardTranslucent, "cardTranslucent", 0xFFFFFF, 0.85, 0x1C201D, 0.85),
        dyn(Color::text, "text", 0x1B1F1A, 0xEDEFE8),
        dyn(Color::text2, "text2", 0x4A5148, 0xB4BBB1),
        dyn(Color::text3, "text3", 0x5F675D, 0x8E978C, 0x46483E, 0xACAE9E),
        dyn(Color::text4, "text4", 0x7C857A, 0x6A7369, 0x5E6054, 0x8C907E),
        dynMono(Color::line, "line", 0.10, 0.12),
        dynMono(Color::hair, "hair", 0.05, 0.06),
        fixed(Color::primary, "primary", 0xC6EA1A),
        fixed(Color::onLime, "onLime", 0x0B0C07),
        fixed(Color::sessionInk, "sessionInk", 0x131615),
        fixed(Color::onSessionInk, "onSessionInk", 0xF4F4EC),
        fixed(Color::onSessionInk2, "onSessionInk2", 0xF4F4EC, 0.62),
        fixed(Color::onSessionHair, "onSessionHair", 0xF4F4EC, 0.14),
        fixed(Color::waste, "waste", 0xE07B3A),
        fixed(Color::over, "over", 0xE0A52B),
        fixed(Color::ornamentViolet, "ornamentViolet", 0x7C83FD),
        fixed(Color::witnessHue, "witnessHue", 0xF3A83B),
        alias(Color::blossomHue, "blossomHue", Color::witnessHue),
        dynA(Color::witnessTint, "witnessTint", 0xF3A83B, 0.16, 0xF3A83B, 0.16),
        dyn(Color::accentInk, "accentInk", 0x4E650A, 0xC6EA1A, 0x4B610A),
        dyn(Color::overInk, "overInk", 0x9A7414, 0xE0A52B, 0x71550F),
        dyn(Color::wasteInk, "wasteInk", 0xB15A1F, 0xE07B3A, 0x8B4718),
        dyn(Color::dangerInk, "dangerInk", 0xC0392B, 0xF25A4A, 0xA33024, 0xFD604F),
        dyn(Color::witnessInk, "witnessInk", 0xB0741A, 0xF3A83B, 0x7A5112),
        alias(Color::live, "live", Color::primary),
        alias(Color::liveInk, "liveInk", Color::onLime),
        alias(Color::drift, "drift", Color::waste),
        dyn(Color::accent, "accent", 0x4B5D1B, 0xA7BE57, 0x3A4A12, 0xC2D86A),
        dyn(Color::onAccent, "onAccent", 0xF6F7F3, 0x0B0C07),
        dynA(Color::accentSoft, "accentSoft", 0x4B5D1B, 0.12, 0xA7BE57, 0.16),
        dynA(Color::actionCard, "actionCard", 0x5F675D, 0.08, 0xB4BBB1, 0.10),
    };
    return entries;
}

const Entry& entry(Color color)
{
    // The enum's underlying value is the array index, so `Color::card`, the third enumerator,
    // reads `entries[2]`.
    return table()[static_cast<std::size_t>(color)];
}

} // namespace

Rgba resolve(Color color, Look look)
{
    const Entry& e = entry(color);
    switch (e.builder) {
    // An alias resolves as its target does in the same look; `blossomHue` gives `witnessHue`'s
    // 0xF3A83B in every look.
    case Builder::alias: return resolve(*e.alias, look);
    case Builder::fixed: return e.light;
    case Builder::dynA:
    case Builder::dynMono: return look.dark ? e.dark : e.light;
    case Builder::dyn:
        // For example, `text3` in dark with more contrast gives 0xACAE9E at full opacity.
        // `accentInk` has no dark contrast value, so it falls back to its plain dark 0xC6EA1A.
        if (look.increaseContrast) {
            if (look.dark) return e.darkHC ? opaque(*e.darkHC) : e.dark;
            return e.lightHC ? opaque(*e.lightHC) : e.light;
        }
        return look.dark ? e.dark : e.light;
    }
    // Reached only if `builder` holds a value outside the five named kinds.
    return e.light;
}

Builder builder(Color color)
{
    return entry(color).builder;
}

std::optional<Color> aliasOf(Color color)
{
    // Empty for every entry made by `dyn`, `dynA`, `dynMono` or `fixed`, since those builders set
    // `alias` to none.
    return entry(color).alias;
}

std::string_view name(Color color)
{
    return entry(color).name;
}

} // namespace Palette
