#include "judgement/WordEmbedding.h"

#include <cmath>
#include <limits>

double WordEmbedding::cosineDistance(std::span<const float> a, std::span<const float> b)
{
    if (a.size() != b.size() || a.empty()) return std::numeric_limits<double>::quiet_NaN();
    double dot = 0, normA = 0, normB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        dot += double(a[i]) * double(b[i]);
        normA += double(a[i]) * double(a[i]);
        normB += double(b[i]) * double(b[i]);
    }
    if (normA == 0 || normB == 0) return std::numeric_limits<double>::quiet_NaN();
    return 1.0 - dot / std::sqrt(normA * normB);
}

namespace {

class NoVectors final : public WordEmbedding {
public:
    bool available() const override { return false; }
    std::span<const float> vector(std::string_view) const override { return {}; }
    std::optional<std::uint32_t> frequencyRank(std::string_view) const override { return std::nullopt; }
};

} // namespace

const WordEmbedding& WordEmbedding::unavailableEmbedding()
{
    static const NoVectors none;
    return none;
}
