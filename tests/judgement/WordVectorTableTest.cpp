/*
 * Tests the word vector table and the code around it. WordVectorTable::build packs a word list and
 * a flat, row-major component array into bytes, and open validates those bytes before serving
 * size, dimensions, unit vectors and ranks. WordVectorConverter reads a JSON package into Vectors
 * and can remove shared directions before building. LiveWordEmbedding loads a table file once,
 * reports whether it is available, and serves vectors and a signed squared-cosine distance from
 * any thread.
 */
#include "judgement/LiveWordEmbedding.h"
#include "judgement/WordVectorTable.h"
#include "platform/AtomicFile.h"
#include "WordVectorConverter.h"

#include "TempFolder.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

// The span borrows text's storage, so it is valid only while that string lives; tests keep the
// built bytes in a named string for as long as the table is used.
std::span<const std::byte> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// Euclidean norm summed in double, used to check that stored vectors are unit length.
double length(std::span<const float> v)
{
    double sum = 0;
    for (float x : v) sum += double(x) * x;
    return std::sqrt(sum);
}

// The package's shape, in miniature: bookkeeping keys, the vocabulary most
// frequent first, then each vector followed by its norm and index.
constexpr const char* kPackageJson = R"({"precision":8,"l2NormIndex":3,"wordIndex":4,"size":5,"dimensions":3,
  "words":["the","cat","dog","the","zebra"],
  "vectors":{"the":[1,0,0,1.0,0],"cat":[0,3,4,5.0,1],"dog":[0.5,0.5,0,0.7,2],"zebra":[0,0,9,9.0,4]},
  "unkVector":[0,0,0,0,-1]})";

} // namespace

TEST(WordVectorTableTest, BuildsAndLooksUpUnitVectors)
{
    // Rows of three values: alpha (3,4,0), beta (0,0,2), a second alpha (9,9,9) and zero (0,0,0).
    // The first alpha is the one kept, since 3/5 and 4/5 give 0.6 and 0.8.
    const std::string bytes = WordVectorTable::build({"alpha", "beta", "alpha", "zero"}, {3, 4, 0, 0, 0, 2, 9, 9, 9, 0, 0, 0}, 3);
    const auto table = WordVectorTable::open(bytesOf(bytes));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 2u); // the repeated word and the vector without length are left out
    EXPECT_EQ(table->dimensions(), 3u);
    const auto alpha = table->vector("alpha");
    ASSERT_EQ(alpha.size(), 3u);
    EXPECT_FLOAT_EQ(alpha[0], 0.6f);
    EXPECT_FLOAT_EQ(alpha[1], 0.8f);
    EXPECT_NEAR(length(table->vector("beta")), 1.0, 1e-6);
    EXPECT_TRUE(table->vector("zero").empty());
    // Lookups are exact and case-sensitive, and the empty word finds nothing.
    EXPECT_TRUE(table->vector("Alpha").empty());
    EXPECT_TRUE(table->vector("").empty());
}

TEST(WordVectorTableTest, WordsKeepTheirOrderAsRanks)
{
    // Rows of two: the (1,0), none (0,0), cat (0,1), the (1,1) and dog (0,1). Ranks count only the
    // entries that were kept, in their order.
    const std::string bytes = WordVectorTable::build({"the", "none", "cat", "the", "dog"}, {1, 0, 0, 0, 0, 1, 1, 1, 0, 1}, 2);
    const auto table = WordVectorTable::open(bytesOf(bytes));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rank("the"), 0u);
    EXPECT_EQ(table->rank("cat"), 1u); // the word without a vector takes no place
    EXPECT_EQ(table->rank("dog"), 2u);
    EXPECT_EQ(table->rank("none"), std::nullopt);
}

