#pragma once

#include "backend/TokenProvider.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "records/SessionView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class SessionController;
class SupabaseClient;
class ZelkorDidLog;

// Three small operations beside the session's controls: telling the user
// once per session that the committed time is used up (the coach card, and
// a notice while the program is in the background), extending the session
// on the server, and the coach's pause with a reason.
//
// Main thread. Owned through a shared_ptr; answers hold it weakly.
class Overtime : public std::enable_shared_from_this<Overtime> {
public:
    static constexpr int kMaxExtension = 120;
    static constexpr std::size_t kReasonLimit = 200;
    static constexpr const char* kNoticeTitle = "Past your plan";

    struct Hooks {
        std::function<std::optional<SessionView::Active>()> live;
        std::function<bool()> uninvitedAsk;
        std::function<bool()> coachPanelOpen;
        std::function<void()> showCoachPanel;
        std::function<void(const std::string& over, const std::string& work)> announceOver;
        std::function<bool()> applicationActive;
        // The notifier is switched on, allowed and usable.
        std::function<bool()> noticesDeliverable;
        std::function<void(const std::string& id, const std::string& title, const std::string& body)> postNotice;
        std::function<void()> refreshReader;
        std::function<void()> refreshDriftSession;
    };

    Overtime(std::shared_ptr<SupabaseClient> supa, std::shared_ptr<SessionController> controller, ZelkorDidLog& did, MainQueue& queue,
        const Clock& clock);

    TokenProvider tokenProvider;
    Hooks hooks;

    void checkOvertime();
    void extendSession(int minutes);
    void pauseWithReason(const std::string& reason);
    // No over-plan card for this session any more.
    void markAsked(const std::string& sessionId) { overAskedSession_ = sessionId; }

    // Whole minutes past the plan, rounded up; 0 within it.
    static int minutesOver(const SessionView::Active& session, WallTime now);
    // The minutes an extension asks for: the overrun first, then the
    // minutes asked, at most 120. None for an ask of no time.
    static std::optional<int> extensionTotal(int minutes, int over);

private:
    std::shared_ptr<SupabaseClient> supa_;
    std::shared_ptr<SessionController> controller_;
    ZelkorDidLog& did_;
    MainQueue& queue_;
    const Clock& clock_;
    std::optional<std::string> overAskedSession_;
};
