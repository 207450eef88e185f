/*
 * Turns a model's state into a ShapeConversationLook, a plain value the view draws. A coach card
 * is built first from the daily cap, or from the remark, question and options. The model's face
 * and where the wait sits then pick the turn. The card is kept only when that turn shows one. The
 * composer's placeholder, button title and enabled flags come from the model's shaping, asking,
 * dictating and transcribing states.
 */
#include "shaping/views/ShapeConversationLook.h"

#include "kit/Copy.h"

std::vector<std::string> ShapeConversationLook::phrases()
{
    return {Copy::dumpShapingPhrases.begin(), Copy::dumpShapingPhrases.end()};
}

std::optional<std::string> ShapeConversationLook::budgetNote(int questionsLeft)
{
    // Zero or fewer questions left gives no note. For example, 2 gives "at most 2 more".
    if (questionsLeft < 1) return std::nullopt;
    return "at most " + std::to_string(questionsLeft) + " more";
}

ShapeConversationLook ShapeConversationLook::of(const ShapeConversationModel& shape, Wait wait, const std::optional<std::string>& firstPlaceholder, bool hasEscape)
{
    ShapeConversationLook look;
    std::optional<Card> card;
    // The daily cap wins: the card holds only the limit line, even if the model has a remark or
    // question.
    if (shape.capReached()) {
        card = Card{};
        card->limit = ShapeConversationModel::kDailyLimit;
    } else if (!shape.say().empty() || shape.ask()) {
        card = Card{};
        card->say = shape.say();
        card->question = shape.ask();
        if (shape.ask()) card->budget = budgetNote(shape.questionsLeft());
        card->chips = shape.options();
        card->chipsEnabled = !shape.shaping();
    }
    using Face = ShapeConversationModel::Face;
    const bool inlineWait = wait == Wait::inline_;
    switch (shape.face()) {
    case Face::idle: look.turn = Turn::card; break;
    // With the wait placed beside, the working and reasoning faces leave the turn area empty.
    case Face::working: look.turn = inlineWait ? Turn::working : Turn::none; break;
    case Face::reasoning:
        look.turn = inlineWait ? Turn::reasoning : Turn::none;
        if (inlineWait) look.reasoning = shape.reasoning();
        break;
    case Face::coachTurn:
        look.turn = inlineWait ? Turn::cardAndWait : Turn::card;
        // The count starts at kSecondsFrom: 2 elapsed seconds gives no count, 7 gives "7s".
        if (inlineWait && shape.elapsed() >= kSecondsFrom) look.seconds = std::to_string(shape.elapsed()) + "s";
        break;
    }
    // A working or reasoning turn drops the card built above.
    if (look.turn == Turn::card || look.turn == Turn::cardAndWait) look.card = std::move(card);

    look.composer = !(wait == Wait::beside && shape.shaping());
    const bool asking = shape.ask().has_value();
    // Order of precedence: the answer prompt while a question is open, then the caller's first
    // placeholder, then the default.
    look.placeholder = asking ? kAnswerPlaceholder : firstPlaceholder ? *firstPlaceholder : kPlaceholder;
    look.fieldEnabled = !shape.inputBusy();
    look.micEnabled = !shape.shaping();
    look.micDictating = shape.dictating();
    look.micBusy = shape.transcribing();
    look.finishNote = shape.proposals().empty() && !shape.shaping() && !asking;
    if (shape.dictating()) {
        look.dictation = kListening;
        look.dictationAccent = true;
    } else if (shape.transcribing()) {
        look.dictation = kWriting;
    }
    look.mainTitle = asking ? "Send" : "Shape it";
    look.mainEnabled = shape.canSend();
    look.escape = hasEscape;
    look.escapeEnabled = !shape.shaping();
    // When the composer is hidden (wait beside while shaping), its finish note and dictation line
    // are turned off too.
    if (!look.composer) {
        look.finishNote = false;
        look.dictation.reset();
    }
    return look;
}
