/*
 * Guesses what a message asks for by lowercasing and trimming it, then testing phrase lists in a
 * fixed order: review, day, shaping, question form, and finally word count. The first list that
 * matches wins.
 */
#include "records/AssistantAsk.h"

#include "platform/Utf8Text.h"

#include <array>
#include <string>

namespace AssistantAsk {

namespace {

constexpr std::array<std::string_view, 17> kReviewTerms{
    "how did", "last week", "this week", "yesterday", "so far", "how many", "how long did", "did i", "have i",
    "my streak", "progress", "history", "recap", "summary", "insights", "what did i", "how am i doing",
};

constexpr std::array<std::string_view, 22> kDayTerms{
    "afternoon", "morning", "evening", "tonight", "today", "tomorrow", "my day", "the day",
    "schedule", "calendar", "meeting", "meetings", "free", "booked", "coming up", "next up",
    "what's on", "whats on", "what is on", "when am i", "do i have time", "how much time",
};

constexpr std::array<std::string_view, 25> kShapingTerms{
    "i need to", "i want to", "i have to", "i've got to", "ive got to", "i should", "got to",
    "need to finish", "finish the", "work on", "working on", "build", "write", "ship", "fix",
    "draft", "review the", "send the", "publish", "design", "refactor", "let's do", "lets do",
    "sort out", "get through",
};

constexpr std::array<std::string_view, 19> kOpeners{
    "what", "when", "where", "who", "why", "how", "can", "could", "should", "is",
    "are", "do", "does", "did", "will", "would", "am i", "tell me", "show me",
};

// Plain substring search, so a phrase also matches inside a longer word: "fix" inside "prefix",
// "free" inside "freedom".
template <std::size_t N>
bool containsAny(std::string_view text, const std::array<std::string_view, N>& phrases)
{
    for (auto phrase : phrases) {
        if (text.find(phrase) != std::string_view::npos) return true;
    }
    return false;
}

// The opener must be followed by a space, so "whatever" or a bare "what" does not count, but "how
// is it" does.
bool startsInterrogative(std::string_view text)
{
    for (auto opener : kOpeners) {
        if (text.size() > opener.size() && text.starts_with(opener) && text[opener.size()] == ' ') return true;
    }
    return false;
}

// Only the space character separates words, so tabs and newlines join words together.
std::size_t blankSeparatedWords(std::string_view text)
{
    std::size_t count = 0;
    bool inWord = false;
    for (char c : text) {
        if (c == ' ') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}

} // namespace

Kind kind(std::string_view text)
{
    const std::string normal = Utf8Text::trimmed(Utf8Text::lowercased(text));
    // An empty message is treated as a question.
    if (normal.empty()) return Kind::question;
    // The order decides overlaps: "how did my day go" holds both "how did" and "my day" and comes
    // out as review.
    if (containsAny(normal, kReviewTerms)) return Kind::review;
    if (containsAny(normal, kDayTerms)) return Kind::day;
    if (containsAny(normal, kShapingTerms)) return Kind::shaping;
    if (normal.ends_with('?') || startsInterrogative(normal)) return Kind::question;
    // Anything left with fewer than 9 words is treated as work to shape: "slides for the board"
    // has 4 words and gives shaping.
    return blankSeparatedWords(normal) < 9 ? Kind::shaping : Kind::question;
}

} // namespace AssistantAsk
