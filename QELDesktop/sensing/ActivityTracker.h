#pragma once

#include "judgement/NotADestination.h"
#include "platform/AccessibilityTrust.h"
#include "platform/MainQueue.h"
#include "platform/PowerEvents.h"
#include "platform/RunningApps.h"
#include "platform/WeakGuard.h"
#include "sensing/BrowserRoute.h"
#include "sensing/FocusContextReading.h"
#include "sensing/InputClocks.h"
#include "sensing/QueuedActivity.h"
#include "sensing/TypingCadence.h"
#include "store/SessionStore.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class SerialQueue;

// Turns the frontmost application into segments: one stretch of time in one
// application (in a browser, on one web host) with its idle time, typing
// time, characters added and most-seen document. A finished segment of 20 s
// or more becomes an activity row handed to `didFinalize`, with the account
// that was signed in when the segment began. The open segment is
// checkpointed to the store (written on `files`) as it reaches 20 s and then
// every kCheckpointEvery, so a crash loses at most that much of a segment
// long enough to count; the checkpoint is recovered at the first start
// after a crash. Main thread; its timers and observers exist only while it
// runs, and stop() or destruction cancels them.
class ActivityTracker {
public:
    // The open segment.
    struct Segment {
        std::optional<std::string> bundle;
        std::optional<std::string> name;
        std::int32_t pid = 0;
        WallTime start;
        std::optional<std::string> userId; // the account the segment is sensed for
    };

    // How the open segment's application came to the front.
    struct Standing {
        std::optional<NotADestination::Kind> kind;
        WallTime since;
        bool operator==(const Standing&) const = default;
    };

    enum class HostTransition { keep, adopt, split };

    static constexpr Seconds kMinSegment{20.0};
    static constexpr Seconds kIdleThreshold{300.0};
    static constexpr Seconds kIdleFloor{60.0};
    static constexpr Seconds kIdleTick{20.0};
    static constexpr Seconds kFocusTick{4.0};
    static constexpr Seconds kCheckpointEvery{5.0};
    // Idle ticks between the floor and the threshold that an idle close
    // takes back (the moved end no longer covers them).
    static constexpr Seconds kIdleRunup{240.0};
    // How long nothing must stay in front before the segment closes: during
    // a window switch nothing is in front for a moment.
    static constexpr Seconds kNothingInFrontSettle{1.0};

    struct Services {
        const Clock& clock;
        MainQueue& queue;
        RunningApps& apps;
        PowerEvents& power;
        const InputClocks& input;
        const AccessibilityTrust& trust;
        ActiveTabReader& tabs;
        SessionStore& store;
        // Where the checkpoint is written, off the main thread.
        SerialQueue& files;
    };

    ActivityTracker(Services services, std::string deviceId, std::string ownBundleId);
    ~ActivityTracker();
    ActivityTracker(const ActivityTracker&) = delete;
    ActivityTracker& operator=(const ActivityTracker&) = delete;

    // Hooks the delegate sets once at launch.
    std::function<void(const QueuedActivity&)> didFinalize;
    std::function<std::optional<std::string>()> liveSessionId;
    std::function<std::optional<std::string>()> userId;
    // What has focus in a process (its document and focused field).
    std::function<std::optional<FocusContextReading>(std::int32_t pid, const std::optional<std::string>& bundle)> focusContext;

    void start();
    void stop();
    bool running() const { return running_; }

    const std::optional<Segment>& current() const { return current_; }
    const std::optional<std::pair<std::string, std::string>>& lastExternalApp() const { return lastExternalApp_; }
    const TypingCadence& cadence() const { return cadence_; }

    std::optional<Standing> currentStanding(WallTime now) const;
    std::optional<BrowserTab::Tab> currentBrowserTab();
    void noteBrowserHost(const std::optional<std::string>& host, const std::string& bundle);
    std::optional<std::string> windowTitle(std::int32_t pid) const;
    // Live focus facts for the coach: "app", "site", "pageTitle", "doc",
    // "minutes", "typingMs", "charsAdded".
    std::optional<nlohmann::json> liveFocus();

    // The ticks, exposed for the delegate's checks as they are in the timers.
    void checkIdle();
    void sampleFocus();

    static std::int64_t finalIdleMs(double accumulated, double correction, double duration);
    static std::int64_t finalTypingMs(double measured, double duration);
    static HostTransition hostTransition(const std::optional<std::string>& recorded, const std::optional<std::string>& observed);

private:
    void activeAppChanged(const std::optional<AppInstance>& app);
    void nothingInFrontSettled();
    // The end of the open segment: when nothing came to the front, if
    // nothing has been in front since.
    WallTime segmentEnd() const { return nothingSince_.value_or(now()); }
    void willSleep();
    void didWake();
    void recoverInFlight();
    void recovered(const SessionStore::InFlight& record);
    void beginSegment(const std::optional<AppInstance>& app, std::optional<double> quietBefore);
    void resetSegmentState();
    // The first checkpoint as the open segment reaches kMinSegment, then
    // one every kCheckpointEvery until it closes.
    void scheduleCheckpoints();
    void checkpoint();
    void finalizeCurrent(WallTime end, double idleRunupCorrection);
    std::optional<std::string> uploadTitle(const std::optional<std::string>& bundle, std::int32_t pid);
    std::optional<BrowserTab::Tab> routedTab(const std::string& bundle);
    std::optional<std::string> topDocument() const;
    WallTime now() const { return s_.clock.now(); }

    Services s_;
    const std::string deviceId_;
    const std::string ownBundleId_;
    bool running_ = false;
    // Only the first start recovers: after it the checkpoint file holds this
    // tracker's own checkpoints, whose clearing may still be on its way.
    bool recovered_ = false;
    std::optional<Segment> current_;
    bool wentIdle_ = false;
    double segIdle_ = 0;
    TypingCadence cadence_;
    std::map<std::string, double> segDocs_;
    std::vector<std::string> segDocOrder_;
    std::optional<std::string> segHost_;
    std::optional<NotADestination::Activation> activation_;
    std::optional<std::pair<std::string, std::string>> lastExternalApp_;
    Subscription activated_, sleeping_, waking_;
    std::optional<WallTime> nothingSince_;
    // The open segment's title as its checkpoints carry it, and when it was
    // read: reading it asks the application (and a browser for its tab), so
    // it is read again only every kMinSegment.
    std::optional<std::string> checkpointTitle_;
    std::optional<WallTime> checkpointTitleAt_;
    // A checkpoint may be on disk: one was queued since the last clear, or
    // the tracker has not cleared since it started. Most changes of the
    // foreground come before the first checkpoint and have none to clear.
    bool checkpointed_ = true;
    TimerHandle idleTimer_;    // members: destroying the tracker cancels them,
    TimerHandle focusTimer_;   // so their work may capture `this`
    TimerHandle nothingTimer_;
    TimerHandle checkpointTimer_;
    LifetimeToken lifetime_; // last: the checkpoint read comes back through it
};
