/*
 * Tests the type scale: every role's point size at the three text sizes, default weight and
 * tracking; half-away-from-zero rounding; exact-only lookup of steps and role names; and
 * TextScale's change notifications.
 */
#include "kit/TextScale.h"
#include "kit/Type.h"
#include "records/TextSizePref.h"
#include "records/ThemePref.h"

#include <gtest/gtest.h>

#include <cmath>

using Type::Role;
using Type::Weight;

namespace {

// One expected row per role: sizes at the standard, larger and largest text settings, then the
// default weight and letter spacing.
struct RoleRow {
    Role role;
    int standard, larger, largest;
    Weight weight;
    double tracking;
};

// Every role at the three text sizes, with its default weight and spacing.
constexpr RoleRow kRoles[] = {
    {Role::displayTitle, 34, 39, 44, Weight::bold, -0.5},
    {Role::heroTitle, 30, 35, 39, Weight::bold, 0},
    {Role::pageTitle, 26, 30, 34, Weight::bold, -0.3},
    {Role::screenTitle, 22, 25, 29, Weight::bold, 0},
    {Role::cardTitle, 17, 20, 22, Weight::semibold, 0},
    {Role::sectionTitle, 15, 17, 20, Weight::semibold, 0},
    {Role::lead, 15, 17, 20, Weight::regular, 0},
    {Role::headline, 13, 15, 17, Weight::semibold, 0},
    {Role::body, 13, 15, 17, Weight::regular, 0},
    {Role::navLabel, 14, 16, 18, Weight::regular, 0},
    {Role::callout, 12, 14, 16, Weight::regular, 0},
    {Role::label, 11, 13, 14, Weight::medium, 0},
    {Role::footnote, 12, 14, 16, Weight::regular, 0},
    {Role::micro, 11, 13, 14, Weight::heavy, 0.6},
};

} // namespace

TEST(TypeTest, EveryRoleAtEveryTextSize)
{
    // Matching the table length to allRoles makes a new role without a row fail here.
    ASSERT_EQ(std::size(kRoles), Type::allRoles.size());
    for (const auto& row : kRoles) {
        SCOPED_TRACE(std::string(Type::name(row.role)));
        // The rows fit factors of 1.15 and 1.3. For example, heroTitle 30 × 1.15 = 34.5 rounds to
        // 35, and sectionTitle 15 × 1.3 = 19.5 rounds to 20.
        EXPECT_EQ(Type::pointSize(row.role, textScaleFactor(TextSizePref::standard)), row.standard);
        EXPECT_EQ(Type::pointSize(row.role, textScaleFactor(TextSizePref::larger)), row.larger);
        EXPECT_EQ(Type::pointSize(row.role, textScaleFactor(TextSizePref::largest)), row.largest);
        EXPECT_EQ(Type::defaultWeight(row.role), row.weight);
        EXPECT_EQ(Type::tracking(row.role), row.tracking);
        // Each role's name must read back to the same role.
        EXPECT_EQ(Type::roleNamed(Type::name(row.role)), row.role);
    }
}

TEST(TypeTest, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(Type::scaled(30, 1.15), 35); // 34.5
    EXPECT_EQ(Type::scaled(15, 1.3), 20);  // 19.5
    EXPECT_EQ(Type::scaled(11, 1.15), 13); // 12.65
    EXPECT_EQ(Type::scaled(28, 1.15), 32); // the pill height steps
    EXPECT_EQ(Type::scaled(28, 1.3), 36);
    // Negative halves round away from zero too: −1.5 becomes −2, not −1.
    EXPECT_EQ(Type::scaled(-1.5, 1.0), -2);
    EXPECT_EQ(Type::scaled(13, std::nan("")), 13); // a broken factor leaves sizes alone
}

TEST(TypeTest, StepsAndNamesReadBackOnlyExactly)
{
    // Only an exact step size maps back; 16 and 11.0001 match no step.
    EXPECT_EQ(Type::stepOfSize(17), Type::Step::card);
    EXPECT_EQ(Type::stepOfSize(16), std::nullopt);
    EXPECT_EQ(Type::stepOfSize(11.0001), std::nullopt);
    // Role names are case-sensitive.
    EXPECT_EQ(Type::roleNamed("Body"), std::nullopt);
    EXPECT_EQ(Type::roleNamed("body"), Role::body);
    for (auto step : Type::allSteps) EXPECT_EQ(Type::stepOfSize(Type::size(step)), step);
}

// The factor starts at 1.0, so setting 1.0 again is silent, and so is repeating 1.15; only real
// changes reach the observer.
TEST(TextScaleTest, TellsObserversOfRealChangesOnly)
{
    TextScale scale;
    std::vector<double> heard;
    auto subscription = scale.onChanged([&](double f) { heard.push_back(f); });
    EXPECT_EQ(scale.factor(), 1.0);
    scale.setFactor(1.0);
    scale.setFactor(1.15);
    scale.setFactor(1.15);
    scale.setFactor(1.3);
    EXPECT_EQ(heard, (std::vector<double>{1.15, 1.3}));
    scale.setFactor(std::nan(""));
    scale.setFactor(std::nan(""));
    EXPECT_EQ(heard.size(), 4u); // not-a-number never equals the old value
}