TEST(WordVectorTableTest, ConversionRemovesTheCommonOffsetAndTheDominantDirection)
{
    // Four words share an offset of 10 along x and spread most along y; z
    // and w carry what tells them apart.
    WordVectorConverter::Vectors vectors;
    vectors.dimensions = 4;
    vectors.words = {"a", "b", "c", "d"};
    vectors.components = {10, 5, 1, 0, 10, -5, 1, 0, 10, 4, 0, 1, 10, -4, 0, 1};
    // Worked through: the mean is (10, 0, 0.5, 0.5), so "a" centres to (0, 5, 0.5, -0.5). The y
    // axis carries all the spread, and removing one direction zeroes it. That leaves z = 0.5 and w
    // = -0.5 for "a", and w = 1 - 0.5 = 0.5 for "d" at index 15.
    WordVectorConverter::removeCommonDirections(vectors, 1);
    for (std::size_t w = 0; w < 4; ++w) {
        EXPECT_NEAR(vectors.components[w * 4 + 0], 0, 1e-4) << vectors.words[w];
        EXPECT_NEAR(vectors.components[w * 4 + 1], 0, 1e-4) << vectors.words[w];
    }
    EXPECT_NEAR(vectors.components[2], 0.5, 1e-4); // the first word less the mean
    EXPECT_NEAR(vectors.components[3], -0.5, 1e-4);
    EXPECT_NEAR(vectors.components[15], 0.5, 1e-4); // the last word

    // A table of the earlier format, whose vectors were not prepared so, does
    // not open.
    std::string older = WordVectorTable::build({"a"}, {1, 0}, 2);
    // Only this one byte differs from what build wrote, so the refusal rests on it alone.
    older[7] = '1';
    EXPECT_FALSE(WordVectorTable::open(bytesOf(older)));
}

// Covers an empty span, a table one byte short, a changed first byte, and a word count far larger
// than the bytes can hold; each makes open return nothing.
TEST(WordVectorTableTest, RejectsBytesThatAreNoTable)
{
    const std::string good = WordVectorTable::build({"alpha"}, {1, 0}, 2);
    EXPECT_FALSE(WordVectorTable::open(bytesOf("")));
    EXPECT_FALSE(WordVectorTable::open(bytesOf(good.substr(0, good.size() - 1)))); // cut short
    std::string wrongMagic = good;
    wrongMagic[0] = 'X';
    EXPECT_FALSE(WordVectorTable::open(bytesOf(wrongMagic)));
    std::string hugeCount = good;
    hugeCount[12] = '\x7F'; // the word count
    EXPECT_FALSE(WordVectorTable::open(bytesOf(hugeCount)));

    // An index whose every bucket is taken must not trap a lookup.
    std::string fullIndex = good;
    std::uint32_t bucketCount;
    // Reads the bucket count stored at offset 16 and writes slot 1 into every 4-byte bucket from
    // offset 64 on. No bucket is left empty, so a lookup of an absent word must still stop and
    // return an empty vector.
    std::memcpy(&bucketCount, fullIndex.data() + 16, 4);
    for (std::uint32_t b = 0; b < bucketCount; ++b) {
        const std::uint32_t slot = 1;
        std::memcpy(fullIndex.data() + 64 + b * 4, &slot, 4);
    }
    const auto table = WordVectorTable::open(bytesOf(fullIndex));
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->vector("missing").empty());
}

TEST(WordVectorTableTest, ConverterKeepsTheMostFrequentWordsWithVectors)
{
    std::istringstream json(kPackageJson);
    WordVectorConverter::Vectors vectors;
    std::string error;
    // With a limit of 3, the repeated "the" counts once, so "the", "cat" and "dog" fill the limit.
    // Each entry's five values are cut to the first three, and read keeps the raw values: cat
    // stays (0,3,4), not unit length.
    ASSERT_TRUE(WordVectorConverter::read(json, 3, vectors, error)) << error;
    EXPECT_EQ(vectors.dimensions, 3u);
    EXPECT_EQ(vectors.words, (std::vector<std::string>{"the", "cat", "dog"})); // "the" counts once; "zebra" is past the limit
    EXPECT_EQ(vectors.components, (std::vector<float>{1, 0, 0, 0, 3, 4, 0.5f, 0.5f, 0}));

    // A truncated document fails with a message set in error; a package without "dimensions" fails
    // too.
    std::istringstream broken(R"({"dimensions":3,"words":["a"],"vectors":{"a":[1,2)");
    EXPECT_FALSE(WordVectorConverter::read(broken, 10, vectors, error));
    EXPECT_FALSE(error.empty());
    std::istringstream noDimensions(R"({"words":["a"],"vectors":{"a":[1,2,3]}})");
    EXPECT_FALSE(WordVectorConverter::read(noDimensions, 10, vectors, error));
}

