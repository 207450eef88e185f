/*
 * Checks that JsonRead::parseOutside refuses anything beyond a single JSON value, and accepts one
 * value with whitespace around it.
 */
#include "JsonRead.h"

#include <gtest/gtest.h>

TEST(JsonReadTest, OutsideTextIsOneValueAndNothingAfterIt)
{
    using namespace std::string_literals;
    // The s-suffixed literals keep their embedded NULs, where a plain const char* would end at the
    // first one. 65 nested arrays are refused, so the nesting limit lies below 65.
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"a second value", "{} {}"},
        {"a word after the value", "{\"a\":1} x"},
        {"a NUL and then anything", "{\"a\":1}\0{\"b\":2}"s},
        {"a NUL alone after the value", "[1]\0"s},
        {"a NUL inside a string", "[\"a\0b\"]"s},
        {"nesting past the limit", std::string(65, '[') + std::string(65, ']')},
    };
    for (const auto& [name, text] : refused) EXPECT_TRUE(JsonRead::parseOutside(text).is_discarded()) << name;
    EXPECT_EQ(JsonRead::parseOutside(" {\"a\":1}\r\n"), (Json{{"a", 1}})) << "blanks around the value are fine";
}
