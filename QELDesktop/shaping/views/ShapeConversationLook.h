#pragma once

#include "shaping/ShapeConversationModel.h"

#include <optional>
#include <string>
#include <vector>

// What the shape conversation view shows for a model's state: the turn
// area by face and wait placement, the coach card, the composer group and
// its buttons. A pure description, so the view only draws it.
struct ShapeConversationLook {
    enum class Wait { inline_, beside };
    enum class Turn { none, card, working, reasoning, cardAndWait };

    static constexpr const char* kAnswerPlaceholder = "Answer in a line.";
    static constexpr const char* kPlaceholder = "Say it rough. Zelkor cuts it to what you can finish.";
    static constexpr const char* kFinishNote = "Zelkor suggests a finish line. You review it before adding.";
    static constexpr const char* kListening = "Listening. Tap to stop.";
    static constexpr const char* kWriting = "Writing that down\u2026";
    static constexpr double kPhraseEvery = 1.9;
    static constexpr int kSecondsFrom = 3;

    struct Card {
        // The daily-limit line alone, in place of the card.
        std::optional<std::string> limit;
        std::string say;
        std::optional<std::string> question;
        std::optional<std::string> budget; // "at most 2 more"
        std::vector<std::string> chips;
        bool chipsEnabled = true;
        bool operator==(const Card&) const = default;
    };

    Turn turn = Turn::none;
    std::optional<Card> card; // none: no card (nothing said, no question)
    std::string reasoning;
    std::optional<std::string> seconds; // "7s", from the third second on
    bool composer = true;
    std::string placeholder;
    bool fieldEnabled = true;
    bool micEnabled = true;
    bool micDictating = false;
    bool micBusy = false;
    bool finishNote = false;
    std::optional<std::string> dictation;
    bool dictationAccent = false;
    std::string mainTitle;
    bool mainEnabled = false;
    bool escape = false;
    bool escapeEnabled = true;

    bool operator==(const ShapeConversationLook&) const = default;

    static std::vector<std::string> phrases();
    static std::optional<std::string> budgetNote(int questionsLeft);
    static ShapeConversationLook of(const ShapeConversationModel& shape, Wait wait, const std::optional<std::string>& firstPlaceholder, bool hasEscape);
};
