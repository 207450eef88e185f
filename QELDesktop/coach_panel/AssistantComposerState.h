#pragma once

#include <string>

// What the coach composer shows for the coach model's state: the sent
// words while the coach thinks over them, else the field with its prompt,
// its line limit and its enabled flags, and the send button only while the
// field holds words. A pure value; the composer view draws it.
struct AssistantComposerState {
    static constexpr const char* kChangePrompt = "Say what to change";
    static constexpr int kProposalLines = 5;
    static constexpr int kLines = 12;

    // What the composer reads of the coach model.
    struct Input {
        bool thinking = false;
        bool listening = false;
        bool busy = false;
        std::string sent;
        std::string input;
        bool proposals = false; // proposals are on offer
        int changesUsed = 0;
        std::string placeholder;
    };

    bool showsSent = false; // the sent words replace the field
    std::string sent;
    std::string prompt;
    int maxLines = kLines;
    bool fieldEnabled = true;
    bool micListening = false;
    bool micEnabled = true;
    bool showsSend = false;

    bool operator==(const AssistantComposerState&) const = default;

    static AssistantComposerState of(const Input& in);
};
