/*
 * Builds a seeded tree for a growth stage, fits it into a W × H view with its base at the lower
 * right, and places ornaments on it. treeGeometry builds the tree twice from the same seed: fully
 * grown to fix the scale, and at the real progress for what is drawn. It then takes anchors from
 * the tips and the deepest limbs. shapeSequence splits a count among shapes by weight and shuffles
 * them by hash, and allocateCanopy pairs those shapes with anchors in hash order.
 */
#include "visuals/GrowthGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace GrowthEngine {

namespace {

// Per stage 0 … 7: recursion depth, tree height as a fraction of H, and canopy width as a fraction
// of the span from 0.24 W to the base at 0.91 W.
constexpr std::array<int, 8> kTreeDepth{0, 0, 1, 2, 3, 4, 5, 6};
constexpr std::array<double, 8> kTreeHeight{0.08, 0.26, 0.40, 0.53, 0.65, 0.75, 0.83, 0.90};
constexpr std::array<double, 8> kTreeWidth{0.0, 0.1, 0.3, 0.55, 0.74, 0.88, 0.97, 1.0};
// Room kept above the tree so its top never touches the edge.
constexpr double kTreeHeadroom = 8;

struct TreeRawLimb {
    TreePt p0, p1, p2;
    double w;
    int depth;
};

struct TreeRawAnchor {
    TreePt at;
    int depth;
    TreePt tan;
    bool tip;
};

// One build of the tree: its draws come from a running state that starts
// at the seed, so both builds branch alike and only the outermost limbs'
// lengths differ.
struct TreeBuild {
    double state;
    double growth;
    int D;
    std::vector<TreeRawLimb> limbs;
    std::vector<TreeRawAnchor> tips;

    // Each draw steps the state by a fixed amount, so a value depends only on the seed and how
    // many draws came before it.
    double draw()
    {
        state += 1.618;
        return noise(state);
    }

    void branch(double x, double y, double A, double len, double width, int depth)
    {
        // Only limbs at the deepest level shrink with growth, from 35 % at 0 to full length at 1,
        // so both builds share every branch point above them.
        const double g = depth == D ? 0.35 + 0.65 * std::clamp(growth, 0.0, 1.0) : 1.0;
        const double L = len * g;
        const double r1 = draw();
        // The control point's angle is jittered by up to ±0.3 radians and capped at 0 (straight
        // up), so it never leans right of vertical.
        const double c = std::min(A + (r1 - 0.5) * 0.6, 0.0);
        const TreePt p0{x, y};
        const TreePt p1{x + 0.55 * L * std::sin(c), y - 0.55 * L * std::cos(c)};
        const TreePt p2{x + L * std::sin(A), y - L * std::cos(A)};
        limbs.push_back({p0, p1, p2, std::max(width, 0.8), depth});
        const TreePt tan{p2.x - p1.x, p2.y - p1.y};
        if (depth >= D) {
            tips.push_back({p2, depth, tan, true});
            return;
        }
        const double r2 = draw();
        const double spread = (1 - 0.08 * depth) * (0.3 + 0.24 * r2);
        const double f = std::max(1 - 0.17 * depth, 0.4);
        bool first = true;
        // Early stops are drawn only past depth 1, about one time in four. A stop records the
        // joint as a tip, and a first stop skips only the left branch.
        if (depth > 1 && draw() < 0.24) {
            tips.push_back({p2, depth, tan, true});
            first = false;
        }
        if (first) {
            const double r4 = draw();
            // Angles are scaled by f, biased 0.09 to the left and capped at 0, so branches never
            // lean right of vertical.
            const double a1 = std::min(f * (A - spread * (0.6 + 0.8 * r4) - 0.09), 0.0);
            const double r5 = draw();
            branch(p2.x, p2.y, a1, (0.7 + 0.14 * r5) * L, 0.66 * width, depth + 1);
        }
        if (depth > 1 && draw() < 0.24) {
            tips.push_back({p2, depth, tan, true});
            return;
        }
        const double r7 = draw();
        const double a2 = std::min(f * (A + spread * (0.6 + 0.8 * r7) - 0.09), 0.0);
        const double r8 = draw();
        branch(p2.x, p2.y, a2, (0.7 + 0.14 * r8) * L, 0.66 * width, depth + 1);
    }
};

double fracOf(double u) { return u - std::floor(u); }

} // namespace

