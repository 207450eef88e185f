// One coach turn: from the composer's words to the reply on the card, and
// the composer with its live and recorded dictation.
#include "coach/AssistantModel.h"

#include "coach/CoachLines.h"
#include "coach/CoachPlan.h"
#include "coach_panel/SpeechVocab.h"
#include "kit/Copy.h"
#include "platform/Utf8Text.h"
#include "records/AssistantAsk.h"
#include "shaping/ShapeConversationModel.h"

#include <memory>

namespace {

// Runs one coach turn. `dispatchTurn` writes the card's last line, any dropped titles and the
// user's words into the transcript. It then moves to thinking and streams partial say, reasoning
// and ask into the card. The final reply goes once to `replied`, which routes it: a failure line,
// a dump edit or dump, a confirm-first batch, acts run now, acts run one by one with their results
// reported, new proposals, or a plain reply. On the composer side, `toggleMic` picks live speech
// when available and recorded dictation otherwise. `send`, `stopAndSend` and `afterDictation`
// finish listening and dispatch. `typedBefore_` holds the composer text from when the mic opened,
// so heard words are appended to it.
constexpr Seconds kElapsedTick{1.0};
// Shown instead of the usual failure line while a drift is being talked through.
constexpr const char* kDriftDidNotGetThrough = "That didn\u2019t get through. Try again, or answer below.";
constexpr const char* kDumped = "That is a lot at once. It is in your brain dump, ready to narrow.";
constexpr const char* kListeningHint = "Listening. Pauses are fine. Tap stop when you\u2019re done.";
constexpr const char* kCouldNotCatch = "Couldn\u2019t catch that. Try again, or type it.";
// Shown when the live recognizer reports its ceiling through `onCeiling`.
constexpr const char* kMicClosed = "The mic closed after 2 minutes. What you said is still here.";
// Cap on how many commitment-title strings are passed to the recognizer as vocabulary.
constexpr std::size_t kSpeechVocabMax = 100;

// Joins with one space and never leaves a stray one. For example, "Sure." and "Which one?" give
// "Sure. Which one?", and "" and "Hi" give "Hi".
std::string joined(const std::string& a, const std::string& b)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + " " + b;
}

// Writes report their real outcome when they finish, a start from its
// outcome; the rest of a one-by-one reply is reported when it is handed on.
bool reportsOwnOutcome(const AssistantIntent& intent)
{
    using I = AssistantIntent;
    // Intents listed here are left out of the success report that `replied` sends right after
    // running a one-by-one reply.
    return intent.as<I::StartSession>() || intent.as<I::AllowAlways>() || intent.as<I::SetLength>() || intent.as<I::SetWhere>()
        || intent.as<I::AddCommitment>() || intent.as<I::SetAside>() || intent.as<I::PutBack>() || intent.as<I::MarkDone>()
        || intent.as<I::Reopen>() || intent.as<I::CreateWorkspace>() || intent.as<I::RenameWorkspace>() || intent.as<I::ForgetWorkspace>();
}

nlohmann::json superseded(const std::string& type)
{
    // A step payload for this type that is not marked done and carries the note "superseded".
    return CoachStepResult{type, false, "superseded", {}, {}}.payload();
}

} // namespace

void AssistantModel::appendTurn(std::string role, std::string text)
{
    // The account in effect is recorded alongside the transcript on every append.
    turns_.push_back({{"role", std::move(role)}, {"text", std::move(text)}});
    turnsAccount_ = actions_.accountId();
}

// ---------------------------------------------------------------- dispatch

