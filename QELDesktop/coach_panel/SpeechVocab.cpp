/*
 * Turns commitment titles into a word list for a speech recogniser. Each title is split on spaces,
 * tabs and newlines. A word is kept when it has an ASCII capital after its first byte, or when it
 * starts with one and is not the title's first word. The fixed tool names are offered after all
 * titles. VocabList trims punctuation from both ends, keeps only words of 3 to 40 code points,
 * drops stop words and case-insensitive repeats, and keeps the first spelling seen. The list is
 * cut to `max` only at the end, so title words take the first places.
 */
#include "coach_panel/SpeechVocab.h"

#include <cctype>
#include <set>

namespace {

// Entries are lower case because offers are lowered before the lookup. Weekday and time words are
// here so that a capitalised "Monday" in a title is not offered.
const std::set<std::string>& vocabStopwords()
{
    static const std::set<std::string> words = {"the", "a", "an", "and", "or", "but", "for", "to", "of", "in", "on", "at", "by", "with", "from",
        "into", "about", "then", "than", "that", "this", "these", "those", "it", "its", "i", "im", "ive", "my", "me", "we", "our", "you", "your",
        "is", "are", "was", "were", "be", "been", "get", "got", "make", "made", "do", "does", "did", "done", "finish", "write", "writing", "ship",
        "shipping", "build", "building", "fix", "review", "draft", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday",
        "today", "tomorrow", "morning", "afternoon", "evening"};
    return words;
}

// Letters and digits are judged by ASCII; bytes of other scripts count as
// letters, so names in them are kept whole.
bool vocabIsWordChar(unsigned char c) { return c >= 0x80 || std::isalnum(c); }
// Only ASCII capitals count, so a word capitalised in another script never meets either capital
// rule.
bool vocabIsUpper(unsigned char c) { return c < 0x80 && std::isupper(c); }

// Only ASCII bytes are lowered and multibyte UTF-8 is left as it is, so two words that differ only
// in non-ASCII case are both kept.
std::string vocabLower(std::string s)
{
    for (auto& c : s)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx); for example "Zoë" is 4 bytes
// but counts as 3.
std::size_t vocabLength(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// `result` keeps accepted words in offer order with their original case; `taken` holds their
// lowered forms for the repeat check.
struct VocabList {
    std::vector<std::string> result;
    std::set<std::string> taken;

    void offer(const std::string& word)
    {
        // Trims non-word bytes at both ends, so "(Figma)," becomes "Figma", while inner
        // punctuation such as the dot in "Next.js" stays.
        std::size_t begin = 0, end = word.size();
        while (begin < end && !vocabIsWordChar(static_cast<unsigned char>(word[begin]))) ++begin;
        while (end > begin && !vocabIsWordChar(static_cast<unsigned char>(word[end - 1]))) --end;
        const std::string trimmed = word.substr(begin, end - begin);
        const auto length = vocabLength(trimmed);
        // The length is measured after trimming, so a word made only of punctuation becomes empty
        // and is dropped here.
        if (length < 3 || length > 40) return;
        const std::string lower = vocabLower(trimmed);
        // A stop word is never recorded in `taken`. A title's "github" blocks the later tool
        // "GitHub", so the title's spelling wins.
        if (vocabStopwords().contains(lower) || !taken.insert(lower).second) return;
        result.push_back(trimmed);
    }
};

} // namespace

const std::vector<std::string>& SpeechVocab::tools()
{
    static const std::vector<std::string> names = {"Figma", "Notion", "Linear", "Slack", "Xcode", "GitHub", "GitLab", "Jira", "Trello", "Asana",
        "Todoist", "Sketch", "Photoshop", "Illustrator", "Premiere", "Blender", "Postman", "Docker", "Kubernetes", "Terraform", "Supabase",
        "Firebase", "Vercel", "Netlify", "Stripe", "Shopify", "Webflow", "Framer", "Miro", "Airtable", "Zapier", "HubSpot", "Salesforce", "Zoom",
        "Chrome", "Safari", "Spotify", "YouTube", "Gmail", "Zelkor", "TypeScript", "JavaScript", "Python", "Swift", "SwiftUI", "React", "Next.js",
        "Postgres", "Claude", "ChatGPT"};
    return names;
}

std::vector<std::string> SpeechVocab::contextualStrings(const std::vector<std::string>& titles, std::size_t max)
{
    VocabList list;
    for (const auto& title : titles) {
        // `index` counts words within one title and restarts for each title; `at` is where the
        // next search begins.
        std::size_t index = 0, at = 0;
        while (at < title.size()) {
            const auto start = title.find_first_not_of(" \n\t", at);
            if (start == std::string::npos) break;
            auto stop = title.find_first_of(" \n\t", start);
            if (stop == std::string::npos) stop = title.size();
            const std::string word = title.substr(start, stop - start);
            at = stop;
            bool innerCapital = false;
            // Checks from the second byte, so "iPhone" or "GitHub" qualify even as the first word
            // of a title.
            for (std::size_t i = 1; i < word.size(); ++i) innerCapital = innerCapital || vocabIsUpper(static_cast<unsigned char>(word[i]));
            // A capital on the first word is treated as sentence case: "Send deck to Maria" offers
            // only "Maria".
            const bool capitalisedLater = index > 0 && vocabIsUpper(static_cast<unsigned char>(word[0]));
            if (innerCapital || capitalisedLater) list.offer(word);
            ++index;
        }
    }
    // Tools come after every title, so a small `max` keeps title names first.
    for (const auto& tool : tools()) list.offer(tool);
    // A `max` of 0 returns an empty list.
    if (list.result.size() > max) list.result.resize(max);
    return list.result;
}
