/*
 * Holds the state of one close-out and moves it from pick through saving to recap. `begin` resets
 * every field, fills in the session's texts and asks for the program's read. A successful save
 * through `choose` opens the recap, starts the hint timer when eligible and posts the session
 * read. Every change to a published field ends in `notify`, and `close` and `finishNext` decline
 * an untouched allow offer before calling `onDone`.
 */
#include "start_closeout/CloseOutModel.h"

#include "platform/HookCall.h"
#include "session/SessionUI.h"
#include "start_closeout/CloseOutOutcomes.h"
#include "start_closeout/CloseOutPickNav.h"
#include "store/FeatureFlags.h"

#include <cmath>

using HookCall::call;

namespace {

// Strips spaces, tabs and line breaks from both ends; an absent or all-blank text gives none, so
// blank fields never show.
std::optional<std::string> closeOutTrimmed(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    const auto first = text->find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    const auto last = text->find_last_not_of(" \t\r\n");
    return text->substr(first, last - first + 1);
}

} // namespace

CloseOutModel::CloseOutModel(MainQueue& queue, const Clock& clock, const FeatureFlags& flags)
    : pickTime(clock.now()), queue_(queue), clock_(clock), flags_(flags)
{
}

// Every published field is reset first, so nothing of the previous close-out carries over.
void CloseOutModel::begin(const SessionView::Active& active, const std::string& seriesText, const std::optional<std::string>& learned,
    Complete complete, LoadRead loadRead, ReadAction sessionRead)
{
    learnedLine = learned;
    ++generation;
    phase = Phase::pick;
    outcome.reset();
    recap.reset();
    read.reset();
    errorLine.reset();
    momentum.reset();
    observation.reset();
    dumpRoom.reset();
    allowOffer.reset();
    allowAccepted = false;
    observationLoading = false;
    momentumNoneReason.reset();
    momentumInput.reset();
    cursor.reset();
    allowTouched = false;
    recapHintShowing = false;
    pickingNext = false;
    hintCheck_ = {};
    applyGuided(std::nullopt);
    ++presentation;
    readAction = std::move(sessionRead);

    const WallTime now = clock_.now();
    title = active.outcome;
    series = seriesText;
    elapsed = SessionUI::elapsed(active, now);
    definitionOfDone = closeOutTrimmed(active.definitionOfDone);
    minimumProgress = closeOutTrimmed(active.minimumProgress);
    plannedMinutes = active.plannedMinutes;
    // Whole minutes, truncated: 119,999 ms of active time gives 1.
    elapsedMinutes = static_cast<std::int64_t>(SessionUI::activeElapsedMs(active, now) / 60'000);
    // The witness is kept only while the flag is on; otherwise it is none even when the session
    // named one.
    witness = flags_.witness() ? closeOutTrimmed(active.witness) : std::nullopt;
    completeAction = std::move(complete);
    recapLoading = true;
    notify();

    if (!loadRead) return; // stays loading: there is nothing to read from
    loadRead([weak = weak_from_this(), forGeneration = generation](CloseOutRead r) {
        auto self = weak.lock();
        if (!self || self->generation != forGeneration) return;
        self->deliverRead(std::move(r));
    });
}

// Stores the program's read and points an unmoved cursor at its suggested outcome, then picks the
// reason shown when momentum is missing.
void CloseOutModel::deliverRead(CloseOutRead r)
{
    recap = std::move(r.recap);
    trajectory = std::move(r.trajectory);
    read = std::move(r.read);
    // A cursor the user already moved stays where it is.
    if (!cursor && read) cursor = read->outcome;
    momentum = std::move(r.momentum);
    momentumInput = std::move(r.momentumInput);
    // Precedence: under 600,000 ms active says too short; then a missed expectation, then too
    // little read; otherwise the nothing-named line only without an on-context percentage.
    if (!momentum && momentumInput) {
        const auto nothingNamed = [&]() -> std::optional<std::string> {
            if (!momentumInput->onContextPct) return std::string(kNothingNamed);
            return std::nullopt;
        };
        if (momentumInput->activeMs < kReasonMinActiveMs) momentumNoneReason = kTooShort;
        else if (!recap) momentumNoneReason = nothingNamed();
        else if (recap->expectationMissed) momentumNoneReason = kExpectationMissed;
        else if (recap->neutralLeftTooLittle) momentumNoneReason = kTooLittleRead;
        else momentumNoneReason = nothingNamed();
    }
    recapLoading = false;
    notify();
}

// Installs or clears the guided parts; the pick always returns to tomorrow, at the offer's same
// time or, with no offer, now.
void CloseOutModel::applyGuided(std::optional<Guided> guided)
{
    recapHintEligible = guided && guided->recapHint;
    claimRecapHint = guided ? guided->claimRecapHint : nullptr;
    recapHintClaimed = false;
    nextOne = guided ? guided->nextOne : std::nullopt;
    chooseNext = guided ? guided->chooseNext : nullptr;
    pickTomorrow = true;
    pickTime = nextOne ? nextOne->sameTime : clock_.now();
    notify();
}

void CloseOutModel::choose(const std::string& code)
{
    if (phase != Phase::pick) return; // a second choice while saving, or in the recap
    outcome = code;
    errorLine.reset();
    phase = Phase::saving;
    notify();
    auto done = [weak = weak_from_this(), forGeneration = generation](bool ok) {
        auto self = weak.lock();
        if (!self || self->generation != forGeneration) return;
        self->saved(ok);
    };
    // With no host action the save counts as failed at once, so the close-out goes back to pick
    // with the error line.
    if (!completeAction) return done(false);
    completeAction(code, std::move(done));
}

void CloseOutModel::saved(bool ok)
{
    // A failed save returns to pick with the error line; `outcome` keeps the failed choice until
    // the next `choose`.
    if (!ok) {
        phase = Phase::pick;
        errorLine = kSaveFailed;
        notify();
        return;
    }
    // Only an eligible guided session shows the hint; the timer checks after the delay whether it
    // stayed on screen long enough to claim.
    if (recapHintEligible) {
        recapHintShowing = true;
        hintStart_ = clock_.uptime();
        // The timer is this model's member: destroying the model cancels it.
        hintCheck_ = queue_.after(kHintCheckDelay, [this, forGeneration = generation] {
            if (generation == forGeneration) hintCheck();
        });
    }
    phase = Phase::recap;
    notify();
    fetchObservation(generation);
}

// Claims the hint only while it shows, the phase is recap and the recap window is in front; any
// failed condition leaves it unclaimed by this call.
void CloseOutModel::hintCheck()
{
    if (!recapHintShowing || phase != Phase::recap || !(recapInFront && recapInFront())) return;
    if (clock_.uptime() - hintStart_ < kHintCheckDelay) return;
    if (!recapHintEligible || recapHintClaimed) return;
    recapHintClaimed = true;
    call(claimRecapHint);
}

void CloseOutModel::gotItRecapHint()
{
    if (recapHintEligible && !recapHintClaimed) {
        recapHintClaimed = true;
        call(claimRecapHint);
    }
    recapHintShowing = false;
    notify();
}

void CloseOutModel::fetchObservation(std::int64_t forGeneration)
{
    // An outcome recorded before the read arrived posts no session read.
    if (!momentumInput || !readAction) return;
    // The loading flag is raised only when a momentum score exists; with none it stays false while
    // the reply is awaited.
    observationLoading = momentum.has_value();
    notify();
    std::optional<std::string> recapLine = recap ? OnContext::recapLine(*recap) : std::nullopt;
    std::optional<SessionReadWire::Candidate> off;
    if (recap && recap->missedSubject) off = SessionReadWire::Candidate{*recap->missedSubject, std::llround(recap->missedMs / 60'000)};
    std::optional<SessionReadWire::Candidate> judged = recap ? OnContext::judgedCandidate(*recap) : std::nullopt;
    readAction(*momentumInput, recapLine, off, judged, [weak = weak_from_this(), forGeneration](SessionReadReply r) {
        auto self = weak.lock();
        if (!self || self->generation != forGeneration) return;
        self->observationLoading = false;
        self->observation = r.observation && !r.observation->empty() ? r.observation : std::nullopt;
        self->dumpRoom = r.dumpRoom && !r.dumpRoom->empty() ? r.dumpRoom : std::nullopt;
        self->allowOffer = std::move(r.allowOffer);
        self->notify();
    });
}

// Combines the picked day with `pickTime`'s clock time, both in the offer's zone. E.g. at 16:00
// with today picked and `pickTime` 15:00, the result 15:00 today is not after now, so none.
std::optional<WallTime> CloseOutModel::pickedNext(WallTime now) const
{
    if (!nextOne || !nextOne->calendar) return std::nullopt;
    const auto zone = nextOne->calendar;
    const WallTime day = ZoneDay::startOfDayAfter(now, pickTomorrow ? 1 : 0, zone);
    const WallTime picked = ZoneDay::at(day, ZoneDay::minutesOf(pickTime, zone), zone);
    if (picked <= now) return std::nullopt;
    return picked;
}

// The learned line comes first; the server's observation is offered only when there is no momentum
// score; empty texts count as none.
std::optional<std::string> CloseOutModel::oneInsight() const
{
    if (learnedLine && !learnedLine->empty()) return learnedLine;
    if (!momentum && observation && !observation->empty()) return observation;
    return std::nullopt;
}

void CloseOutModel::moveCursor(int step)
{
    // Only in pick; from no cursor a negative step lands on the last outcome, any other on the
    // first.
    if (phase != Phase::pick) return;
    cursor = CloseOutPickNav::move(cursor, step, CloseOutOutcomes::pickKeys());
    notify();
}

bool CloseOutModel::recordCursor()
{
    // True whenever a cursor exists, even if `choose` then ignores it outside pick.
    if (!cursor) return false;
    choose(*cursor);
    return true;
}

void CloseOutModel::setAllowAccepted(bool accepted)
{
    // Touched from now on, so closing no longer declines the offer; the change is sent only when
    // there is an offer and a handler.
    allowTouched = true;
    allowAccepted = accepted;
    notify();
    if (allowOffer && answerAllow) answerAllow(allowOffer->subject, allowOffer->workType, accepted);
}

void CloseOutModel::setPickingNext()
{
    pickingNext = true;
    notify();
}

void CloseOutModel::setPickTomorrow(bool tomorrow)
{
    pickTomorrow = tomorrow;
    notify();
}

void CloseOutModel::setPickTime(WallTime time)
{
    pickTime = time;
    notify();
}

void CloseOutModel::answerUntouchedOffer()
{
    if (allowOffer && !allowTouched && answerAllow) answerAllow(allowOffer->subject, allowOffer->workType, false);
}

void CloseOutModel::close()
{
    answerUntouchedOffer();
    // Taken first: `onDone` closes the close-out, whose close steps may
    // begin the next one.
    auto done = onDone;
    call(done);
}

void CloseOutModel::finishNext(std::optional<WallTime> date)
{
    answerUntouchedOffer();
    auto choose = chooseNext;
    call(choose, date);
    auto done = onDone;
    call(done);
}

bool CloseOutModel::askMeThen(WallTime now)
{
    const auto picked = pickedNext(now);
    if (!picked) {
        notify(); // the warning under the pickers shows at once
        return false;
    }
    finishNext(picked);
    return true;
}
