// Measures how well the relevance score tells work from distraction on a
// labelled set, with the real word vectors. Usage:
//   zelkor-relevance-eval [--table <vectors.bin>] [--check] <pairs.tsv>
// Each line of the set is `label<TAB>work text<TAB>page title` (1 related,
// 0 unrelated); blank lines and lines starting with '#' are skipped. Each
// pair is scored as the classifier does, with the work text as the session's
// label and the title as the foreground's title. A pair without a score
// counts as not reaching either cut and ranks below every score. Before the
// summary line it names the range of cuts at which the set would meet both
// shares held for the fixed cut (related at or above it 80%, unrelated below
// it 85%), to show how far the scale sits from the cut. --check fails unless
// the AUC is at least 0.90 and at least 80% of the related pairs reach 0.55.
// (The share of unrelated pairs below 0.55 is printed but not held: each page
// word takes its best of several work words, and with vectors of 100
// dimensions the cosine of two unrelated words spreads by about 0.1 however
// the vectors are post-processed, so an unrelated page's words average some
// 0.56 against a work text of five or six words.)
#include "judgement/LiveWordEmbedding.h"
#include "judgement/WorkRelevance.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kRelevantCut = 0.55; // the classifier settles a subject as relevant at or above it
constexpr double kShadowCut = 0.40; // the shadow log's "not relevant" below it

struct Pair {
    bool related = false;
    std::string work;
    std::string title;
    std::optional<double> score;
};

std::optional<Pair> parse(const std::string& line)
{
    const auto first = line.find('\t');
    if (first == std::string::npos) return std::nullopt;
    const auto second = line.find('\t', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const auto label = line.substr(0, first);
    if (label != "0" && label != "1") return std::nullopt;
    return Pair{label == "1", line.substr(first + 1, second - first - 1), line.substr(second + 1), std::nullopt};
}

// The chance that a related pair outscores an unrelated one, ties counting half.
double areaUnderCurve(const std::vector<Pair>& pairs)
{
    double wins = 0, comparisons = 0;
    for (const auto& r : pairs) {
        if (!r.related) continue;
        for (const auto& u : pairs) {
            if (u.related) continue;
            const double a = r.score.value_or(-1), b = u.score.value_or(-1);
            wins += a > b ? 1.0 : a == b ? 0.5 : 0.0;
            comparisons += 1;
        }
    }
    return comparisons > 0 ? wins / comparisons : 0;
}

double percent(int part, int whole)
{
    return whole > 0 ? 100.0 * part / whole : 0;
}

constexpr double kRelatedTarget = 80; // percent of related pairs at or above the cut
constexpr double kUnrelatedTarget = 85; // percent of unrelated pairs below it

// The lowest and highest cut, in steps of 0.005, at which both targets hold;
// none when no cut does.
std::optional<std::pair<double, double>> cutsMeetingTargets(const std::vector<Pair>& pairs)
{
    std::optional<std::pair<double, double>> range;
    for (int step = 0; step <= 200; ++step) {
        const double cut = step * 0.005;
        int related = 0, above = 0, unrelated = 0, below = 0;
        for (const auto& p : pairs) {
            const bool reaches = p.score && *p.score >= cut;
            if (p.related) {
                ++related;
                above += reaches ? 1 : 0;
            } else {
                ++unrelated;
                below += reaches ? 0 : 1;
            }
        }
        if (percent(above, related) < kRelatedTarget || percent(below, unrelated) < kUnrelatedTarget) continue;
        if (!range) range.emplace(cut, cut);
        range->second = cut;
    }
    return range;
}

} // namespace

int main(int argc, char** argv)
{
    std::string table = ZELKOR_WORD_VECTORS_TABLE;
    std::string set;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--table" && i + 1 < argc) table = argv[++i];
        else if (arg == "--check") check = true;
        else set = arg;
    }
    if (set.empty()) {
        std::fprintf(stderr, "usage: %s [--table <vectors.bin>] [--check] <pairs.tsv>\n", argv[0]);
        return 2;
    }
    const LiveWordEmbedding embedding(table);
    if (!embedding.available()) {
        std::fprintf(stderr, "no usable word vectors at %s\n", table.c_str());
        return 1;
    }
    std::ifstream in(set);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", set.c_str());
        return 1;
    }

    std::vector<Pair> pairs;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        auto pair = parse(line);
        if (!pair) {
            std::fprintf(stderr, "%s:%d: not label<TAB>work<TAB>title\n", set.c_str(), lineNumber);
            return 1;
        }
        pair->score = WorkRelevance::score(embedding, WorkRelevance::Work{pair->work, {}},
            WorkRelevance::Foreground{std::nullopt, std::nullopt, pair->title});
        pairs.push_back(std::move(*pair));
    }

    int related = 0, relatedAbove = 0, unrelated = 0, unrelatedBelow = 0, unrelatedFarBelow = 0;
    for (const auto& p : pairs) {
        const std::string shown = p.score ? std::to_string(*p.score).substr(0, 5) : "none";
        std::printf("%d\t%s\t%s\t%s\n", p.related ? 1 : 0, shown.c_str(), p.work.c_str(), p.title.c_str());
        if (p.related) {
            ++related;
            if (p.score && *p.score >= kRelevantCut) ++relatedAbove;
        } else {
            ++unrelated;
            if (!p.score || *p.score < kRelevantCut) ++unrelatedBelow;
            if (!p.score || *p.score < kShadowCut) ++unrelatedFarBelow;
        }
    }
    const double r = percent(relatedAbove, related), u = percent(unrelatedBelow, unrelated);
    const double v = percent(unrelatedFarBelow, unrelated), auc = areaUnderCurve(pairs);
    if (const auto cuts = cutsMeetingTargets(pairs))
        std::printf("cuts meeting both targets: %.3f to %.3f\n", cuts->first, cuts->second);
    else
        std::printf("cuts meeting both targets: none\n");
    std::printf("pairs %zu; related at or above 0.55: %.0f%%; unrelated below 0.55: %.0f%%; unrelated below 0.40: %.0f%%; AUC %.2f\n",
        pairs.size(), r, u, v, auc);
    if (check && (auc < 0.90 || r < kRelatedTarget)) return 1;
    return 0;
}
