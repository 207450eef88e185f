#pragma once

#include "platform/Clock.h"

#include <optional>
#include <string>

class FeatureFlags;
class SessionController;
class SessionReader;
class ZelkorDidLog;

// Brings every part that mirrors the live session up to date, in a fixed
// order, each time the session reader publishes a change (a read, a
// first-session answer, an optimistic change or its revert, a seeded
// upcoming list) and when a finish marks the first session as run. It
// compares nothing: every step runs on every call and each callee decides
// whether anything changed. It hands on only what it reads from the
// reader's view at the moment of each step, and takes nothing back.
//
// The parts it calls are reached through the narrow interfaces below, named
// after the part that answers; the application delegate implements them
// over its services. Main thread; the delegate installs run() as the
// reader's onUpdate, holding itself weakly.
class SessionChangeHub {
public:
    // The application delegate's own steps.
    class AppDelegate {
    public:
        virtual ~AppDelegate() = default;
        virtual void closeTidyUpHintIfSessionEnded() = 0;
        virtual void noteGuidedIfNew() = 0;
        virtual void refreshStatusIcon() = 0;
        virtual void armDueReminders(bool force) = 0;
        virtual void pickupsSessionChanged() = 0;
    };

    class PanelModel {
    public:
        virtual ~PanelModel() = default;
        virtual void refresh() = 0;
        // Ends the "starting" mark of the commitment whose start was asked for.
        virtual void setStartingCommitmentId(std::optional<std::string> commitmentId) = 0;
    };

    class FlipTimerController {
    public:
        virtual ~FlipTimerController() = default;
        virtual void refresh() = 0;
    };

    class DriftMonitor {
    public:
        virtual ~DriftMonitor() = default;
        // Committed time left in the live session, for the warnings.
        virtual void setCommittedRemainingMs(std::optional<double> milliseconds) = 0;
    };

    class DynamicWorkspaceController {
    public:
        virtual ~DynamicWorkspaceController() = default;
        virtual void attachToSession(const std::string& sessionId, const std::string& commitmentId) = 0;
        virtual void detachIfUnprepared() = 0;
    };

    struct Parts {
        AppDelegate& delegate;
        PanelModel& panelModel;
        FlipTimerController& flipTimer;
        DriftMonitor& driftMonitor;
        DynamicWorkspaceController& workspaceDynamic;
        SessionController& sessionController;
        ZelkorDidLog& zelkorDid;
    };

    SessionChangeHub(const SessionReader& reader, Parts parts, const FeatureFlags& flags, const Clock& clock);

    // One pass over every step.
    void run();

private:
    const SessionReader& reader_;
    Parts parts_;
    const FeatureFlags& flags_;
    const Clock& clock_;
};
