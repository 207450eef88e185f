#pragma once

#include "platform/AlertPresenter.h"
#include "platform/Clock.h"
#include "records/SessionView.h"
#include "session/SessionControl.h"
#include "store/ZelkorDid.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class SessionController;
class ZelkorDidLog;

// The program's side of a control chosen in the main window, by the coach,
// on the away card or on the phone: checked against the live session, an
// end confirmed first, handed to the session controller, and the pauses and
// resumes it recorded noted in the session's log. It owns the session's
// three alerts (end confirmation, a failed control, a start blocked by a
// session still open); they show one at a time and answer later, so no
// road waits inside an alert.
//
// Main thread. Owned through a shared_ptr; answers hold it weakly.
class ControlRoad : public std::enable_shared_from_this<ControlRoad> {
public:
    static constexpr const char* kEndAlreadyOpenFailed = "Couldn’t end the open session. Try again in a moment.";

    struct Hooks {
        std::function<std::optional<SessionView::Active>()> live;
        std::function<void()> refreshDriftSession;
        std::function<void()> refreshPanel;
    };

    ControlRoad(std::shared_ptr<SessionController> controller, ZelkorDidLog& did, AlertPresenter& alerts, const Clock& clock);

    Hooks hooks;

    // Only `end` asks for confirmation, and only when `confirm` is set.
    void authorControl(SessionControl control, bool confirm, ZelkorDid::Actor actor);
    void presentControlError(const std::string& message);
    // The answer to a start refused because `sessionId` is still open:
    // end it and `retry`, or `decline`.
    void offerToEndBlockingSession(const std::string& sessionId, std::function<void()> retry, std::function<void()> decline);

    static Alert endConfirmation();
    static Alert controlError(const std::string& message);
    static Alert blockingSession();

private:
    void send(SessionControl control, const SessionView::Active& live, ZelkorDid::Actor actor);
    void present(Alert alert, std::function<void(int button)> answer);
    void presentNext();

    std::shared_ptr<SessionController> controller_;
    ZelkorDidLog& did_;
    AlertPresenter& alerts_;
    const Clock& clock_;
    std::deque<std::pair<Alert, std::function<void(int)>>> waiting_;
    bool showing_ = false;
};
