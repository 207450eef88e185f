#pragma once

#include "backend/SupabaseClient.h"

#include <optional>
#include <string>

// The Today pane's own state: it lives as long as the pane and starts from
// these values each time the pane is made.
struct TodayPaneState {
    std::optional<std::string> opened;                    // the commitment shown in the detail view
    std::optional<SupabaseClient::CommitmentRow> editing; // the row open in the editor
    bool editSaving = false;
    std::optional<std::string> editError;
    bool composerFocused = false;
    bool composerOpenedDuringSession = false;
    double dayEssential = 0; // last measured height of the day region
    bool caretPlacedForGlow = false;
    bool pickingTime = false;
    bool pickTimeBusy = false;
    std::optional<std::string> pickTimeError;
    bool calendarAsking = false;
    bool calendarDenied = false;

    bool operator==(const TodayPaneState&) const = default;
};
