#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A read-only table of word vectors laid out to be used in place from a
// memory-mapped file: a header, an open-addressing hash index, the word
// entries, the vectors (unit length, 32-bit floats) and the words' bytes.
// The build makes it once from the fetched vectors; the program maps it.
// The header's magic carries the format's version, which also covers how
// the vectors were prepared: a table an older build made does not open, so
// the program never scores with vectors of another kind.
// Lookups read only and may run on any number of threads at once.
class WordVectorTable {
public:
    // Checks the header and that every part lies inside `bytes`, which must
    // outlive the table. Nothing when the bytes do not hold a table.
    static std::optional<WordVectorTable> open(std::span<const std::byte> bytes);

    // The bytes of a table holding `words` (the first of a repeated word
    // wins) with their vectors, `dimensions` floats each, in `vectors`.
    // Vectors are scaled to unit length; a word whose vector has no length
    // is left out. The words keep their order, which callers give most
    // frequent first.
    static std::string build(const std::vector<std::string>& words, const std::vector<float>& vectors,
        std::uint32_t dimensions);

    // The word's vector; empty when the word is not in the table.
    std::span<const float> vector(std::string_view word) const;

    // The word's place in the table's order (0 first); none when the word
    // is not in the table.
    std::optional<std::uint32_t> rank(std::string_view word) const;

    std::uint32_t dimensions() const { return dimensions_; }
    std::uint32_t size() const { return count_; }

private:
    WordVectorTable() = default;

    const std::byte* base_ = nullptr;
    std::uint32_t dimensions_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t bucketMask_ = 0;
    std::uint64_t bucketsOffset_ = 0;
    std::uint64_t entriesOffset_ = 0;
    std::uint64_t vectorsOffset_ = 0;
    std::uint64_t poolOffset_ = 0;
    std::uint64_t poolSize_ = 0;
};
