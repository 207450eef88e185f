#pragma once

#include "app/ZelkorRoot.h"
#include "panel/DashboardHosted.h"
#include "panel/StartSheetHooks.h"

#include <functional>
#include <string>

class Appearance;
class Clock;
class MainQueue;
class PanelModel;
class TextScale;
class UserDefaults;

// The main window's views: the maker of the dashboard that the window's
// root places while signed in, with the panes it hosts (stand-ins until
// each is built; `pane` draws the sections already built). The shaping
// models the dashboard owns sound through `playCue`: an answer chip plays
// "chip", the day dump's shaped picks "tap". Main thread; what it captures
// outlives every window.
namespace PanelViewsWiring {
ZelkorRoot::DashboardMaker dashboardMaker(PanelModel& model, const UserDefaults& defaults, MainQueue& queue, const Clock& clock,
    TextScale& scale, Appearance& appearance, std::function<decltype(DashboardHosted::pane)(decltype(DashboardHosted::pane))> pane,
    std::function<QWidget*(StartSheetHooks)> startSheet = {}, std::function<void(DashboardHosted&)> cards = {},
    std::function<void(const std::string& cue)> playCue = {});
}
