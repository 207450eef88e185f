#pragma once

#include "kit/Palette.h"

#include <array>
#include <optional>
#include <string>

class PermissionsModel;

// One permission as its row shows it.
struct PermissionRowModel {
    enum class Tap { none, accessibility, browser, notifications };

    std::string icon;
    std::string title;
    std::string blurb;
    bool on = false;
    bool stuck = false;
    // Replaces "On" / "Turn on" and makes the row inert.
    std::optional<std::string> stateLabel;
    std::optional<std::string> note;
    std::string settingsPane;
    Tap tap = Tap::none;

    bool operator==(const PermissionRowModel&) const = default;
};

// What the Permissions window shows for its model: the three rows in order
// (apps, browser, notifications) and whether the footer reads "All set".
struct PermissionsContent {
    std::array<PermissionRowModel, 3> rows;
    bool allSet = false;
};

// How a row reads: its state word and that word's colour, the tile's
// symbol, the border, whether a click turns it on, the accessible name and
// whether the stuck line shows.
struct PermissionRowState {
    std::string word;
    Palette::Color wordColor = Palette::Color::accentInk;
    std::string symbol;
    Palette::Color border = Palette::Color::line;
    bool actionable = false;
    std::string accessibleName;
    bool stuckLine = false;
};

namespace PermissionRows {
PermissionsContent rows(const PermissionsModel& model);
PermissionRowState rowState(const PermissionRowModel& row);
} // namespace PermissionRows