void AssistantModel::dispatchTurn()
{
    // Empty or whitespace-only input sends nothing.
    const auto text = Utf8Text::trimmed(state_.input);
    if (text.empty()) return;
    if (state_.phase == Phase::thinking) return; // one turn at a time; the words stay
    // While talking through a drift, the words are also passed on as the drift reason.
    if (state_.drift && state_.drift->talking) {
        actions_.driftReason(text);
        actions_.driftActivity();
    }

    // The coach's last line goes in before the user's answer, so the model sees what is being
    // answered.
    const auto coachLine = joined(coachSay_, coachAsk_.value_or(""));
    if (!state_.proposals.empty()) {
        appendTurn("coach", ShapeConversationModel::summary(state_.proposals));
        // The line shown with the proposals is not appended a second time after their summary.
        if (!coachLine.empty() && coachLine != proposalSay_) appendTurn("coach", coachLine);
        // Kept so `showProposals` can settle the new cards against these and mark which fields
        // changed.
        priorProposals_ = state_.proposals;
        if (state_.changesUsed <= 1) ++state_.changesUsed;
        state_.changed.clear();
    } else {
        priorProposals_.reset();
        if (!coachLine.empty()) appendTurn("coach", coachLine);
    }
    // For example, dropped "A" and "B" become the user turn "Leave out: A; B."
    if (!dropped_.empty()) {
        std::string titles;
        for (const auto& title : dropped_) titles += (titles.empty() ? "" : "; ") + title;
        appendTurn("user", "Leave out: " + titles + ".");
        dropped_.clear();
    }
    appendTurn("user", text);
    // Only the newest `kTranscriptKeep` turns are kept.
    if (turns_.size() > kTranscriptKeep) turns_.erase(turns_.begin(), turns_.end() - std::ptrdiff_t(kTranscriptKeep));

    lastTurnAt_ = clock_.now();
    state_.sent = text;
    clearExchange();
    state_.error.reset();
    state_.results.clear();
    state_.undoOffer.reset();
    state_.level = 0;
    state_.phase = Phase::thinking;
    cancelClock();
    // The clock is cancelled and a rest clock is kept pending instead of being armed here.
    pendingClock_ = std::pair{kWorkingRest, ClockKind::rest};
    state_.thinkingPhrases.clear();
    for (const auto phrase : Copy::assistantThinkingPhrases(text)) state_.thinkingPhrases.emplace_back(phrase);
    state_.working = actions_.working();
    startElapsed();
    // The writer is cleared so the streamed say types from empty.
    writer_.clear();
    state_.hint.clear();
    changed();

    nlohmann::json turns = nlohmann::json::array();
    for (const auto& turn : turns_) turns.push_back(turn);
    AssistantStreamSink sink;
    // Streamed pieces are ignored once the phase has left thinking, so a late chunk cannot
    // overwrite the landed reply.
    sink.say = lifetime_.guard([this](const std::string& said) {
        if (state_.phase != Phase::thinking) return; // the reply has landed
        state_.reasoning.clear();
        writer_.retarget(said);
        changed();
    });
    sink.thinking = lifetime_.guard([this](const std::string& reasoning) {
        if (state_.phase != Phase::thinking) return;
        state_.reasoning = reasoning;
        changed();
    });
    sink.ask = lifetime_.guard([this](const std::string& ask) {
        if (state_.phase != Phase::thinking) return;
        coachAsk_ = ask;
        // A streamed ask is typed after the previous say, matching how the line will be sent back
        // next turn.
        writer_.retarget(joined(coachSay_, ask));
        changed();
    });
    sink.options = [](const std::vector<std::string>&) {}; // taken from the finished reply only
    // A turn's reply is applied once, however often the slot answers.
    actions_.assistantTurn(std::move(turns), std::move(sink),
        lifetime_.guard([this, applied = std::make_shared<bool>(false)](std::optional<AssistantTurnResult> result, std::optional<std::string> sentence) {
            if (*applied) return;
            *applied = true;
            replied(std::move(result), std::move(sentence));
        }));
}

void AssistantModel::choose(const std::string& option)
{
    if (state_.coachOptions.empty()) return;
    if (state_.phase == Phase::listening || state_.phase == Phase::transcribing || state_.phase == Phase::thinking) return;
    setInput(option);
    typedBefore_.clear();
    dispatchTurn();
}

void AssistantModel::startElapsed()
{
    // A previous timer is cancelled first, so only one ticks.
    elapsedTimer_.cancel();
    state_.elapsed = 0;
    // The timer is a member: destroying the model stops it.
    elapsedTimer_ = queue_.every(kElapsedTick, [this] {
        // Ticks after the turn ends do nothing.
        if (state_.phase != Phase::thinking) return;
        ++state_.elapsed;
        changed();
    });
}

void AssistantModel::noteForCoach(const std::string& text)
{
    // The pending coach line is flushed into the transcript before the note, and then cleared.
    // This keeps order and stops `dispatchTurn` appending it again.
    const auto coachLine = joined(coachSay_, coachAsk_.value_or(""));
    if (!coachLine.empty()) {
        appendTurn("coach", coachLine);
        coachSay_.clear();
        coachAsk_.reset();
        state_.coachOptions.clear();
    }
    appendTurn("user", text);
    // The same trim as `dispatchTurn`, so the transcript never exceeds `kTranscriptKeep`.
    if (turns_.size() > kTranscriptKeep) turns_.erase(turns_.begin(), turns_.end() - std::ptrdiff_t(kTranscriptKeep));
    lastTurnAt_ = clock_.now();
}

