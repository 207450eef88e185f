#include "app/AppDelegate.h"

#include "account/GatedCalls.h"
#include "app/StandInAssistantPanel.h"
#include "coach/AssistantModel.h"
#include "commitments/CoachWrite.h"
#include "platform/Utf8Text.h"
#include "session/FinishRoad.h"
#include "session/SessionClock.h"
#include "session/SessionReader.h"
#include "session/MoveActions.h"
#include "store/SessionStore.h"
#include "store/ZelkorDidLog.h"

// The drift monitor's side of the program: the hooks that reach the coach's
// card, the status, the flip clock and the day's count, and the slots
// through which the coach and the main window answer a drift. Every
// closure holds the delegate weakly and answers its neutral value once it
// is gone.

void AppDelegate::wireDrift()
{
    auto& m = *driftMonitor_;
    m.onDriftCaught = weakly([](AppDelegate& self) { self.noteDriftCaught(); });
    m.onBackOnTask = weakly([](AppDelegate& self) { self.flipTimer_.noteBackOnTask(); });
    m.flipTimerShowing = weakly([](AppDelegate& self) { return self.flipTimer_.isVisible(); });
    m.sessionRemainingMs = weakly([](AppDelegate& self) -> std::optional<double> {
        const auto& live = self.sessionWiring_.sessionReader->view().active;
        return live ? SessionClock::remainingMs(*live, self.seams_.clock.now()) : std::nullopt;
    });
    m.onDid = weakly([](AppDelegate& self, ZelkorDid::Kind kind, const std::string& detail) { self.sessionWiring_.zelkorDid->note(kind, detail); });
    m.showDrift = weakly([](AppDelegate& self, const DriftOffer& offer, const std::string& label, const std::string& carrying) {
        if (!self.coachPanel_ || !self.coachPanel_->announceDrift(offer, label, carrying)) return false;
        self.onboarding_.offerFirstCatchHint();
        return true;
    });
    m.showingDrift = weakly([](AppDelegate& self) { return self.coachPanel_ && self.coachPanel_->isOpen() && self.assistant_->drift().has_value(); });
    m.driftText = weakly([](AppDelegate& self) {
        if (!self.coachPanel_ || !self.assistant_->drift()) return std::string();
        return Utf8Text::trimmed(self.assistant_->state().input);
    });
    m.hideDrift = weakly([](AppDelegate& self) {
        if (!self.coachPanel_ || !self.coachPanel_->isOpen() || !self.assistant_->drift()) return;
        // A card that is already on its way out, or waiting on a beat, stays.
        const auto clock = self.assistant_->pendingClock();
        if (self.assistant_->dismissScheduled() || (clock && clock->second != AssistantModel::ClockKind::rest)) return;
        self.assistant_->dismiss();
    });
    // A session whose close-out is shown ends without the "block-done" notice.
    sessionWiring_.finishRoad->hooks.setRecapShownFor = weakly([](AppDelegate& self, const std::string& id) { self.driftMonitor_->setRecapShownFor(id); });
    m.summonedCardInUse = weakly([](AppDelegate& self) {
        return self.coachPanel_ && self.coachPanel_->isOpen() && !self.assistant_->drift() && !self.assistant_->mayRest();
    });
}

void AppDelegate::fillDriftActions()
{
    auto& a = assistantActions_;
    a.driftChoice = weakly([](AppDelegate& self, DriftChoice::Kind kind) { self.driftMonitor_->answerDrift(kind); });
    // The talk's start and each word on the card share one closure.
    const auto talk = [this](void (DriftMonitor::*operation)()) {
        return weakly([operation](AppDelegate& self) { ((*self.driftMonitor_).*operation)(); });
    };
    a.driftTalkBegan = talk(&DriftMonitor::beginDriftHold);
    a.driftActivity = talk(&DriftMonitor::noteDriftActivity);
    a.driftReason = weakly([](AppDelegate& self, const std::string& reason) { self.driftMonitor_->setDriftReason(reason); });
    a.driftAllow = weakly([](AppDelegate& self, const std::string& reason) { self.driftMonitor_->allowDriftSubject(reason); });
    a.driftRestrict = weakly([](AppDelegate& self, const std::string&) {
        if (auto subject = self.driftMonitor_->rejectable()) self.driftMonitor_->correct(*subject);
    });
    a.alwaysOffer = weakly([](AppDelegate& self, DriftChoice::Kind kind) { return self.driftMonitor_->alwaysOffer(kind); });
    a.coachWrite = placesChanged(std::move(a.coachWrite));

    auto& p = panelModel_.actions;
    p.answerStall = weakly([](AppDelegate& self, bool yes) { self.driftMonitor_->answerStall(yes); });
    p.correctForeground = weakly([](AppDelegate& self, const Correctable& subject) { self.driftMonitor_->correct(subject); });
    p.undoCorrection = weakly([](AppDelegate& self, const Correctable& subject) { self.driftMonitor_->undoCorrection(subject.subject); });
    p.revokeMute = weakly([](AppDelegate& self, const std::string& subject, const std::optional<std::string>& pageKey) {
        self.driftMonitor_->revokeMute(subject, pageKey);
    });
    p.stuckMove = [weak = weak_from_this()](StuckReason reason, const std::optional<std::string>& note, std::optional<RecoveryStreamSink> sink,
                      std::function<void(RecoveryProposal)> completion) {
        auto self = weak.lock();
        if (!self) return completion(RecoveryProposal::fallback(reason));
        self->sessionWiring_.moveActions->stuckMove(reason, note, std::move(sink), std::move(completion));
    };
    p.takeMove = [weak = weak_from_this()](std::optional<StuckReason> reason, const std::optional<std::string>& suggestion, bool thenPause,
                     PanelActions::ErrorCompletion completion) {
        auto self = weak.lock();
        if (!self) return completion(std::string("Couldn\u2019t reach Zelkor. Check your connection and try again."));
        self->sessionWiring_.moveActions->takeMove(reason, suggestion, thenPause, std::move(completion));
    };
}

// A coach write that changes where a commitment's work happens (its places,
// or an undo that touches them) asks the server to recompute the session's
// context and reads the live session again; the write's result reaches its
// caller unchanged, without waiting for either.
AppDelegate::CoachWriteSlot AppDelegate::placesChanged(CoachWriteSlot write)
{
    return [weak = weak_from_this(), write = std::move(write)](const std::string& commitmentId, const CoachWrite& change,
               std::function<void(CoachWriteResult)> completion) {
        bool places = std::holds_alternative<CoachWrite::Place>(change.change);
        if (const auto* restore = std::get_if<CoachWrite::Restore>(&change.change)) {
            for (const auto& key : restore->patch.keys()) places = places || key == "expectedApps" || key == "expectedWebsites";
        }
        if (!places) return write(commitmentId, change, std::move(completion));
        write(commitmentId, change, [weak, completion = std::move(completion)](CoachWriteResult result) {
            auto self = weak.lock();
            if (self && result.ok) {
                self->backendWiring_.calls->callBrainJSON("refresh_context", nlohmann::json::object(), [](std::optional<nlohmann::json>) {});
                self->driftMonitor_->refreshSession();
            }
            completion(std::move(result));
        });
    };
}

// Counts the day's catches; the count rolls over at the first catch of a
// new day and is kept whole in driftstats.json after every catch.
void AppDelegate::noteDriftCaught()
{
    const std::string day = todayKey();
    if (day != driftsDayKey_) {
        driftsDayKey_ = day;
        driftsToday_ = 0;
    }
    ++driftsToday_;
    backendWiring_.store->writeDriftStats(driftsDayKey_, driftsToday_);
}
