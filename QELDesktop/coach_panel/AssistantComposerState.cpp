/*
 * Derives the composer's look from the coach model: while the coach is thinking, the sent words
 * replace the field, and the change prompt shows only while proposals are on offer and fewer than
 * two changes are used.
 */
#include "coach_panel/AssistantComposerState.h"

namespace {

bool composerHasWords(const std::string& text) { return text.find_first_not_of(" \t\r\n") != std::string::npos; }

} // namespace

AssistantComposerState AssistantComposerState::of(const Input& in)
{
    AssistantComposerState s;
    s.showsSent = in.thinking && !in.sent.empty();
    if (s.showsSent) s.sent = in.sent;
    const bool changing = in.proposals && in.changesUsed < 2;
    s.prompt = changing ? kChangePrompt : in.placeholder;
    s.maxLines = in.proposals ? kProposalLines : kLines;
    s.fieldEnabled = !in.thinking && !in.busy;
    s.micListening = in.listening;
    s.micEnabled = !in.thinking && !in.busy;
    s.showsSend = composerHasWords(in.input);
    return s;
}