TEST(WordVectorTableTest, LiveEmbeddingMapsTheTableOnceFromAnyThread)
{
    TempFolder temp;
    const auto path = temp / "vectors.bin";
    ASSERT_TRUE(AtomicFile::write(path, WordVectorTable::build({"cat", "dog"}, {0, 3, 4, 1, 0, 0}, 3)));
    const LiveWordEmbedding embedding(path);

    bool availableOnThread = false;
    // available() runs on another thread while the main thread looks up "cat"; both must see the
    // one loaded table.
    std::thread other([&] { availableOnThread = embedding.available(); });
    const auto cat = embedding.vector("cat");
    other.join();
    EXPECT_TRUE(availableOnThread);
    ASSERT_EQ(cat.size(), 3u);
    // cat (0,3,4) is stored as (0, 0.6, 0.8). Dog (1,0,0) is orthogonal to it, so their cosine
    // distance is 1.
    EXPECT_FLOAT_EQ(cat[2], 0.8f);
    EXPECT_NEAR(WordEmbedding::cosineDistance(cat, embedding.vector("dog")), 1.0, 1e-6);
    EXPECT_TRUE(embedding.vector("bird").empty());
}

TEST(WordVectorTableTest, LiveDistanceSquaresTheCosineKeepingItsSign)
{
    TempFolder temp;
    const auto path = temp / "vectors.bin";
    // Unit vectors at cosines 1, 0.6, 0, -0.6 and -1 from "work".
    ASSERT_TRUE(AtomicFile::write(path, WordVectorTable::build({"work", "same", "near", "apart", "away", "opposite"},
                                                               {1, 0, 1, 0, 0.6f, 0.8f, 0, 1, -0.6f, 0.8f, -1, 0}, 2)));
    // distance is 1 minus the cosine squared with the cosine's sign kept. Cosine 0.6 gives 1 -
    // 0.36 = 0.64 and cosine -0.6 gives 1.36. Against an empty vector it gives NaN.
    const LiveWordEmbedding embedding(path);
    const auto work = embedding.vector("work");
    const struct { const char* word; double distance; } cases[] = {
        {"same", 0}, {"near", 1 - 0.36}, {"apart", 1}, {"away", 1 + 0.36}, {"opposite", 2}};
    for (const auto& c : cases)
        EXPECT_NEAR(embedding.distance(work, embedding.vector(c.word)), c.distance, 1e-6) << c.word;
    EXPECT_TRUE(std::isnan(embedding.distance(work, embedding.vector("bird"))));
    EXPECT_TRUE(embedding.vector("bird").empty());
}

TEST(WordVectorTableTest, MissingOrDamagedTableStaysUnavailable)
{
    TempFolder temp;
    // A missing file leaves the embedding unavailable, and every lookup returns empty.
    const LiveWordEmbedding missing(temp / "none.bin");
    EXPECT_FALSE(missing.available());
    EXPECT_TRUE(missing.vector("cat").empty());

    ASSERT_TRUE(AtomicFile::write(temp / "damaged.bin", "ZWVT0001 but nothing else"));
    const LiveWordEmbedding damaged(temp / "damaged.bin");
    EXPECT_FALSE(damaged.available());
    // Replacing the file later changes nothing: the first answer holds.
    ASSERT_TRUE(AtomicFile::write(temp / "damaged.bin", WordVectorTable::build({"cat"}, {1}, 1)));
    EXPECT_FALSE(damaged.available());
}
