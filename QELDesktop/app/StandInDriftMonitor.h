#pragma once

#include "drift/GuardState.h"
#include "judgement/AlwaysAllowListener.h"
#include "session/Mute.h"
#include "session/SessionChangeHub.h"
#include "store/Correctable.h"
#include "store/SessionView.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SessionReader;

// Stands in for the drift monitor until it is built: it catches no drift
// and holds no block, mute or offer, but it knows the live session as the
// session reader shows it (live while in a protected state) and calls
// onIntentChange when that session comes, goes or changes. Main thread.
class StandInDriftMonitor final : public SessionChangeHub::DriftMonitor, public AlwaysAllowListener {
public:
    explicit StandInDriftMonitor(SessionReader& reader) : reader_(reader) {}

    bool enforcementEnabled = true;
    std::function<void()> onIntentChange;
    std::function<void()> onStateChange;

    void start() { running_ = true; }
    void stop() { running_ = false; }
    bool running() const { return running_; }
    void refreshAlways() {}
    // The real monitor keeps its list and offers in step with these.
    void noteAlwaysAnswered(const std::string&, bool, bool) override {}
    void noteAlwaysRemoved(const std::string&) override {}
    // The real monitor reads the live session itself; this one asks the
    // reader, so a channel that joins late still finds a session it missed.
    void refreshSession();

    std::optional<SessionView::Active> liveSession() const;
    std::optional<std::string> liveSessionId() const;

    // The hub calls this on every change of the reader's view.
    void setCommittedRemainingMs(std::optional<double>) override { noticeSession(); }

    GuardState guardState() const { return GuardState::idle; }
    std::optional<std::string> activeBlockLabel() const { return std::nullopt; }
    std::optional<WallTime> sessionEndsAt() const { return std::nullopt; }
    bool stallOffer() const { return false; }
    bool overtime() const { return false; }
    std::int64_t episodesThisSession() const { return 0; }
    bool openDrift() const { return false; }
    std::vector<Mute> mutes(WallTime) const { return {}; }
    std::optional<Correctable> correctable() const { return std::nullopt; }

private:
    void noticeSession();

    SessionReader& reader_;
    bool running_ = false;
    std::optional<std::string> lastSessionId_;
};