std::string_view ornamentName(OrnamentShape shape)
{
    switch (shape) {
    case OrnamentShape::leaf: return "leaf";
    case OrnamentShape::toothed: return "toothed";
    case OrnamentShape::blossom: return "blossom";
    }
    return "leaf";
}

const OrnamentMix& ornamentMix()
{
    static const OrnamentMix mix{{OrnamentShape::leaf, 0.45}, {OrnamentShape::toothed, 0.45}, {OrnamentShape::blossom, 0.1}};
    return mix;
}

double noise(double v) { return fracOf(std::sin(v * 127.1 + 311.7) * 43758.5453); }

TreeGeometry treeGeometry(int stage, double progress, double seed, double W, double H)
{
    TreeGeometry geo;
    const auto s = static_cast<std::size_t>(std::clamp(stage, 0, 7));
    const int D = kTreeDepth[s];
    const double hT = kTreeHeight[s] * H;
    geo.maxDepth = D;
    // A view too short to hold a tree above its headroom draws none: a
    // negative reach would mirror the tree below its base.
    geo.reach = std::max(std::min(hT, H - kTreeHeadroom), 0.0);
    // Stage 0, too little height or a non-positive W still return reach and depth, but no limbs or
    // anchors.
    if (stage <= 0 || H <= kTreeHeadroom || !(W > 0)) return geo;

    const TreePt B{0.91 * W, H};
    // At depth 0 one limb is the whole height; otherwise the trunk takes 42 %. Trunk width runs
    // from 2.8 at depth 0 to 7 at depth 6.
    const double trunk = D == 0 ? hT : 0.42 * hT;
    const double trunkWidth = (D / 6.0 * 0.6 + 0.4) * 7;
    const auto build = [&](double growth) {
        TreeBuild b{seed, growth, D, {}, {}};
        const double r = b.draw();
        b.branch(B.x, B.y, (r - 0.5) * 0.18 - 0.1, trunk, trunkWidth, 0);
        return b;
    };
    const TreeBuild full = build(1.0);
    const TreeBuild drawn = build(std::clamp(progress, 0.0, 1.0));

    double scaleX = 1, scaleY = 1;
    if (!full.limbs.empty()) {
        double minX = B.x, minY = B.y;
        for (const auto& l : full.limbs)
            for (const auto& p : {l.p0, l.p1, l.p2}) {
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
            }
        // Both scales come from the full tree, so a partly grown tree is drawn at its final scale
        // and grows into its frame.
        scaleY = std::min(hT, H - kTreeHeadroom) / std::max(H - minY, 1.0);
        const double target = (0.91 * W - 0.24 * W) * kTreeWidth[s];
        // Worked: at W 400 and stage 7, the base is at 364, the leftmost point aims at 96, and the
        // target width is 268.
        scaleX = target / std::max(0.91 * W - minX, 1.0);
    }
    const double stroke = std::min(scaleX, scaleY);
    const auto fit = [&](TreePt p) { return TreePt{B.x + (p.x - B.x) * scaleX, B.y + (p.y - B.y) * scaleY}; };

    std::vector<TreeRawAnchor> raw = drawn.tips;
    for (const auto& l : drawn.limbs) {
        // Limbs at the two deepest levels also give two anchors each: the Bézier midpoint and the
        // point at t 0.82, each with its tangent.
        if (l.depth < D - 1) continue;
        const TreePt mid{0.25 * l.p0.x + 0.5 * l.p1.x + 0.25 * l.p2.x, 0.25 * l.p0.y + 0.5 * l.p1.y + 0.25 * l.p2.y};
        raw.push_back({mid, l.depth, {l.p2.x - l.p0.x, l.p2.y - l.p0.y}, false});
        const double t = 0.82;
        const double a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
        const TreePt at{a * l.p0.x + b * l.p1.x + c * l.p2.x, a * l.p0.y + b * l.p1.y + c * l.p2.y};
        const TreePt tan{2 * (1 - t) * (l.p1.x - l.p0.x) + 2 * t * (l.p2.x - l.p1.x), 2 * (1 - t) * (l.p1.y - l.p0.y) + 2 * t * (l.p2.y - l.p1.y)};
        raw.push_back({at, l.depth, tan, false});
    }
    geo.anchors.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto& r = raw[i];
        // Tangents are scaled before atan2 so angles match the fitted tree. Tips turn 0.26 … 0.61
        // radians off the tangent and other anchors 0.96 … 1.40, to the side chosen by ra.
        const double base = std::atan2(r.tan.y * scaleY, r.tan.x * scaleX);
        const double ra = noise(static_cast<double>(i) * 7.7 + seed);
        const double rb = noise(static_cast<double>(i) * 2.9 + seed);
        const double offset = r.tip ? rb * 0.35 + 0.26 : rb * 0.44 + 0.96;
        const TreePt at = fit(r.at);
        geo.anchors.push_back({at.x, at.y, r.depth, ra >= 0.5 ? base + offset : base - offset});
    }
    geo.limbs.reserve(drawn.limbs.size());
    for (const auto& l : drawn.limbs) {
        const TreePt p0 = fit(l.p0), p1 = fit(l.p1), p2 = fit(l.p2);
        const TreePt mid{0.25 * p0.x + 0.5 * p1.x + 0.25 * p2.x, 0.25 * p0.y + 0.5 * p1.y + 0.25 * p2.y};
        geo.limbs.push_back({p0, p1, p2, std::max(l.w * stroke, 0.8), mid, l.depth});
    }
    return geo;
}

