#pragma once

#include "platform/Signal.h"
#include "records/RecoveryProposal.h"
#include "records/SessionView.h"
#include "records/StuckReason.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the stuck flow asks of its owner: one recovery move from the coach
// (or the reason's own when the coach gives none), completed exactly once;
// and taking it. The panel's action table carries them (`PanelActions`).
struct StuckMoves {
    using ErrorCompletion = std::function<void(std::optional<std::string> error)>;

    std::function<void(StuckReason reason, const std::optional<std::string>& note, std::optional<RecoveryStreamSink> sink,
        std::function<void(RecoveryProposal)> completion)>
        stuckMove;
    std::function<void(std::optional<StuckReason> reason, const std::optional<std::string>& suggestion, bool thenPause, ErrorCompletion completion)>
        takeMove;
};

// The stuck control of a live session: a reason and a note, one recovery
// move asked of the coach (streamed, then final), and taking it. The panel
// model owns one; the live-session plate and the coach's running-session
// card show the same one. It does no networking: it calls the table's
// `stuckMove` and `takeMove`. Answers to an older ask, or to an ask made
// before the session changed, are dropped. Main thread.
class StuckFlow : public std::enable_shared_from_this<StuckFlow> {
public:
    struct State {
        std::optional<std::string> sessionId;
        std::optional<StuckReason> reason;
        std::string note;
        std::optional<RecoveryProposal> move;
        bool thinking = false;
        bool streaming = false;
        bool taking = false;
        std::optional<std::string> error;

        bool operator==(const State&) const = default;
    };

    const State& state() const { return state_; }
    void setNote(std::string note);

    void sessionChanged();
    bool isMine(const SessionView::Active& active) const { return state_.sessionId && *state_.sessionId == active.sessionId; }
    bool canAsk() const { return !state_.thinking && !state_.streaming && !state_.taking; }
    bool hasSomethingToAsk(const SessionView::Active& active) const;
    std::string askTitle() const;
    std::string actionTitle(const SessionView::Active& active) const;

    void pick(StuckReason reason, const SessionView::Active& active);
    void ask(std::optional<StuckReason> reason, const SessionView::Active& active, const StuckMoves& actions);
    void take(const SessionView::Active& active, const StuckMoves& actions);

    // Fires after the state changed.
    [[nodiscard]] Subscription onChange(std::function<void()> handler) { return changed_.subscribe(std::move(handler)); }

private:
    void changed() { changed_.notify(); }

    State state_;
    std::uint64_t askSeq_ = 0;
    Signal<> changed_;
};
