#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// English word vectors. The live implementation maps a table of real
// vectors built at build time; tests give small vectors of their own. Every
// member may be called from any thread at once.
class WordEmbedding {
public:
    virtual ~WordEmbedding() = default;

    // False when no vectors can be had (the table is missing or damaged).
    // The first call may load them; the answer never changes afterwards.
    virtual bool available() const = 0;

    // The vector of a lower-case word; empty when the word is unknown or no
    // vectors are available. Valid as long as the embedding lives.
    virtual std::span<const float> vector(std::string_view word) const = 0;

    // The word's place when the vocabulary is ordered most frequent first
    // (0 for the commonest word); none when the word is unknown or the
    // embedding keeps no such order.
    virtual std::optional<std::uint32_t> frequencyRank(std::string_view word) const = 0;

    // 1 minus the cosine of the angle between two vectors: 0 for the same
    // direction, 2 for opposite ones; NaN when either has no length or their
    // sizes differ.
    static double cosineDistance(std::span<const float> a, std::span<const float> b);

    // The embedding's own cosine-type distance between two of its vectors,
    // from 0 (same direction) to 2 (opposite); NaN as for cosineDistance.
    // Plain cosine distance unless the vectors call for a sharper scale.
    virtual double distance(std::span<const float> a, std::span<const float> b) const
    {
        return cosineDistance(a, b);
    }

    // An embedding with no vectors, for where none could be had.
    static const WordEmbedding& unavailableEmbedding();
};
