/*
 * Resolves the theme preference against the desktop's display options and announces a change only
 * when the resolved look differs from the one last announced.
 */
#include "kit/Appearance.h"

Appearance::Appearance(DisplayOptions& options)
    : options_(options)
    , announced_(look())
{
    // Held as a member, so the subscription ends with this object.
    optionsSubscription_ = options_.onChanged([this] { optionsChanged(); });
}

bool Appearance::isDark() const
{
    switch (theme_) {
    case ThemePref::light: return false;
    case ThemePref::dark: return true;
    case ThemePref::system: return options_.prefersDark();
    }
    return false;
}

void Appearance::applyTheme(ThemePref theme)
{
    theme_ = theme;
    const Palette::Look now = look();
    // Only darkness is compared, since the theme does not affect contrast.
    if (now.dark == announced_.dark) return;
    announced_.dark = now.dark;
    changed_.notify();
}

void Appearance::observeContrastChanges()
{
    if (observingContrast_) return;
    observingContrast_ = true;
    // Takes the current contrast as the baseline, so only changes after this call are announced.
    announced_.increaseContrast = increaseContrast();
}

void Appearance::optionsChanged()
{
    const Palette::Look now = look();
    bool changed = false;
    if (now.dark != announced_.dark) {
        announced_.dark = now.dark;
        changed = true;
    }
    if (observingContrast_ && now.increaseContrast != announced_.increaseContrast) {
        announced_.increaseContrast = now.increaseContrast;
        changed = true;
    }
    if (changed) changed_.notify();
}
