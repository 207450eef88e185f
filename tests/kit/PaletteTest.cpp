/*
 * Checks Palette::resolve against expected values for the four looks made from a dark flag and a
 * contrast flag, checks that aliases resolve as the colours they name, and checks how the colours
 * are split among the builders. AppearanceTest then drives Appearance through a FakeDisplayOptions
 * desktop and counts its onChanged notifications, to show when a theme choice or a desktop change
 * asks for a repaint and when it does not.
 */
#include "kit/Appearance.h"
#include "kit/Palette.h"

#include "FakeDisplayOptions.h"

#include <gtest/gtest.h>

using Palette::Color;
using Palette::Rgba;

namespace {

// The first flag picks dark, the second picks increased contrast, as the four names show.
constexpr Palette::Look kLight{false, false};
constexpr Palette::Look kDark{true, false};
constexpr Palette::Look kLightHC{false, true};
constexpr Palette::Look kDarkHC{true, true};

struct ColorRow {
    Color color;
    Rgba light, dark, lightHC, darkHC;
};

// The colours whose variants matter most: those with contrast values, the
// ones that must ignore contrast, translucent and mono ones, fixed ones.
const ColorRow kColors[] = {
    {Color::text3, {0x5F675D}, {0x8E978C}, {0x46483E}, {0xACAE9E}},
    {Color::text4, {0x7C857A}, {0x6A7369}, {0x5E6054}, {0x8C907E}},
    {Color::accentInk, {0x4E650A}, {0xC6EA1A}, {0x4B610A}, {0xC6EA1A}},
    {Color::dangerInk, {0xC0392B}, {0xF25A4A}, {0xA33024}, {0xFD604F}},
    {Color::accent, {0x4B5D1B}, {0xA7BE57}, {0x3A4A12}, {0xC2D86A}},
    {Color::onAccent, {0xF6F7F3}, {0x0B0C07}, {0xF6F7F3}, {0x0B0C07}},
    {Color::bg, {0xF4F5F1}, {0x151816}, {0xF4F5F1}, {0x151816}},
    {Color::card, {0xFFFFFF}, {0x1C201D}, {0xFFFFFF}, {0x1C201D}},
    {Color::text, {0x1B1F1A}, {0xEDEFE8}, {0x1B1F1A}, {0xEDEFE8}},
    {Color::accentSoft, {0x4B5D1B, 0.12}, {0xA7BE57, 0.16}, {0x4B5D1B, 0.12}, {0xA7BE57, 0.16}},
    {Color::cardTranslucent, {0xFFFFFF, 0.85}, {0x1C201D, 0.85}, {0xFFFFFF, 0.85}, {0x1C201D, 0.85}},
    {Color::actionCard, {0x5F675D, 0.08}, {0xB4BBB1, 0.10}, {0x5F675D, 0.08}, {0xB4BBB1, 0.10}},
    {Color::line, {0x000000, 0.10}, {0xFFFFFF, 0.12}, {0x000000, 0.10}, {0xFFFFFF, 0.12}},
    {Color::hair, {0x000000, 0.05}, {0xFFFFFF, 0.06}, {0x000000, 0.05}, {0xFFFFFF, 0.06}},
    {Color::witnessTint, {0xF3A83B, 0.16}, {0xF3A83B, 0.16}, {0xF3A83B, 0.16}, {0xF3A83B, 0.16}},
    {Color::onSessionInk2, {0xF4F4EC, 0.62}, {0xF4F4EC, 0.62}, {0xF4F4EC, 0.62}, {0xF4F4EC, 0.62}},
    {Color::sessionInk, {0x131615}, {0x131615}, {0x131615}, {0x131615}},
};

} // namespace

TEST(PaletteTest, VariantsByLookAndContrast)
{
    for (const auto& row : kColors) {
        // Names the colour in any failure message, since the loop would otherwise hide which row
        // failed.
        SCOPED_TRACE(std::string(Palette::name(row.color)));
        EXPECT_EQ(Palette::resolve(row.color, kLight), row.light);
        EXPECT_EQ(Palette::resolve(row.color, kDark), row.dark);
        EXPECT_EQ(Palette::resolve(row.color, kLightHC), row.lightHC);
        EXPECT_EQ(Palette::resolve(row.color, kDarkHC), row.darkHC);
    }
}

TEST(PaletteTest, AliasesAreTheColoursTheyName)
{
    const std::pair<Color, Color> pairs[] = {
        {Color::live, Color::primary}, {Color::liveInk, Color::onLime},
        {Color::drift, Color::waste}, {Color::blossomHue, Color::witnessHue}};
    for (auto [alias, of] : pairs) {
        EXPECT_EQ(Palette::aliasOf(alias), of);
        // An alias must match its target in every look, not just the default one.
        for (auto look : {kLight, kDark, kLightHC, kDarkHC}) EXPECT_EQ(Palette::resolve(alias, look), Palette::resolve(of, look));
    }
    // The 35 colours split as 4 aliases, 10 fixed and 21 adaptive.
    EXPECT_EQ(Palette::all.size(), 35u);
    int aliases = 0, fixed = 0, adaptive = 0;
    for (auto c : Palette::all) {
        switch (Palette::builder(c)) {
        case Palette::Builder::alias: ++aliases; break;
        case Palette::Builder::fixed: ++fixed; break;
        // Any builder other than alias or fixed is counted as adaptive.
        default: ++adaptive; break;
        }
    }
    EXPECT_EQ(aliases, 4);
    EXPECT_EQ(fixed, 10);
    EXPECT_EQ(adaptive, 21);
}

class AppearanceTest : public ::testing::Test {
protected:
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    int changes = 0;
    // Counts every onChanged notification from the moment the fixture is built.
    Subscription subscription = appearance.onChanged([this] { ++changes; });
};

TEST_F(AppearanceTest, ThemeOverridesTheDesktop)
{
    desktop.setPrefersDark(true);
    EXPECT_TRUE(appearance.isDark());
    appearance.applyTheme(ThemePref::light);
    EXPECT_FALSE(appearance.isDark());
    appearance.applyTheme(ThemePref::system); // back to following the desktop at once
    EXPECT_TRUE(appearance.isDark());
    // Three repaints: the desktop turning dark, the light theme, and the return to system.
    EXPECT_EQ(changes, 3);
    appearance.applyTheme(ThemePref::dark); // already dark: nothing to repaint
    EXPECT_EQ(changes, 3);
    desktop.setPrefersDark(false); // a fixed theme ignores the desktop
    EXPECT_TRUE(appearance.isDark());
    EXPECT_EQ(changes, 3);
}

TEST_F(AppearanceTest, ContrastIsFollowedOnceObserved)
{
    desktop.setIncreaseContrast(true);
    EXPECT_TRUE(appearance.look().increaseContrast); // read when drawn
    // Contrast is read whenever it is asked for, but until observeContrastChanges runs, a desktop
    // change does not notify.
    EXPECT_EQ(changes, 0);                           // but nothing asked for a repaint yet
    appearance.observeContrastChanges();
    appearance.observeContrastChanges();
    desktop.setIncreaseContrast(false);
    EXPECT_EQ(changes, 1); // one observer, however often installed
    appearance.applyTheme(ThemePref::dark);
    desktop.setIncreaseContrast(true);
    // One notification for dark replacing the light desktop, and one for the contrast change.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(appearance.theme(), ThemePref::dark); // the theme survives contrast changes
    desktop.setReduceMotion(true);
    // Reduce motion is read from the desktop when asked, but changing it does not notify.
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(appearance.reduceMotion());
}