std::vector<OrnamentShape> shapeSequence(int n, const OrnamentMix& mix, double seed)
{
    const auto weight = [&](OrnamentShape s) {
        const auto it = mix.find(s);
        return it == mix.end() ? 0.0 : it->second;
    };
    double total = 0;
    for (const auto s : kOrnamentShapes) total += weight(s);
    if (n <= 0 || !(total > 0)) return {};
    std::vector<OrnamentShape> places;
    std::vector<std::pair<double, OrnamentShape>> fractions;
    for (const auto s : kOrnamentShapes) {
        // Largest-remainder split: each shape first gets the floor of its share of n, then
        // leftover places go to the largest fractions; stable_sort keeps ties in kOrnamentShapes
        // order.
        const double quota = weight(s) / total * n;
        const double whole = std::floor(quota);
        places.insert(places.end(), static_cast<std::size_t>(whole), s);
        fractions.emplace_back(quota - whole, s);
    }
    std::stable_sort(fractions.begin(), fractions.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [fraction, s] : fractions)
        if (places.size() < static_cast<std::size_t>(n)) places.push_back(s);
    std::vector<std::pair<double, OrnamentShape>> keyed;
    // A seeded hash key shuffles the shapes so they do not come in runs, and a given seed always
    // gives the same order.
    for (std::size_t i = 0; i < places.size(); ++i) keyed.emplace_back(noise(static_cast<double>(i) * 3.7 + seed), places[i]);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<OrnamentShape> out;
    out.reserve(keyed.size());
    for (const auto& [key, s] : keyed) out.push_back(s);
    return out;
}

std::vector<CanopyPlace> allocateCanopy(const std::vector<TreeAnchor>& anchors, const OrnamentMix& mix, int count, double seed)
{
    // There is at most one ornament per anchor; a zero or negative count gives an empty result.
    const int k = std::min(count, static_cast<int>(anchors.size()));
    const auto shapes = shapeSequence(k, mix, seed);
    if (shapes.empty()) return {};
    std::vector<std::size_t> order(anchors.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> keys(anchors.size());
    for (std::size_t i = 0; i < anchors.size(); ++i) keys[i] = noise(static_cast<double>(i) * 5.3 + seed);
    // Anchors are taken in a seeded hash order of their index, so ornaments spread across the
    // canopy instead of filling the first anchors.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<CanopyPlace> out;
    out.reserve(shapes.size());
    for (std::size_t j = 0; j < shapes.size(); ++j) out.push_back({anchors[order[j]], shapes[j]});
    return out;
}

} // namespace GrowthEngine
