#pragma once

#include "onboarding/views/PermissionsView.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Appearance;
class PermissionsModel;
class TextScale;

// The stand-alone Permissions window: the three permissions, each with its
// way to turn on, re-checked every second while the window shows. Built on
// the first `present` and only hidden after; "Done" is the close button.
// Main thread; destruction closes the window without calling `onDone`.
class PermissionsWindow {
public:
    static constexpr const char* kArgument = "--permissions";
    static constexpr const char* kDefaultsKey = "ZelkorPermissionsWindow";
    using Actions = PermissionsView::Actions;

    PermissionsWindow(PermissionsModel& model, TextScale& scale, Appearance& appearance, Actions actions);
    ~PermissionsWindow();
    PermissionsWindow(const PermissionsWindow&) = delete;
    PermissionsWindow& operator=(const PermissionsWindow&) = delete;

    // Asked for: exactly "--permissions" among the arguments, else the
    // stored switch.
    static bool requested(const std::vector<std::string>& arguments, bool storedSwitch);

    // Shows the window centred, raised and active, and starts the checks.
    // `onDone` runs once when this showing ends; a later present replaces it.
    void present(std::function<void()> onDone);
    bool isVisible() const;
    // The window once built; none before the first present.
    QWidget* window() const;

private:
    class Frame;
    void closed();

    PermissionsModel& model_;
    TextScale& scale_;
    Appearance& appearance_;
    Actions actions_;
    std::function<void()> onDone_;
    std::unique_ptr<Frame> frame_;
    QPointer<PermissionsView> view_; // remade when the text size changes
};
