#pragma once

#include "platform/Clock.h"
#include "records/FirstSession.h"
#include "records/GuardState.h"
#include "records/Mute.h"
#include "records/SessionView.h"
#include "records/SummonGesture.h"
#include "store/Correctable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One snapshot of the program's own state for the status menu and the main
// window: account, tracking and protection, the live session, mutes, the
// upload backlog, preferences, switches, permissions, calendar, kept
// workspace and guided first session. Made fresh for each use, never stored
// or sent. A default-made snapshot is what holders show before the first
// build. Equality compares all 34 fields, lists in order.
struct MacStatus {
    bool signedIn = false;
    std::string email; // empty when signed out
    bool paused = false; // the user paused tracking by hand
    bool axTrusted = true;
    GuardState guardState = GuardState::idle;
    std::optional<std::string> blockLabel; // while a live session is protected
    std::optional<WallTime> blockEndsAt;   // absent whenever blockLabel is
    bool stallOffer = false;
    bool overtime = false;
    std::int64_t driftsToday = 0;
    std::int64_t driftsThisSession = 0; // an open episode included
    std::vector<Mute> mutes;            // still in force
    std::optional<Correctable> correctable;
    std::vector<Correctable> corrected; // taken out of the live commitment's work, to undo
    std::int64_t pending = 0; // activity events waiting for upload
    bool notificationsPreference = true;
    bool notificationsAuthorized = true;
    bool blockingEnabled = true;
    bool trackOnlyInSessions = false;
    bool workspaceOn = true;    // ZelkorWorkspaceLaunch
    bool readWindowText = true; // ZelkorReadWindowText
    bool soundEnabled = true;
    bool hotkeyEnabled = true;
    bool hotkeyAvailable = true;
    SummonGesture summonGesture = SummonGesture::control;
    std::optional<WallTime> clearUntil; // from the calendar
    std::optional<WallTime> busyUntil;  // from the calendar
    bool calendarAuthorized = false;
    SessionView session;
    bool keptWorkspace = false;
    bool guidedFirstSession = false; // ZelkorGuidedFirstSession
    FirstSession::Read firstSession = FirstSession::Read::unknown;
    FirstSession::Guided guided;
    // Why the backend cannot be used now (its URL refused, or no answer),
    // as the window says it; empty while it can.
    std::string serviceProblem;

    bool operator==(const MacStatus&) const = default;
};
