#pragma once

#include <map>
#include <string_view>
#include <vector>

// The geometry half of the growth engine: a seeded tree of curved limbs
// with ornament anchors, fitted into W × H with its base at (0.91 W, H),
// growing up and to the left. Coordinates have y downward; a limb angle is
// measured from straight up, positive towards +x. Pure: the same stage,
// progress, seed and size give the same tree.
namespace GrowthEngine {

enum class OrnamentShape { leaf, toothed, blossom };
inline constexpr OrnamentShape kOrnamentShapes[] = {OrnamentShape::leaf, OrnamentShape::toothed, OrnamentShape::blossom};
std::string_view ornamentName(OrnamentShape shape);

using OrnamentMix = std::map<OrnamentShape, double>;
// leaf 0.45, toothed 0.45, blossom 0.1.
const OrnamentMix& ornamentMix();

struct TreePt {
    double x = 0;
    double y = 0;
    bool operator==(const TreePt&) const = default;
};

struct TreeLimb {
    TreePt p0, p1, p2; // start, control point and end of a quadratic curve
    double w = 0;      // stroke width
    TreePt mid;        // the curve's point at parameter 0.5
    int depth = 0;     // 0 for the trunk
};

struct TreeAnchor {
    double x = 0;
    double y = 0;
    int depth = 0;
    double angle = 0; // atan2(dy, dx) in the view's space: 0 is +x, positive turns downward
};

struct TreeGeometry {
    std::vector<TreeLimb> limbs;
    std::vector<TreeAnchor> anchors;
    double reach = 0; // the full-grown tree's height
    int maxDepth = 0;
};

struct CanopyPlace {
    TreeAnchor at;
    OrnamentShape shape;
};

// frac(sin(v × 127.1 + 311.7) × 43758.5453): [0, 1).
double noise(double v);

TreeGeometry treeGeometry(int stage, double progress, double seed, double W, double H);
// n places shared among the mix's shapes by weight, in a seeded order.
std::vector<OrnamentShape> shapeSequence(int n, const OrnamentMix& mix, double seed);
// min(count, anchors) anchors chosen by a seeded key, each with its shape.
std::vector<CanopyPlace> allocateCanopy(const std::vector<TreeAnchor>& anchors, const OrnamentMix& mix, int count, double seed);

} // namespace GrowthEngine