// ---------------------------------------------------------------- the reply

void AssistantModel::closeActState(Seconds delay)
{
    scheduleDismiss(delay);
}

void AssistantModel::replied(std::optional<AssistantTurnResult> result, std::optional<std::string> sentence)
{
    // The elapsed counter stops as soon as any reply, or no reply, arrives.
    elapsedTimer_.cancel();
    state_.reasoning.clear();

    // No result, or an empty one, keeps the composer open. The slot's own sentence is used when
    // given.
    if (!result || result->isEmpty()) {
        const bool talkingDrift = state_.drift && state_.drift->talking;
        type(sentence.value_or(talkingDrift ? kDriftDidNotGetThrough : kCouldNotShape));
        state_.phase = Phase::speaking;
        state_.hint = talkingDrift ? kDriftTalkHint : kSayAgainHint;
        return changed();
    }
    // Kept for the next `dispatchTurn` or `noteForCoach` to write into the transcript.
    coachSay_ = result->say;
    coachAsk_ = result->ask;

    // The dump is published with a flag saying whether it came from an edit.
    if (result->dump) actions_.publishDump(*result->dump, result->dumpEdit.has_value());
    if (result->dumpEdit) {
        state_.phase = Phase::settled;
        type(result->say.empty() ? Copy::dayDumpEditDone(*result->dumpEdit) : result->say);
        state_.hint.clear();
        if (hooks_.playSound) hooks_.playSound("tap");
        closeActState(kAddedBeat);
        return changed();
    }
    if (result->dumped) {
        state_.phase = Phase::settled;
        type(result->say.empty() ? std::string(kDumped) : result->say);
        state_.hint.clear();
        actions_.openDump();
        closeActState(kAddedBeat);
        return changed();
    }
    // The earlier turn id is kept, so an act it left awaiting can be reported as superseded
    // against that turn.
    const auto previousTurn = turnId_;
    turnId_ = result->turnId;

    state_.results.clear();
    std::string dropped;
    // Each dropped intent becomes a note line on the card. All of them are told to the coach in
    // one note.
    for (const auto& drop : result->dropped) {
        auto line = Copy::coachDropped(drop);
        dropped += (dropped.empty() ? "" : " ") + line;
        state_.results.push_back({std::move(line), CoachResultLine::Kind::note});
    }
    if (!dropped.empty()) noteForCoach("(That did not happen: " + dropped + " Do not say it was done.)");

    const auto& intents = result->intents;
    // The route depends on the intents and on whether full control is on.
    switch (CoachPlan::route(intents, actions_.fullControl())) {
    case CoachRoute::confirmFirst: {
        // Intents are held in order until the user confirms. A batch holding any delete is marked
        // destructive.
        pendingIntents_ = CoachPlan::ordered(intents);
        PendingAct::Batch batch;
        for (const auto& intent : pendingIntents_) {
            batch.lines.push_back(CoachLines::before(intent, actions_.commitmentFacts, actions_.workspaceName));
            if (intent.as<AssistantIntent::DeleteCommitment>()) batch.destructive = true;
        }
        state_.pendingAct = PendingAct{std::move(batch)};
        cancelClock();
        state_.ack.reset();
        state_.prepare.reset();
        state_.phase = Phase::settled;
        type(CoachLines::lineAboveConfirmation(result->say));
        state_.hint.clear();
        closeActState(kActBeat);
        return changed();
    }
    case CoachRoute::actNow:
        state_.phase = Phase::settled;
        type(result->say.empty() ? std::string("Done.") : result->say);
        state_.hint.clear();
        changed();
        // The line is typed before the acts run. `landDriftTurn` may then close a talked drift
        // with its own line.
        execute(CoachPlan::ordered(intents), true);
        landDriftTurn(*result);
        return;
    case CoachRoute::oneByOne: break;
    }

    if (!intents.empty()) {
        run(intents);
        // Writes and starts are reported by their own outcome; the acts that
        // wait for a yes are reported when the user answers.
        nlohmann::json report = nlohmann::json::array();
        std::vector<std::string> waiting;
        for (const auto& intent : intents) {
            // Deletes, edits and done-moves wait for a yes. Other intents that do not report their
            // own outcome are reported done now.
            if (intent.as<AssistantIntent::DeleteCommitment>() || intent.as<AssistantIntent::EditCommitment>()
                || intent.as<AssistantIntent::MoveDone>()) {
                waiting.emplace_back(intent.typeName());
            } else if (!reportsOwnOutcome(intent)) {
                report.push_back(CoachStepResult{std::string(intent.typeName()), true, {}, {}, {}}.payload());
            }
        }
        if (turnId_ && !report.empty()) actions_.reportResults(*turnId_, report);
        if (!waiting.empty()) {
            // The act shown is the last one and the one awaited; each act it
            // replaced, of this reply or an earlier one, is told once.
            if (awaitingResultType_ && previousTurn) {
                actions_.reportResults(*previousTurn, nlohmann::json::array({superseded(*awaitingResultType_)}));
            }
            awaitingResultType_ = waiting.back();
            waiting.pop_back();
            nlohmann::json replaced = nlohmann::json::array();
            for (const auto& type : waiting) replaced.push_back(superseded(type));
            if (turnId_ && !replaced.empty()) actions_.reportResults(*turnId_, replaced);
        }
        if (landDriftTurn(*result)) return;
        state_.phase = Phase::settled;
        // When a confirmation is showing, the line is the one placed above it.
        if (state_.pendingAct) type(CoachLines::lineAboveConfirmation(result->say));
        else type(result->say.empty() ? std::string("Done.") : result->say);
        state_.hint.clear();
        scheduleDismiss(kActBeat);
        return changed();
    }
    if (!result->proposals.empty()) return showProposals(*result);
    plainReply(*result);
}

