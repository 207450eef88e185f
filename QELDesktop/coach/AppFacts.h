#pragma once

#include "flip_timer/FlipTimerPlacement.h"
#include "records/SummonGesture.h"
#include "records/TextSizePref.h"
#include "records/ThemePref.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// One of the program's own settings or automatic behaviours, described for
// the coach so it can answer questions about the program in its own words.
struct AppFact {
    std::string id;
    std::string what;
    std::string place;
    std::vector<std::string> words;
    std::optional<std::string> value;

    bool operator==(const AppFact&) const = default;

    // {"id", "what", "where"[, "words"][, "value"]}
    nlohmann::json payload() const;
};

// The catalogue sent with every turn under full control. Pure: the texts are
// constants (they still name the original desktop platform where the
// product's wording does), the values come from the state alone.
namespace AppFacts {

struct State {
    bool detection = false;
    bool trackingPaused = false;
    bool trackOnlyInSessions = false;
    bool readWindowText = false;
    bool blocking = false;
    bool setup = false;
    bool notificationsPreference = false;
    bool notificationsGranted = false;
    bool sounds = false;
    FlipTimerPlacement flipTimer = FlipTimerPlacement::notch;
    std::optional<bool> openAtLogin; // none: no login item here
    bool hotkey = false;
    SummonGesture gesture = SummonGesture::control;
    ThemePref theme = ThemePref::system;
    TextSizePref textSize = TextSizePref::standard;
    bool ambient = false;
    bool calendarConnected = false;
    bool appStoreLive = true;
    std::vector<std::string> alwaysAllowed;
};

constexpr std::size_t kMaxFacts = 40;

std::vector<AppFact> all(const State& state);
nlohmann::json payload(const State& state);
std::optional<std::string> alwaysValue(const std::vector<std::string>& names);

} // namespace AppFacts
