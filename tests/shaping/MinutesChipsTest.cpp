/*
 * Checks MinutesChips, which builds a row of minute chips from its fields and reports a tapped
 * value through the callback. The fields go in order: a value, a flag that turns the value into a
 * prediction, a flag that adds a label chip, a flag that offers "No limit", and the callback.
 * chips(fields) gives each chip's kind, text, help and on state. Building the widget creates one
 * button per chip.
 */
#include "shaping/MinutesChips.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

using Chip = MinutesChips::Chip;
using Kind = Chip::Kind;

namespace {

// The values of the chips that are on, "none" for "No limit".
std::vector<std::string> onChips(const MinutesChips::Fields& fields)
{
    std::vector<std::string> out;
    for (const auto& chip : MinutesChips::chips(fields)) {
        // A chip with no value stands for "No limit".
        if (chip.on) out.push_back(chip.value ? std::to_string(*chip.value) : "none");
    }
    return out;
}

std::vector<Kind> kinds(const MinutesChips::Fields& fields)
{
    std::vector<Kind> out;
    for (const auto& chip : MinutesChips::chips(fields)) out.push_back(chip.kind);
    return out;
}

} // namespace

TEST(MinutesChipsTest, WhichChipsShowAndWhichIsOn)
{
    struct Case {
        const char* name;
        MinutesChips::Fields fields;
        std::vector<Kind> kinds;
        std::vector<std::string> on;
    };
    // Four length chips and a unit chip appear in every case.
    const std::vector<Kind> lengths{Kind::length, Kind::length, Kind::length, Kind::length, Kind::unit};
    // Builds an expected kind list as the head chips, then the fixed block, then the tail chips.
    auto with = [&](std::vector<Kind> head, std::vector<Kind> tail = {}) {
        head.insert(head.end(), lengths.begin(), lengths.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // With the prediction flag set, no chip is on, even with no value. With no value and "No
    // limit" offered, "No limit" is the chip that is on.
    const Case cases[] = {
        {"45 picked", {45, false, false, true, {}}, with({}, {Kind::noLimit}), {"45"}},
        {"a prediction", {37, true, false, true, {}}, with({Kind::prediction}, {Kind::noLimit}), {}},
        {"no value, no limit offered", {std::nullopt, false, false, true, {}}, with({}, {Kind::noLimit}), {"none"}},
        {"no value, no limit not offered", {std::nullopt, false, false, false, {}}, with({}), {}},
        {"measured without a value", {std::nullopt, true, false, true, {}}, with({}, {Kind::noLimit}), {}},
        {"with its label", {25, false, true, false, {}}, with({Kind::label}), {"25"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kinds(c.fields), c.kinds) << c.name;
        EXPECT_EQ(onChips(c.fields), c.on) << c.name;
    }
    // The prediction chip shows its minutes. The first length chip's help names 25 minutes.
    const auto chips = MinutesChips::chips({37, true, false, false, {}});
    EXPECT_EQ(chips[0].text, "37");
    EXPECT_EQ(chips[0].help, "Your sessions on this kind of work run about 37 minutes");
    EXPECT_EQ(chips[1].help, "Run this in a 25 minute session");
}

TEST(MinutesChipsTest, TapsReportTheLengthOrNoLimit)
{
    std::vector<std::optional<std::int64_t>> picked;
    MinutesChips row({37, true, false, true, [&](std::optional<std::int64_t> value) { picked.push_back(value); }});
    const auto buttons = row.findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 6); // the prediction, four lengths, "No limit"
    // All six buttons are clicked, and five values are expected: the four lengths in order, then
    // no limit.
    for (auto* button : buttons) button->click();
    EXPECT_EQ(picked, (std::vector<std::optional<std::int64_t>>{25, 45, 60, 90, std::nullopt}));
}