void AssistantModel::showProposals(const AssistantTurnResult& result)
{
    auto cards = result.proposals;
    if (priorProposals_) {
        // The settle compares new cards with the prior ones and returns the field markers that
        // `changedFields` reads.
        auto settled = ShapeConversationModel::settle(*priorProposals_, std::move(cards));
        cards = std::move(settled.cards);
        state_.changed = std::move(settled.changed);
    } else {
        state_.changed.clear();
    }
    priorProposals_.reset();
    proposalAt_ = clock_.now();
    proposalAccount_ = actions_.accountId();
    // With an empty say, a standard proposal line is used and remembered, so `dispatchTurn` does
    // not repeat it.
    proposalSay_ = result.say.empty() ? std::string(kProposalSay) : result.say;
    state_.proposals = std::move(cards);
    state_.slotsLeft = result.slotsLeft;
    // The item ids replace the old ones in step with the new cards.
    proposalItemIds_ = result.dumpItemIds;
    // Tools seen earlier stay when this reply brings none.
    if (!result.observedTools.empty()) state_.observedTools = result.observedTools;
    state_.phase = Phase::proposing;
    type(proposalSay_);
    state_.hint.clear();
    changed();
}

void AssistantModel::plainReply(const AssistantTurnResult& result)
{
    const auto line = joined(result.say, result.ask.value_or(""));
    // An empty line may still close a talked drift. Otherwise it is the failure case.
    if (line.empty() && landDriftTurn(result)) return;
    if (line.empty()) {
        type(kCouldNotShape);
        state_.phase = Phase::speaking;
        state_.hint = kSayAgainHint;
        return changed();
    }
    if (state_.drift && state_.drift->talking) actions_.driftActivity();
    state_.phase = Phase::speaking;
    state_.hint = kComposerHint;
    // The coach counts as waiting only when there is no separate ask and the say ends with "?".
    state_.coachWaiting = !result.ask && Utf8Text::trimmed(result.say).ends_with("?");
    // Options are never shown on the drift card.
    state_.coachOptions = state_.drift ? std::vector<std::string>{} : result.options;
    type(line);
    changed();
}

// ---------------------------------------------------------------- composer and recorded dictation

void AssistantModel::heard(const std::string& text)
{
    // Each partial replaces the previous one, because it is joined to the text from before the mic
    // opened. For example, "Call" and "the bank" give "Call the bank".
    setInput(joined(typedBefore_, text));
}

void AssistantModel::toggleMic()
{
    // A second tap while listening stops, and the words stay in the composer.
    if (state_.phase == Phase::listening) {
        if (hooks_.playSound) hooks_.playSound("record-stop");
        cancelListening();
        state_.usingFallback = false;
        state_.level = 0;
        state_.phase = Phase::speaking;
        state_.hint = kComposerHint;
        return changed();
    }
    // The mic does not open while a turn is thinking or a write is in flight.
    if (state_.phase == Phase::thinking || state_.busy) return;
    if (hooks_.playSound) hooks_.playSound("mic-open");
    // The current words are saved so dictation is appended after them.
    typedBefore_ = state_.input;
    state_.phase = Phase::listening;
    state_.hint = kListeningHint;
    changed();
    // Live dictation where this machine recognises speech; recorded otherwise.
    if (speech_ && actions_.liveSpeechAvailable() && speech_->recognizerAvailable()) return liveListen();
    fallbackListen();
}

