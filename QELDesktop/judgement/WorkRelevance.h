#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class WordEmbedding;

// How close the words of the foreground come to the words of the work, on
// the device and without the network: the average, over the foreground's
// words, of the similarity to the nearest work word, each word weighted by
// its rarity so that words every page has ("video", "news", "best") say
// little. Pure apart from the
// embedding's one-time load; called on the main thread and on a background
// queue at once.
namespace WorkRelevance {

struct Work {
    std::string label; // the session's label
    std::vector<std::string> terms; // the session's allow terms

    // The label and the terms joined with one blank, leaving out items that
    // are empty or only blanks and tabs (items are not trimmed).
    std::string text() const;
};

struct Foreground {
    std::optional<std::string> appName;
    std::optional<std::string> host;
    std::optional<std::string> title;

    // The application name, the host cut into its runs of letters and
    // digits, and the title, joined with one blank; absent and empty parts
    // are left out.
    std::string text() const;
};

// The 34 words that never count as tokens.
std::span<const std::string_view> noise();

// The lower-cased words of a text, in order and with duplicates, keeping
// those of more than two characters that are not noise.
std::vector<std::string> tokens(std::string_view text);

// What a foreground word weighs in the average, from its frequency rank:
// near 0 for the commonest words, a half at kHalfWeightRank, towards 1 for
// rare ones. A word without a rank (unknown, or an embedding that keeps no
// order) weighs 1.
inline constexpr double kHalfWeightRank = 1000;
double weight(std::optional<std::uint32_t> rank);

// A score from 0 to 1; nothing without vectors, without work words, or
// with fewer than two distinct foreground words.
std::optional<double> score(const WordEmbedding& embedding, const Work& work, const Foreground& foreground);

} // namespace WorkRelevance
