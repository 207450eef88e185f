/*
 * Checks ShapedProposal, a card wrapping the coach's JSON object in raw. Typed getters read and
 * validate raw fields, and parse picks the cards out of a reply. Setters normalise user edits, and
 * editedFields remembers the coach's original value for each key the user changed, which settle
 * and change tracking depend on.
 */
#include "shaping/ShapedProposal.h"

#include "platform/Utf8Text.h"
#include "shaping/SessionLengths.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;
using Field = ShapedProposal::Field;

// The three keys parse requires for a card to count as complete.
json proposalObject(const std::string& title)
{
    return {{"title", title}, {"definitionOfDone", "Done: " + title}, {"minimumProgress", "A start"}};
}

// Positive numbers are truncated toward zero (25.9 gives 25). Strings, zero, negatives, null,
// values past int range and a missing key all read as no minutes.
TEST(ShapedProposalTest, PlannedMinutes)
{
    const struct {
        const char* name;
        json value;
        std::optional<int> minutes;
    } cases[] = {
        {"integer", 45, 45},
        {"float whole", 25.0, 25},
        {"float cut toward zero", 25.9, 25},
        {"string", "45", std::nullopt},
        {"zero", 0, std::nullopt},
        {"negative", -5, std::nullopt},
        {"null", nullptr, std::nullopt},
        {"beyond an int", 1e300, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ShapedProposal(json{{"plannedMinutes", c.value}}).plannedMinutes(), c.minutes) << c.name;
    EXPECT_FALSE(ShapedProposal(json::object()).plannedMinutes());
}

// A plan is taken only with two or three complete object cards. Four cards, or entries that are
// not objects, fall back to the proposal. A one-card plan without a proposal yields nothing, and
// one incomplete card spoils the whole plan, as does an incomplete proposal.
TEST(ShapedProposalTest, Parse)
{
    auto incomplete = proposalObject("B");
    incomplete.erase("minimumProgress");
    const struct {
        const char* name;
        json reply;
        std::vector<std::string> titles;
    } cases[] = {
        {"plan of two", {{"plan", {proposalObject("A"), proposalObject("B")}}}, {"A", "B"}},
        {"plan of four falls to the proposal", {{"plan", {proposalObject("A"), proposalObject("B"), proposalObject("C"), proposalObject("D")}}, {"proposal", proposalObject("P")}}, {"P"}},
        {"plan of one without a proposal", {{"plan", {proposalObject("A")}}}, {}},
        {"one incomplete spoils the plan", {{"plan", {proposalObject("A"), incomplete, proposalObject("C")}}}, {}},
        {"incomplete proposal", {{"proposal", incomplete}}, {}},
        {"plan not of objects", {{"plan", {"A", "B"}}, {"proposal", proposalObject("P")}}, {"P"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> titles;
        for (const auto& p : ShapedProposal::parse(c.reply)) titles.push_back(p.title());
        EXPECT_EQ(titles, c.titles) << c.name;
    }
    // Each parsed card gets its own id even from identical objects, so edits and drops target one
    // card.
    const auto twice = ShapedProposal::parse({{"plan", {proposalObject("A"), proposalObject("A")}}});
    EXPECT_NE(twice[0].id, twice[1].id) << "two cards from the same object are different cards";
}

// Text is trimmed, and setting the outcome also sets the title cut to 70 characters, so 90 x's
// leave 70 in the title. The cut counts characters as Utf8Text does. A blank outcome empties both.
// A blank definitionOfDone stays as an empty string, while a blank firstAction removes its key.
// fieldKeys maps editable JSON keys to Field values and leaves out the title.
TEST(ShapedProposalTest, SetText)
{
    const std::string ninety(90, 'x');
    ShapedProposal p(proposalObject("A"));
    p.setText(Field::outcomeStatement, "  " + ninety + "\n");
    EXPECT_EQ(p.raw["outcomeStatement"], ninety);
    EXPECT_EQ(p.raw["title"], std::string(70, 'x'));

    // A family emoji (one character of several code points) across the 70th place.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    p.setText(Field::outcomeStatement, std::string(69, 'a') + family + "tail");
    EXPECT_EQ(p.raw["title"], std::string(69, 'a') + family) << "the title cuts between characters, not inside one";
    EXPECT_EQ(Utf8Text::length(p.raw["title"].get<std::string>()), 70u);

    p.setText(Field::outcomeStatement, "   ");
    EXPECT_EQ(p.raw["outcomeStatement"], "");
    EXPECT_EQ(p.raw["title"], "");

    p.setText(Field::definitionOfDone, " \t");
    EXPECT_EQ(p.raw["definitionOfDone"], "") << "kept, even empty";
    p.setText(Field::firstAction, "Open it");
    EXPECT_EQ(p.firstAction(), "Open it");
    p.setText(Field::firstAction, "  ");
    EXPECT_FALSE(p.raw.contains("firstAction"));
    EXPECT_FALSE(p.firstAction());

    EXPECT_EQ(ShapedProposal::fieldKeys.value("minimumProgress"), Field::minimumProgress);
    EXPECT_FALSE(ShapedProposal::fieldKeys.value("title"));
    EXPECT_EQ(SessionLengths::allowed, (std::array<int, 4>{25, 45, 60, 90}));
}

// A length outside SessionLengths::allowed is ignored, while nullopt stores an explicit null.
// setWorkspace replaces both lists and removes a key whose list is empty. workspaceRemoved lists
// the original apps and sites that are no longer present.
TEST(ShapedProposalTest, MinutesAndWorkspace)
{
    ShapedProposal p(json{{"plannedMinutes", 25}, {"expectedApps", {"Figma"}}, {"expectedWebsites", {"github.com"}}});
    p.setPlannedMinutes(30);
    EXPECT_EQ(p.raw["plannedMinutes"], 25) << "a length not offered changes nothing";
    p.setPlannedMinutes(std::nullopt);
    ASSERT_TRUE(p.raw.contains("plannedMinutes"));
    EXPECT_TRUE(p.raw["plannedMinutes"].is_null());
    p.setWorkspace({}, {"docs.google.com"});
    EXPECT_FALSE(p.raw.contains("expectedApps"));
    EXPECT_EQ(p.expected(), (std::vector<std::string>{"docs.google.com"}));
    EXPECT_EQ(p.workspaceRemoved(), (std::vector<std::string>{"Figma", "github.com"}));
}

// editedFields maps each key the user changed to the coach's original value: null for absent
// minutes, an empty array for absent apps, and 25 when 25 became 60. An outcome edit records only
// outcomeStatement, not the derived title, and typing the original back removes the entry.
TEST(ShapedProposalTest, EditedFields)
{
    const struct {
        const char* name;
        json original;
        std::function<void(ShapedProposal&)> edit;
        json edited;
    } cases[] = {
        {"untouched", proposalObject("A"), [](ShapedProposal&) {}, json::object()},
        {"45 set on none gives null", proposalObject("A"), [](ShapedProposal& p) { p.setPlannedMinutes(45); }, {{"plannedMinutes", nullptr}}},
        {"minutes changed keep the coach's", {{"plannedMinutes", 25}}, [](ShapedProposal& p) { p.setPlannedMinutes(60); }, {{"plannedMinutes", 25}}},
        {"outcome only, not the title", proposalObject("A"), [](ShapedProposal& p) { p.setText(Field::outcomeStatement, "New"); }, {{"outcomeStatement", ""}}},
        {"typing back the original drops the key", proposalObject("A"),
            [](ShapedProposal& p) {
                p.setText(Field::definitionOfDone, "Other");
                p.setText(Field::definitionOfDone, "Done: A");
            },
            json::object()},
        {"sites", {{"expectedWebsites", {"github.com"}}}, [](ShapedProposal& p) { p.setWorkspace({}, {}); }, {{"expectedWebsites", {"github.com"}}}},
        {"apps added where none were", json::object(), [](ShapedProposal& p) { p.setWorkspace({"Figma"}, {}); }, {{"expectedApps", json::array()}}},
    };
    for (const auto& c : cases) {
        ShapedProposal p(c.original);
        c.edit(p);
        EXPECT_EQ(p.editedFields(), c.edited) << c.name;
    }
}

} // namespace
