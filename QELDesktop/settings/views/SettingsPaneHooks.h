#pragma once

#include "records/SummonGesture.h"

#include <functional>
#include <string>
#include <vector>

class Clock;
class LocaleFormats;
class MainQueue;
class QWidget;

// What the settings panes reach beyond the panel model, filled by the
// settings wiring: each default answers the neutral value. Main thread.
struct SettingsPaneHooks {
    // The witnesses tab's switch, read at every use.
    std::function<bool()> witnessOn = [] { return false; };
    // Names of the running applications, for the always-allowed rows.
    std::function<std::vector<std::string>()> runningAppNames = [] { return std::vector<std::string>{}; };
    // Offers a witness link again, without a commitment's title.
    std::function<void(const std::string& token)> shareWitnessLink = [](const std::string&) {};
    std::function<bool()> loginItemAvailable = [] { return false; };
    // Answers whether the program is registered afterwards.
    std::function<bool(bool on)> setLoginItem = [](bool) { return false; };
    std::function<std::vector<std::string>(SummonGesture)> gestureClaimants = [](SummonGesture) { return std::vector<std::string>{}; };
    // Opens the system's settings at an anchor; empty where no panel is
    // known, and then no button offers it.
    std::function<void(const std::string& anchor)> openSystemSettings;
    std::function<void(const std::string& cue)> playCue = [](const std::string&) {};
    // The confirmation before a destructive step; answers later, true for
    // the first button only.
    std::function<void(const std::string& title, const std::string& message, const std::string& confirm, bool destructive,
        std::function<void(bool)>)>
        confirm = [](const std::string&, const std::string&, const std::string&, bool, std::function<void(bool)> answer) { answer(false); };
    // The flip clock's placement by its index in Notch, Menu bar, Off, read
    // and written in the user defaults the clock watches; no reader, no row.
    std::function<int()> placement;
    std::function<void(int index)> setPlacement = [](int) {};
    // The phone app's store page: the devices pane's QR code and copy link.
    std::string phoneAppAddress;
    // Puts plain text on the clipboard in place of what was there.
    std::function<void(const std::string& text)> copyText = [](const std::string&) {};
    // Where the desktop keeps no calendar permission, the calendar request
    // shows our own dialog, and the row that would open the system's
    // calendar privacy settings asks again instead.
    bool calendarAskedHere = false;
    // Relative times and dates in the user's locale; none in a bare test.
    const LocaleFormats* locale = nullptr;
    // For the panes' and cards' own timers; without them nothing ticks.
    MainQueue* queue = nullptr;
    const Clock* clock = nullptr;
};
