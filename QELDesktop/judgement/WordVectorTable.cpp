#include "judgement/WordVectorTable.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

// Version 2: the vectors are centred and rid of their dominant directions
// before they are scaled (see the converter), and kept most frequent first.
constexpr char kMagic[8] = {'Z', 'W', 'V', 'T', '0', '0', '0', '2'};
constexpr std::uint32_t kMaxDimensions = 4096;

// Native byte order: the table is built on the machine that uses it.
struct Header {
    char magic[8];
    std::uint32_t dimensions;
    std::uint32_t count;
    std::uint32_t bucketCount; // a power of two, more than `count`
    std::uint32_t reserved;
    std::uint64_t bucketsOffset; // u32 per bucket: entry index + 1, 0 when empty
    std::uint64_t entriesOffset; // Entry per word
    std::uint64_t vectorsOffset; // count * dimensions floats
    std::uint64_t poolOffset; // the words' bytes
    std::uint64_t poolSize;
};
static_assert(sizeof(Header) == 64);

struct Entry {
    std::uint32_t offset; // into the pool
    std::uint32_t length;
};

std::uint64_t fnv1a(std::string_view word)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : word) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

template <typename T>
T readAt(const std::byte* base, std::uint64_t offset)
{
    T value;
    std::memcpy(&value, base + offset, sizeof value);
    return value;
}

// [offset, offset + size) lies inside a file of `total` bytes.
bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t total)
{
    return offset <= total && size <= total - offset;
}

std::uint64_t alignedTo(std::uint64_t offset, std::uint64_t alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
}

} // namespace

std::optional<WordVectorTable> WordVectorTable::open(std::span<const std::byte> bytes)
{
    if (bytes.size() < sizeof(Header)) return std::nullopt;
    const auto header = readAt<Header>(bytes.data(), 0);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return std::nullopt;
    if (header.dimensions == 0 || header.dimensions > kMaxDimensions) return std::nullopt;
    if (header.bucketCount == 0 || (header.bucketCount & (header.bucketCount - 1)) != 0 || header.bucketCount <= header.count)
        return std::nullopt;
    const std::uint64_t total = bytes.size();
    const bool laidOut = header.bucketsOffset % 4 == 0 && header.entriesOffset % 4 == 0 && header.vectorsOffset % 4 == 0
        && inside(header.bucketsOffset, std::uint64_t(header.bucketCount) * 4, total)
        && inside(header.entriesOffset, std::uint64_t(header.count) * sizeof(Entry), total)
        && inside(header.vectorsOffset, std::uint64_t(header.count) * header.dimensions * sizeof(float), total)
        && inside(header.poolOffset, header.poolSize, total);
    if (!laidOut) return std::nullopt;
    if (reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(float) != 0) return std::nullopt;

    WordVectorTable table;
    table.base_ = bytes.data();
    table.dimensions_ = header.dimensions;
    table.count_ = header.count;
    table.bucketMask_ = header.bucketCount - 1;
    table.bucketsOffset_ = header.bucketsOffset;
    table.entriesOffset_ = header.entriesOffset;
    table.vectorsOffset_ = header.vectorsOffset;
    table.poolOffset_ = header.poolOffset;
    table.poolSize_ = header.poolSize;
    return table;
}

std::span<const float> WordVectorTable::vector(std::string_view word) const
{
    const auto index = rank(word);
    if (!index) return {};
    const auto* floats = reinterpret_cast<const float*>(base_ + vectorsOffset_);
    return {floats + std::uint64_t(*index) * dimensions_, dimensions_};
}

std::optional<std::uint32_t> WordVectorTable::rank(std::string_view word) const
{
    if (!base_) return std::nullopt;
    // A damaged file may have no empty bucket: the probe never walks more
    // than the whole index.
    std::uint64_t bucket = fnv1a(word) & bucketMask_;
    for (std::uint64_t probes = 0; probes <= bucketMask_; ++probes, bucket = (bucket + 1) & bucketMask_) {
        const auto slot = readAt<std::uint32_t>(base_, bucketsOffset_ + bucket * 4);
        if (slot == 0 || slot > count_) return std::nullopt; // an empty bucket ends the probe
        const auto index = slot - 1;
        const auto entry = readAt<Entry>(base_, entriesOffset_ + std::uint64_t(index) * sizeof(Entry));
        if (!inside(entry.offset, entry.length, poolSize_)) return std::nullopt;
        const std::string_view stored(reinterpret_cast<const char*>(base_ + poolOffset_ + entry.offset), entry.length);
        if (stored == word) return index;
    }
    return std::nullopt;
}

std::string WordVectorTable::build(const std::vector<std::string>& words, const std::vector<float>& vectors,
    std::uint32_t dimensions)
{
    std::vector<std::uint32_t> kept; // indexes into `words`
    std::unordered_set<std::string_view> seen;
    for (std::uint32_t i = 0; i < words.size() && std::uint64_t(i + 1) * dimensions <= vectors.size(); ++i) {
        double norm = 0;
        for (std::uint32_t d = 0; d < dimensions; ++d) norm += double(vectors[i * dimensions + d]) * vectors[i * dimensions + d];
        if (norm > 0 && std::isfinite(norm) && seen.insert(words[i]).second) kept.push_back(i);
    }

    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.dimensions = dimensions;
    header.count = static_cast<std::uint32_t>(kept.size());
    header.bucketCount = 1;
    while (header.bucketCount < header.count * 2 + 1) header.bucketCount *= 2; // at most half full
    header.bucketsOffset = sizeof(Header);
    header.entriesOffset = header.bucketsOffset + std::uint64_t(header.bucketCount) * 4;
    header.vectorsOffset = alignedTo(header.entriesOffset + std::uint64_t(header.count) * sizeof(Entry), 64);
    header.poolOffset = header.vectorsOffset + std::uint64_t(header.count) * dimensions * sizeof(float);

    std::vector<std::uint32_t> buckets(header.bucketCount, 0);
    std::vector<Entry> entries;
    std::vector<float> unitVectors;
    std::string pool;
    entries.reserve(kept.size());
    unitVectors.reserve(kept.size() * dimensions);
    for (std::uint32_t n = 0; n < kept.size(); ++n) {
        const auto& word = words[kept[n]];
        entries.push_back({static_cast<std::uint32_t>(pool.size()), static_cast<std::uint32_t>(word.size())});
        pool += word;
        const float* v = &vectors[std::size_t(kept[n]) * dimensions];
        double norm = 0;
        for (std::uint32_t d = 0; d < dimensions; ++d) norm += double(v[d]) * v[d];
        norm = std::sqrt(norm);
        for (std::uint32_t d = 0; d < dimensions; ++d) unitVectors.push_back(static_cast<float>(v[d] / norm));
        auto bucket = fnv1a(word) & (header.bucketCount - 1);
        while (buckets[bucket] != 0) bucket = (bucket + 1) & (header.bucketCount - 1);
        buckets[bucket] = n + 1;
    }
    header.poolSize = pool.size();

    std::string out(header.poolOffset + pool.size(), '\0');
    std::memcpy(out.data(), &header, sizeof header);
    std::memcpy(out.data() + header.bucketsOffset, buckets.data(), buckets.size() * 4);
    if (!entries.empty()) std::memcpy(out.data() + header.entriesOffset, entries.data(), entries.size() * sizeof(Entry));
    if (!unitVectors.empty())
        std::memcpy(out.data() + header.vectorsOffset, unitVectors.data(), unitVectors.size() * sizeof(float));
    std::memcpy(out.data() + header.poolOffset, pool.data(), pool.size());
    return out;
}
