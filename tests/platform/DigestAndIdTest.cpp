/*
 * Checks Sha256::hex against fixed lower-case hex digests of "abc" and of no input at all. Also
 * checks that 100 ids from Uuid::random are valid, version 4, upper case and all distinct, and
 * that isValid rejects plain text.
 */
#include "platform/Sha256.h"
#include "platform/Uuid.h"

#include <gtest/gtest.h>
#include <set>

TEST(Sha256Test, KnownDigests)
{
    EXPECT_EQ(Sha256::hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256::hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(UuidTest, RandomIsVersionFourUpperCaseAndUnique)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const auto id = Uuid::random();
        ASSERT_TRUE(Uuid::isValid(id)) << id;
        EXPECT_EQ(id[14], '4');
        // In the usual UUID layout, index 14 is the version digit and index 19 is the variant
        // digit, which must be one of 8, 9, A or B.
        EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos);
        EXPECT_EQ(id, [&] { auto u = id; for (auto& c : u) c = char(std::toupper(c)); return u; }());
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_FALSE(Uuid::isValid("not-a-uuid"));
}