void AssistantModel::cancelListening()
{
    // Both the live stream and recorded dictation are stopped, whichever one was running.
    if (speech_) speech_->stop();
    actions_.cancelDictation();
}

void AssistantModel::liveListen()
{
    speech_->requestAccess(lifetime_.guard([this](bool granted) {
        if (state_.phase != Phase::listening || state_.usingFallback) return; // left listening meanwhile
        // Denied access falls back to recorded dictation.
        if (!granted) return fallbackListen();
        // Each callback checks this, so events after the user stopped or after the fallback took
        // over are ignored.
        const auto live = [this] { return state_.phase == Phase::listening && !state_.usingFallback; };
        // Commitment titles are passed as vocabulary, capped at 100 strings.
        const auto failure = speech_->start(SpeechVocab::contextualStrings(actions_.commitmentTitles(), kSpeechVocabMax),
            {
                .onPartial = lifetime_.guard([this, live](const std::string& text) {
                    if (live()) heard(text);
                }),
                .onLevel = lifetime_.guard([this, live](double level) {
                    if (!live()) return;
                    state_.level = level;
                    changed();
                }),
                .onCeiling = lifetime_.guard([this, live](const std::string&) {
                    if (!live()) return;
                    state_.level = 0;
                    state_.phase = Phase::speaking;
                    state_.hint = kMicClosed;
                    changed();
                }),
                .onFailure = lifetime_.guard([this, live](SpeechStream::Failure) {
                    if (live()) fallbackListen();
                }),
            });
        // A failure to start falls back at once.
        if (failure) fallbackListen();
    }));
}

void AssistantModel::fallbackListen()
{
    // Set first, so any later live callbacks see they are no longer live.
    state_.usingFallback = true;
    changed();
    actions_.startDictation(lifetime_.guard([this](bool started, std::optional<std::string> failure) {
        // A failure message becomes the hint. A start means listening, and neither gives the
        // could-not-catch line.
        if (failure) state_.hint = *failure;
        else if (started) {
            state_.phase = Phase::listening;
            state_.hint.clear();
        } else {
            state_.hint = kCouldNotCatch;
        }
        changed();
    }));
}

void AssistantModel::send()
{
    // Recorded dictation is transcribed first, and the text is dispatched by `afterDictation`.
    if (state_.usingFallback && state_.phase == Phase::listening) {
        state_.phase = Phase::transcribing;
        state_.level = 0;
        changed();
        actions_.finishDictation(lifetime_.guard([this](std::optional<std::string> text, std::optional<std::string> error) {
            afterDictation(std::move(text), std::move(error));
        }));
        return;
    }
    if (speech_ && state_.phase == Phase::listening) speech_->stop(); // the words so far go out as they are
    dispatchTurn();
}

void AssistantModel::afterDictation(std::optional<std::string> text, std::optional<std::string> error)
{
    // Heard text is appended to the composer and sent.
    if (text && !text->empty()) {
        heard(*text);
        state_.usingFallback = false;
        return dispatchTurn();
    }
    // On an error, the model goes back to listening with the error as hint. `usingFallback` stays
    // set, so the next send finishes dictation again.
    if (error) {
        state_.phase = Phase::listening;
        state_.hint = *error;
        return changed();
    }
    // Nothing heard and no error sends whatever the composer holds.
    state_.usingFallback = false;
    dispatchTurn();
    changed();
}

void AssistantModel::stopAndSend()
{
    if (state_.phase != Phase::listening) return;
    if (hooks_.playSound) hooks_.playSound("record-stop");
    // Recorded dictation stops through `send`, which transcribes it.
    if (state_.usingFallback) return send();
    cancelListening();
    state_.usingFallback = false;
    state_.level = 0;
    // Live words already in the composer are sent. With none, the composer reopens.
    if (hasInput()) return send();
    state_.phase = Phase::speaking;
    state_.hint = kComposerHint;
    changed();
}

void AssistantModel::summonAgain()
{
    // Listening stops and sends. Text outside a turn is sent. Otherwise the card is dismissed.
    if (state_.phase == Phase::listening) return stopAndSend();
    if (hasInput() && state_.phase != Phase::thinking) return send();
    dismiss();
}
