#pragma once

#include "judgement/WordEmbedding.h"

#include <map>
#include <string>
#include <vector>

// A handful of word vectors given by the test; `unavailable` stands for a
// machine without the vector table.
class FakeWordEmbedding final : public WordEmbedding {
public:
    std::map<std::string, std::vector<float>, std::less<>> vectors;
    bool unavailable = false;

    bool available() const override { return !unavailable; }
    std::span<const float> vector(std::string_view word) const override
    {
        if (unavailable) return {};
        const auto found = vectors.find(word);
        if (found == vectors.end()) return {};
        return found->second;
    }
};
