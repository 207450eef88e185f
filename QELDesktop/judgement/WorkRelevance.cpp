#include "judgement/WorkRelevance.h"

#include "judgement/WordEmbedding.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <array>
#include <unicode/uchar.h>

namespace WorkRelevance {

namespace {

constexpr auto kNoise = std::to_array<std::string_view>({
    "the", "and", "for", "with", "you", "your", "this", "that", "are", "was", "how", "why",
    "com", "org", "net", "www", "http", "https", "html", "php", "index", "home", "page", "app",
    "web", "site", "online", "new", "get", "all", "not", "but", "from", "into",
});
static_assert(kNoise.size() == 34);

bool isNoise(std::string_view word)
{
    return std::find(kNoise.begin(), kNoise.end(), word) != kNoise.end();
}

// Only blanks and tabs (line breaks do not count as blank here).
bool isBlank(std::string_view text)
{
    return !Utf8Text::anyCodePoint(text, [](char32_t c) { return u_isblank(static_cast<UChar32>(c)) == 0; });
}

void appendItem(std::string& out, std::string_view item)
{
    if (!out.empty()) out += ' ';
    out += item;
}

std::vector<std::string> distinct(std::vector<std::string> words)
{
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

} // namespace

std::string Work::text() const
{
    std::string out;
    if (!isBlank(label)) appendItem(out, label);
    for (const auto& term : terms)
        if (!isBlank(term)) appendItem(out, term);
    return out;
}

std::string Foreground::text() const
{
    std::string out;
    if (appName && !appName->empty()) appendItem(out, *appName);
    if (host && !host->empty())
        for (auto run : Utf8Text::letterNumberRuns(*host)) appendItem(out, run);
    if (title && !title->empty()) appendItem(out, *title);
    return out;
}

std::span<const std::string_view> noise() { return kNoise; }

std::vector<std::string> tokens(std::string_view text)
{
    std::vector<std::string> out;
    for (const auto& word : Utf8Text::words(text)) {
        std::string lowered = Utf8Text::lowercased(word);
        if (Utf8Text::length(lowered) > 2 && !isNoise(lowered)) out.push_back(std::move(lowered));
    }
    return out;
}

double weight(std::optional<std::uint32_t> rank)
{
    if (!rank) return 1;
    const double place = double(*rank) + 1;
    return place / (place + kHalfWeightRank);
}

std::optional<double> score(const WordEmbedding& embedding, const Work& work, const Foreground& foreground)
{
    if (!embedding.available()) return std::nullopt;
    const auto workWords = distinct(tokens(work.text()));
    const auto foregroundWords = distinct(tokens(foreground.text()));
    if (workWords.empty() || foregroundWords.size() < 2) return std::nullopt;

    std::vector<std::span<const float>> workVectors;
    workVectors.reserve(workWords.size());
    for (const auto& w : workWords) workVectors.push_back(embedding.vector(w));

    double sum = 0, weights = 0;
    for (const auto& f : foregroundWords) {
        const double w = weight(embedding.frequencyRank(f));
        if (std::binary_search(workWords.begin(), workWords.end(), f)) {
            sum += w;
            weights += w;
            continue;
        }
        // A word the vectors do not know (a product name, a code word) says
        // nothing either way: it neither raises nor lowers the score.
        const auto fv = embedding.vector(f);
        if (fv.empty()) continue;
        weights += w;
        double best = 0;
        for (const auto& wv : workVectors) {
            if (wv.empty()) continue;
            const double d = embedding.distance(fv, wv);
            if (!(d > 0 && d < 2)) continue; // NaN and the two ends do not count
            best = std::max(best, 1 - d / 2);
        }
        sum += w * best;
    }
    if (weights <= 0) return std::nullopt; // no word with a vector: nothing to go on
    return sum / weights;
}

} // namespace WorkRelevance
