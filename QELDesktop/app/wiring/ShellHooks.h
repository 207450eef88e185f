#pragma once

#include <functional>
#include <string>

// What the wiring units ask of the program's shell above them: the main
// window, the status item, the tracking switch and the sound cues. The delegate fills it
// first at launch, holding itself weakly; until then, and for a unit built
// without the delegate, each does nothing.
struct ShellHooks {
    std::function<void()> showWindow = [] {};
    // The same, with the activation token of the notification action that
    // asked for it.
    std::function<void(const std::string& activationToken)> showWindowFor = [](const std::string&) {};
    std::function<void()> refreshStatusIcon = [] {};
    // The one switch of the background services, and the tracker's part of it.
    std::function<void()> updateTracking = [] {};
    std::function<void()> applyTrackingScope = [] {};
    std::function<void()> togglePause = [] {};
    // Plays a sound cue by its resource name ("tap", "mic-open").
    std::function<void(const std::string& cue)> playCue = [](const std::string&) {};
};
