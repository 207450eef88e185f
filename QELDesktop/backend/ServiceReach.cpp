/*
 * Tracks whether the last backend call was answered and combines that with the configuration's own
 * problem to give one state. sentence() and toolTip() both derive the user's text from state().
 */
#include "backend/ServiceReach.h"

#include "platform/MainQueue.h"

ServiceReach::ServiceReach(MainQueue& queue, BackendConfig config)
    : queue_(queue)
    , config_(std::move(config))
{
}

void ServiceReach::noteAnswered(bool answered)
{
    // Only a change goes on. A repeated report of the same outcome neither restarts the timer nor
    // fires onChange.
    if (unanswered_ == !answered) return;
    unanswered_ = !answered;
    if (unanswered_) {
        retryTimer_ = queue_.every(kRetryEvery, [this] {
            if (retry) retry();
        });
    } else {
        retryTimer_.cancel();
    }
    if (onChange) onChange();
}

ServiceReach::State ServiceReach::state() const
{
    // A refused URL is reported even while calls also go unanswered.
    if (config_.problem()) return State::refused;
    return unanswered_ ? State::unreachable : State::ok;
}

std::string ServiceReach::sentence() const
{
    switch (state()) {
    case State::ok: return {};
    case State::refused:
        return "Zelkor can\u2019t use its service: the backend URL \u201c" + config_.baseURL + "\u201d is refused: "
            + config_.problem().value_or("it cannot be used") + ".";
    case State::unreachable:
        return "Zelkor can\u2019t reach its service at " + config_.baseURL
            + ". Trying again every 30 seconds.";
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

std::string ServiceReach::toolTip() const
{
    switch (state()) {
    case State::ok: return {};
    case State::refused: return "Zelkor: the backend URL is refused (" + config_.problem().value_or("it cannot be used") + ")";
    case State::unreachable: return "Zelkor: can\u2019t reach the service, trying again";
    }
    return {};
}
