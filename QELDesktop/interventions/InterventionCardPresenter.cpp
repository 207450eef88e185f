/*
 * Turns the coach model's published state into the card record, and turns a pressed button's
 * action back into a model call. present picks one section through section, whose order sets the
 * priority when several asks are up at once, then builds that section's lines and button groups
 * with the small helpers here. The drift section goes through driftSection, which also reads the
 * conversation phase, level and reasoning. announceLine serves both the accessible line and the
 * reply check, so a typed line equal to it is not shown twice. perform is the one path from a
 * button back to the model.
 */
#include "interventions/InterventionCardPresenter.h"

#include "kit/Copy.h"
#include "kit/Tone.h"

#include <algorithm>

namespace InterventionCardPresenter {

namespace {

using Color = Palette::Color;
using Kind = DriftChoice::Kind;
using Model = InterventionCardModel;

// A section's opening line in full text ink; it is semibold only when the caller asks, as for a
// firm drift's title.
Line first(std::string text, bool semibold = false)
{
    return {std::move(text), TextSize::first, Color::text, semibold, {}};
}

// Body lines default to the second ink; callers pass the text ink for lines that carry the coach's
// own words.
Line body(std::string text, Color ink = Color::text2)
{
    return {std::move(text), TextSize::body, ink, false, {}};
}

// Small lines default to the third ink; the error line passes the danger ink instead.
Line small(std::string text, Color ink = Color::text3)
{
    return {std::move(text), TextSize::small, ink, false, {}};
}

// Adds the commitment line only when the copy yields one for this name, so a name with no copy
// adds no block.
void commitmentLine(std::vector<Block>& blocks, const std::string& name)
{
    if (auto line = Copy::driftCommitment(name)) blocks.emplace_back(small(*line));
}

// Only the choice field matters for driftChoose; the other Action fields keep their defaults.
Action drift(Kind kind)
{
    Action action;
    action.kind = Action::Kind::driftChoose;
    action.choice = kind;
    return action;
}

// An action with only its kind set; for answerAlways this leaves yes false, which is the "Not
// always" answer.
Action simple(Action::Kind kind)
{
    Action action;
    action.kind = kind;
    return action;
}

Button instrument(std::string title, Button::Style style, Action action)
{
    return {Button::Look::instrument, style, std::move(title), action, {}, {}};
}

Button quiet(std::string title, Action action)
{
    return {Button::Look::quiet, Button::Style::secondary, std::move(title), action, {}, {}};
}

// Picks each drift answer's look. Back is the accent instrument with a tooltip. Need and break are
// secondary instruments. For-work is a secondary instrument before the confirm step and quiet
// while confirming. Talk, reject and for-work-site are quiet.
Button answer(const DriftChoice& choice, bool confirming)
{
    switch (choice.kind) {
    case Kind::back: {
        auto button = instrument(choice.label, Button::Style::accent, drift(choice.kind));
        button.help = std::string(Copy::interventionBackHelp);
        return button;
    }
    case Kind::need:
    case Kind::breakTime: return instrument(choice.label, Button::Style::secondary, drift(choice.kind));
    case Kind::forWork:
        if (!confirming) return instrument(choice.label, Button::Style::secondary, drift(choice.kind));
        return quiet(choice.label, drift(choice.kind));
    case Kind::talk:
    case Kind::reject:
    case Kind::forWorkSite: return quiet(choice.label, drift(choice.kind));
    }
    // Reached only for a kind value outside the listed enumerators, which then gets a quiet
    // button.
    return quiet(choice.label, drift(choice.kind));
}

// Primary choices go one per line in the stack, and the rest go in the fitting row. While
// confirming, the stack holds back and break; otherwise it holds back, need and for-work.
bool primary(Kind kind, bool confirming)
{
    if (confirming) return kind == Kind::back || kind == Kind::breakTime;
    return kind == Kind::back || kind == Kind::need || kind == Kind::forWork;
}

void driftSection(const Model& model, const DriftBeat& beat, std::vector<Block>& blocks)
{
    const auto& offer = beat.offer;
    // The confirm step's text is used only when the beat is confirming and the offer has a confirm
    // step; a confirming beat without one keeps the offer's title and body.
    const bool stepShown = beat.confirming && offer.confirm;
    // The commitment is named by its intent, or by its handle when the intent is empty.
    const std::string& name = offer.intent.empty() ? offer.handle : offer.intent;
    if (!beat.answered) {
        blocks.emplace_back(first(stepShown ? offer.confirm->title : offer.title, offer.firm));
        const std::string& text = stepShown ? offer.confirm->body : offer.body;
        if (!text.empty()) blocks.emplace_back(body(text));
        commitmentLine(blocks, name);
        // The conversation block appears only while the beat is talking and the phase is not
        // settled; listening and thinking are both read from the same phase.
        if (beat.talking && model.phase() != Model::Phase::settled) {
            Conversation talk;
            talk.listening = model.phase() == Model::Phase::listening;
            talk.blind = model.usingFallback();
            talk.level = model.level();
            talk.thinking = model.phase() == Model::Phase::thinking;
            if (talk.thinking) {
                talk.reasoning = model.reasoning();
                talk.phrases = model.thinkingPhrases();
            } else if (const auto reply = model.typedLine(); !reply.empty() && reply != announceLine(beat)) {
                talk.reply = reply;
            }
            blocks.emplace_back(std::move(talk));
        }
    } else {
        // After an answer, the coach's typed line comes first in text ink, and the commitment line
        // stays only for the back answer.
        blocks.emplace_back(body(model.typedLine(), Color::text));
        if (beat.answeredKind == Kind::back) commitmentLine(blocks, name);
        if (beat.always) {
            blocks.emplace_back(
                body("You needed " + beat.always->label + " on another day too. Keep it open for all your work?"));
            // The yes action carries yes true, while the quiet "Not always" button keeps the
            // default false; both are disabled while the model is busy.
            Action yes = simple(Action::Kind::answerAlways);
            yes.yes = true;
            Buttons always;
            always.stack = {instrument("Always for my work", Button::Style::secondary, yes),
                            quiet("Not always", simple(Action::Kind::answerAlways))};
            always.enabled = !model.busy();
            blocks.emplace_back(std::move(always));
        }
    }

    const auto choices = beat.choices();
    if (!choices.empty()) {
        const bool confirming = beat.confirming;
        Buttons answers;
        // Each choice goes to the stack or the fitting row by primary, keeping the beat's order
        // within each group.
        for (const auto& choice : choices) {
            (primary(choice.kind, confirming) ? answers.stack : answers.fitRow).push_back(answer(choice, confirming));
        }
        answers.enabled = !model.busy();
        blocks.emplace_back(std::move(answers));
    }

    // At most one note line is shown. An error wins over a hint, and the catch hint shows only
    // when neither is there and the beat is not yet answered.
    if (const auto error = model.error()) {
        blocks.emplace_back(small(*error, Color::dangerInk));
    } else if (const auto hint = model.hint(); !hint.empty()) {
        blocks.emplace_back(small(hint));
    } else if (const auto catchHint = model.catchHint(); !catchHint.empty() && !beat.answered) {
        blocks.emplace_back(small(catchHint));
    }
}

Action decide(WorkspaceCandidateDecision decision)
{
    Action action = simple(Action::Kind::answerWorkspaceAsk);
    action.decision = decision;
    return action;
}

} // namespace

// Returns the first ask present in this fixed order, so a drift hides any workspace question,
// over-plan ask, still-there check, guided note or acknowledgement that is up at the same time.
Section section(const InterventionCardModel& model)
{
    if (model.drift()) return Section::drift;
    if (model.workspaceAsk()) return Section::workspaceAsk;
    if (model.overAsk()) return Section::overAsk;
    if (model.stillThere()) return Section::stillThere;
    if (model.guidedNote()) return Section::guidedNote;
    if (model.ack()) return Section::ack;
    return Section::none;
}

// Example: the title "Back to it?" with an empty body gives "Back to it?"; with the body "Two
// minutes." it gives "Back to it? Two minutes.". It uses the same confirm-step rule as
// driftSection.
std::string announceLine(const DriftBeat& beat)
{
    const auto& offer = beat.offer;
    const bool stepShown = beat.confirming && offer.confirm;
    const std::string& title = stepShown ? offer.confirm->title : offer.title;
    const std::string& text = stepShown ? offer.confirm->body : offer.body;
    if (title.empty()) return text;
    if (text.empty()) return title;
    return title + " " + text;
}

Card present(const InterventionCardModel& model)
{
    Card card;
    card.section = section(model);
    // The header dots show while words are being transcribed or while a coach turn or act is in
    // flight, whatever the section.
    card.dots = model.phase() == Model::Phase::transcribing || model.busy();
    auto& blocks = card.blocks;
    switch (card.section) {
    case Section::drift: {
        const auto beat = *model.drift();
        card.firm = beat.offer.firm;
        const bool stepShown = beat.confirming && beat.offer.confirm;
        // The column label follows the same confirm-step rule as the visible title and body.
        card.accessibleLabel = stepShown ? Tone::driftLine(beat.offer.confirm->title, beat.offer.confirm->body)
                                         : Tone::driftLine(beat.offer.title, beat.offer.body);
        driftSection(model, beat, blocks);
        break;
    }
    case Section::workspaceAsk: {
        const auto ask = *model.workspaceAsk();
        // The workspace question opens with the typed line. Its four answers never set enabled, so
        // they stay pressable while busy, unlike the drift answers.
        blocks.emplace_back(first(model.typedLine()));
        commitmentLine(blocks, ask.work);
        Buttons buttons;
        buttons.stack = {
            instrument("Add to workspace", Button::Style::secondary, decide(WorkspaceCandidateDecision::addToWorkspace)),
            instrument("Just this session", Button::Style::secondary, decide(WorkspaceCandidateDecision::justThisSession)),
            instrument("Not for this work", Button::Style::secondary, decide(WorkspaceCandidateDecision::notForThisWork)),
            quiet("Stop asking", simple(Action::Kind::stopAskingWorkspace)),
        };
        blocks.emplace_back(std::move(buttons));
        card.sectionLabel = "Is " + ask.label + " part of the work?";
        break;
    }
    case Section::overAsk: {
        const auto ask = *model.overAsk();
        const std::string still = "You are " + ask.over + " over, and still going.";
        blocks.emplace_back(first(model.typedLine()));
        blocks.emplace_back(body(still));
        commitmentLine(blocks, ask.work);
        Buttons buttons;
        // One accent button per extend choice, side by side in the row above the stack; a choice
        // of 15 gives the title "+15 min" and an answerOver action with minutes 15.
        for (int minutes : Copy::extendChoices) {
            Action action = simple(Action::Kind::answerOver);
            action.minutes = minutes;
            buttons.row.push_back(instrument("+" + std::to_string(minutes) + " min", Button::Style::accent, action));
        }
        buttons.stack = {instrument("Land it here", Button::Style::secondary, simple(Action::Kind::answerOverLand)),
                         quiet("Keep going", simple(Action::Kind::answerOverKeepGoing))};
        blocks.emplace_back(std::move(buttons));
        // The section label puts a fixed lead before the still-going line, so the whole ask reads
        // as one accessible element.
        card.sectionLabel = "Past your plan. " + still;
        break;
    }
    case Section::stillThere: {
        blocks.emplace_back(first(model.typedLine()));
        blocks.emplace_back(body("Nothing has touched the keyboard for a while. The clock stops in a few minutes unless you "
                                 "say otherwise."));
        Buttons buttons;
        // The still-there section sets no section label; the yes button carries the question in
        // its own accessible label instead.
        auto yes = instrument("Yes, keep going", Button::Style::accent, simple(Action::Kind::stillThereYes));
        yes.accessibleLabel = "Still there? Yes, keep going";
        buttons.stack = {yes};
        blocks.emplace_back(std::move(buttons));
        break;
    }
    case Section::guidedNote: {
        const auto note = *model.guidedNote();
        blocks.emplace_back(first(model.typedLine()));
        blocks.emplace_back(body(note.body)); // shown even when empty
        Buttons buttons;
        auto gotIt = instrument("Got it", Button::Style::accent, simple(Action::Kind::gotItGuidedNote));
        // The guided note's title is not drawn as a line; it reaches only the button's accessible
        // label.
        gotIt.accessibleLabel = note.title + " Got it";
        buttons.stack = {gotIt};
        blocks.emplace_back(std::move(buttons));
        break;
    }
    case Section::ack: {
        auto line = body(model.ack()->line, Color::text);
        // The acknowledgement line's accessible label is set to its own text explicitly, not left
        // empty.
        line.accessibleLabel = line.text;
        blocks.emplace_back(std::move(line));
        break;
    }
    case Section::none: break;
    }
    return card;
}

void perform(InterventionCardModel& model, const Action& action)
{
    // Each action kind maps to one model call carrying only the field it uses. The still-there
    // answer is the only kind handled here in several steps.
    switch (action.kind) {
    case Action::Kind::driftChoose: return model.driftChoose(action.choice);
    case Action::Kind::answerAlways: return model.answerAlways(action.yes);
    case Action::Kind::answerWorkspaceAsk: return model.answerWorkspaceAsk(action.decision);
    case Action::Kind::stopAskingWorkspace: return model.stopAskingWorkspace();
    case Action::Kind::answerOver: return model.answerOver(action.minutes);
    case Action::Kind::answerOverLand: return model.answerOverLand();
    case Action::Kind::answerOverKeepGoing: return model.answerOverKeepGoing();
    case Action::Kind::gotItGuidedNote: return model.gotItGuidedNote();
    case Action::Kind::stillThereYes:
        if (!model.stillThere()) return; // answered already: a second press does nothing
        // The flag is cleared before the callback and the acknowledgement, so a press that arrives
        // while they run finds the question gone and returns at the check above.
        model.setStillThere(false);
        model.stillThereConfirmed();
        model.confirm("The clock keeps running.");
        return;
    }
}

} // namespace InterventionCardPresenter
