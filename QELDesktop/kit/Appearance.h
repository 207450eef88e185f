#pragma once

#include "kit/DisplayOptions.h"
#include "kit/Palette.h"
#include "platform/Signal.h"
#include "records/ThemePref.h"

#include <functional>

// The look the program draws in: the user's theme over the desktop's
// display options. One per program, owned by the application delegate and
// read by every window's root. Main thread only.
//
// `onChanged` fires when the resolved look (dark, increased contrast)
// changes: at once for a new theme or, while the theme follows the desktop,
// for the desktop switching between light and dark; for the contrast
// setting only once `observeContrastChanges` has run.
class Appearance {
public:
    explicit Appearance(DisplayOptions& options);

    ThemePref theme() const { return theme_; }
    void applyTheme(ThemePref theme);

    bool isDark() const;
    bool increaseContrast() const { return options_.increaseContrast(); }
    bool reduceMotion() const { return options_.reduceMotion(); }
    Palette::Look look() const { return {isDark(), increaseContrast()}; }

    // Installs the one contrast observer; later calls do nothing.
    void observeContrastChanges();

    [[nodiscard]] Subscription onChanged(std::function<void()> handler)
    {
        return changed_.subscribe(std::move(handler));
    }

private:
    void optionsChanged();

    DisplayOptions& options_;
    ThemePref theme_ = ThemePref::system;
    bool observingContrast_ = false;
    Palette::Look announced_;
    Signal<> changed_;
    Subscription optionsSubscription_;
};
