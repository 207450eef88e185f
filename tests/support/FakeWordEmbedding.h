#pragma once

#include "judgement/WordEmbedding.h"

#include <map>
#include <string>
#include <vector>

// A handful of word vectors given by the test, with the frequency ranks it
// gives (none by default: every word then weighs the same); `unavailable`
// stands for a machine without the vector table.
class FakeWordEmbedding final : public WordEmbedding {
public:
    std::map<std::string, std::vector<float>, std::less<>> vectors;
    std::map<std::string, std::uint32_t, std::less<>> ranks;
    bool unavailable = false;

    bool available() const override { return !unavailable; }
    std::span<const float> vector(std::string_view word) const override
    {
        if (unavailable) return {};
        const auto found = vectors.find(word);
        if (found == vectors.end()) return {};
        return found->second;
    }
    std::optional<std::uint32_t> frequencyRank(std::string_view word) const override
    {
        const auto found = ranks.find(word);
        if (unavailable || found == ranks.end()) return std::nullopt;
        return found->second;
    }
};
