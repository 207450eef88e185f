#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"
#include "records/SessionView.h"
#include "records/ZoneDay.h"
#include "start_closeout/CloseOutRead.h"
#include "start_closeout/SessionReadWire.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FeatureFlags;

// The close-out behind every finished session: it asks how the session
// went, records the outcome through the host's `complete`, then shows the
// recap (the program's read, momentum, the server's observation, the allow
// offer and, in a guided first session, the next one). One model lives as
// long as its window; `begin` starts each close-out afresh.
//
// Main thread. Owned through a shared_ptr: every asynchronous answer (the
// read, the save, the session read, the hint check) holds it weakly and
// carries the generation it was started under; it is dropped once the
// model is gone or the generation moved (a new `begin`, or a close).
class CloseOutModel : public std::enable_shared_from_this<CloseOutModel> {
public:
    enum class Phase { pick, saving, recap };

    static constexpr Seconds kHintCheckDelay{2.0};
    static constexpr const char* kSaveFailed = "That didn’t save. Check your connection and try again.";
    static constexpr const char* kTooShort = "Too short to read anything from.";
    static constexpr const char* kNothingNamed = "Nothing was named to read it against.";
    static constexpr const char* kExpectationMissed = "The work happened somewhere this commitment did not name.";
    static constexpr const char* kTooLittleRead = "Too little of this session could be read either way.";
    static constexpr double kReasonMinActiveMs = 600'000;

    struct NextOneOffer {
        WallTime sameTime;
        std::string sameTimeDay;
        std::string sameTimeTime;
        ZoneDay::Zone calendar = nullptr;
        bool operator==(const NextOneOffer&) const = default;
    };

    struct Guided {
        bool recapHint = false;
        std::function<bool()> claimRecapHint;
        std::optional<NextOneOffer> nextOne;
        std::function<void(std::optional<WallTime>)> chooseNext;
    };

    using Complete = std::function<void(const std::string& code, std::function<void(bool)> done)>;
    using LoadRead = std::function<void(std::function<void(CloseOutRead)> deliver)>;
    using ReadAction = std::function<void(const MomentumInput&, const std::optional<std::string>& recapLine,
        const std::optional<SessionReadWire::Candidate>& offCandidate, const std::optional<SessionReadWire::Candidate>& judgedCandidate,
        std::function<void(SessionReadReply)> reply)>;

    CloseOutModel(MainQueue& queue, const Clock& clock, const FeatureFlags& flags);

    // Fires after every change of a published field.
    Signal<>& changed() { return changed_; }

    // ---- Published
    Phase phase = Phase::pick;
    std::optional<std::string> outcome;
    std::optional<OnContextResult> recap;
    bool recapLoading = false;
    std::optional<SessionRead> read;
    std::optional<std::string> errorLine;
    std::optional<MomentumRead> momentum;
    std::optional<std::string> observation;
    bool observationLoading = false;
    std::optional<std::string> dumpRoom;
    std::optional<AllowOffer> allowOffer;
    bool allowAccepted = false;
    std::optional<std::string> momentumNoneReason;
    std::optional<std::string> cursor;
    bool allowTouched = false;
    std::int64_t presentation = 0;
    std::optional<std::vector<OnContext::TrajectoryState>> trajectory;
    bool recapHintShowing = false;
    std::optional<NextOneOffer> nextOne;
    bool pickingNext = false;
    bool pickTomorrow = true;
    WallTime pickTime;

    // ---- Not published
    std::function<void(const std::string& subject, const std::string& workType, bool allowed)> answerAllow;
    bool recapHintEligible = false;
    std::function<bool()> claimRecapHint;
    bool recapHintClaimed = false;
    std::function<bool()> recapInFront = [] { return false; };
    std::function<void(std::optional<WallTime>)> chooseNext;
    std::string title;
    std::string series;
    std::string elapsed;
    std::optional<std::string> definitionOfDone;
    std::optional<std::string> minimumProgress;
    std::optional<std::int64_t> plannedMinutes;
    std::int64_t elapsedMinutes = 0;
    std::optional<std::string> witness;
    std::optional<std::string> learnedLine;
    std::function<void()> onDone;
    Complete completeAction;
    ReadAction readAction;
    std::int64_t generation = 0;
    std::optional<MomentumInput> momentumInput;

    void begin(const SessionView::Active& active, const std::string& seriesText, const std::optional<std::string>& learned, Complete complete,
        LoadRead loadRead, ReadAction sessionRead);
    void applyGuided(std::optional<Guided> guided);
    void choose(const std::string& code);
    std::optional<WallTime> pickedNext(WallTime now) const;
    void gotItRecapHint();

    bool finishLineReached() const { return outcome == "completed"; }
    std::optional<std::string> oneInsight() const;

    // ---- What the views do
    // While an outcome is saving the close-out cannot be closed, so a
    // failed save is never hidden.
    bool closable() const { return phase != Phase::saving; }
    // The arrow keys over the six outcomes, and Return; false when Return
    // had nothing to record and should pass on.
    void moveCursor(int step);
    bool recordCursor();
    // The allow box: every change is sent.
    void setAllowAccepted(bool accepted);
    void setPickingNext();
    void setPickTomorrow(bool tomorrow);
    void setPickTime(WallTime time);
    // "Close": an untouched offer counts as declined, then `onDone`.
    void close();
    // A next-session exit: the untouched offer, `chooseNext`, `onDone`.
    void finishNext(std::optional<WallTime> date);
    // "Ask me then": a time that has passed by the tap does not finish;
    // the close-out stays and says why. False then.
    bool askMeThen(WallTime now);
    // The close steps of the host: drops every answer still pending.
    void closed() { ++generation; }

private:
    void deliverRead(CloseOutRead read);
    void saved(bool ok);
    void hintCheck();
    void fetchObservation(std::int64_t forGeneration);
    void answerUntouchedOffer();
    void notify() { changed_.notify(); }

    MainQueue& queue_;
    const Clock& clock_;
    const FeatureFlags& flags_;
    Signal<> changed_;
    MonoTime hintStart_{};
    TimerHandle hintCheck_;
};
