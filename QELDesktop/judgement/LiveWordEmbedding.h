#pragma once

#include "judgement/WordEmbedding.h"
#include "judgement/WordVectorTable.h"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>

// The real English word vectors: the table the build converted from the
// fetched GloVe-derived vectors, mapped read-only on first use. A missing or
// damaged table leaves the embedding unavailable for good. Thread-safe: the
// first use maps the file once, whichever thread comes first.
class LiveWordEmbedding final : public WordEmbedding {
public:
    explicit LiveWordEmbedding(std::filesystem::path table);
    ~LiveWordEmbedding() override;
    LiveWordEmbedding(const LiveWordEmbedding&) = delete;
    LiveWordEmbedding& operator=(const LiveWordEmbedding&) = delete;

    bool available() const override;
    std::span<const float> vector(std::string_view word) const override;
    std::optional<std::uint32_t> frequencyRank(std::string_view word) const override;

    // Cosine distance on the cosine squared, sign kept: 1 - c|c|. In a
    // hundred dimensions two unrelated words still have cosines spread about
    // 0.1 either side of zero, so the nearest of a handful of work words sits
    // just past the middle of the scale whatever the page is about. Squaring
    // keeps every word's order of neighbours and both ends of the scale, and
    // pulls chance likeness back to the middle, where relevance expects
    // unrelated words (measured with zelkor-relevance-eval on
    // bench/data/relevance-pairs.tsv).
    double distance(std::span<const float> a, std::span<const float> b) const override;

    // The table's file name, and where the program looks for it: beside its
    // executable (a build tree), then in the installed data folder.
    static constexpr const char* kTableName = "zelkor-word-vectors.bin";
    static std::optional<std::filesystem::path> findTable();

private:
    const WordVectorTable* table() const;

    std::filesystem::path path_;
    mutable std::once_flag loaded_;
    mutable void* mapping_ = nullptr;
    mutable std::size_t mappedSize_ = 0;
    mutable std::optional<WordVectorTable> table_;
};
