/*
 * Tests AssistantIntent::parse, which turns a JSON array of objects into typed intents. If the
 * outer shape is wrong the whole parse is empty, while a single unknown or invalid object is
 * dropped on its own. The table of rules checks each type's limits, the trimming and cutting of
 * text, and which optional fields are dropped rather than failing the intent. The last tests check
 * list caps, a text cut that counts graphemes, and type names that convert back to the same
 * strings.
 */
#include "coach/AssistantIntent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using json = nlohmann::json;
using I = AssistantIntent;

namespace {

// Wraps one object in a one-element array, since parse accepts only arrays.
std::vector<AssistantIntent> read(const json& object)
{
    const json array = json::array({object});
    return AssistantIntent::parse(&array);
}

// An empty result means the object was refused.
std::optional<AssistantIntent> one(const json& object)
{
    auto intents = read(object);
    if (intents.size() != 1) return std::nullopt;
    return intents[0];
}

// A single non-object element, such as the string "stuck", empties the whole result. Objects with
// an unknown type or no type are dropped one by one, and extra keys such as x are ignored.
TEST(AssistantIntentTest, ArrayShape)
{
    const json notArray = {{"type", "resume"}};
    EXPECT_TRUE(AssistantIntent::parse(&notArray).empty());
    const json mixed = json::array({{{"type", "resume"}}, "stuck"});
    EXPECT_TRUE(AssistantIntent::parse(&mixed).empty());
    EXPECT_TRUE(AssistantIntent::parse(nullptr).empty());
    const json kept = json::array({{{"type", "resume"}}, {{"type", "nope"}}, json::object(), {{"type", "next_move"}, {"x", 1}}});
    const auto intents = AssistantIntent::parse(&kept);
    ASSERT_EQ(intents.size(), 2u);
    EXPECT_EQ(intents[0].typeName(), "resume");
    EXPECT_EQ(intents[1].typeName(), "next_move");
}

TEST(AssistantIntentTest, Rules)
{
    const std::string long250(250, 'a');
    const std::string name60(60, 'n');
    struct Case {
        const char* name;
        json object;
        std::optional<AssistantIntent> intent;
    };
    // Numbers must be JSON integers, so 2.0 and true are refused. extend refuses 0 and 121 and
    // accepts 120, and set_length accepts 5 through 240. Blank optional text is dropped, but blank
    // required text refuses the intent. plannedAt must be present, and null clears it. direction
    // "up" wins over position, an unknown direction is dropped, and a negative position is
    // dropped. mode must be exactly "as_is". Ids, type and outcome are matched as given, without
    // trimming or case folding.
    const std::vector<Case> cases = {
        {"extend 0", {{"type", "extend"}, {"minutes", 0}}, std::nullopt},
        {"extend 121", {{"type", "extend"}, {"minutes", 121}}, std::nullopt},
        {"extend 120", {{"type", "extend"}, {"minutes", 120}}, I{I::Extend{120}}},
        {"extend 2.0 is not an integer", {{"type", "extend"}, {"minutes", 2.0}}, std::nullopt},
        {"extend true is not an integer", {{"type", "extend"}, {"minutes", true}}, std::nullopt},
        {"set_length 4", {{"type", "set_length"}, {"commitmentId", "c"}, {"minutes", 4}}, std::nullopt},
        {"set_length 241", {{"type", "set_length"}, {"commitmentId", "c"}, {"minutes", 241}}, std::nullopt},
        {"set_length 5", {{"type", "set_length"}, {"commitmentId", "c"}, {"minutes", 5}}, I{I::SetLength{"c", 5}}},
        {"set_length 240", {{"type", "set_length"}, {"commitmentId", "c"}, {"minutes", 240}}, I{I::SetLength{"c", 240}}},
        {"pause blank reason", {{"type", "pause"}, {"reason", "  "}}, I{I::Pause{}}},
        {"pause long reason", {{"type", "pause"}, {"reason", long250}}, I{I::Pause{std::string(200, 'a')}}},
        {"reschedule without plannedAt", {{"type", "reschedule"}, {"commitmentId", "c"}}, std::nullopt},
        {"reschedule null", {{"type", "reschedule"}, {"commitmentId", "c"}, {"plannedAt", nullptr}}, I{I::Reschedule{"c", {}}}},
        {"reschedule number", {{"type", "reschedule"}, {"commitmentId", "c"}, {"plannedAt", 3}}, std::nullopt},
        {"reorder up beats position", {{"type", "reorder_commitment"}, {"commitmentId", "c"}, {"direction", "up"}, {"position", 3}},
            I{I::ReorderCommitment{"c", {}, "up"}}},
        {"reorder other direction", {{"type", "reorder_commitment"}, {"commitmentId", "c"}, {"direction", "left"}, {"position", 3}},
            I{I::ReorderCommitment{"c", 3, {}}}},
        {"reorder negative", {{"type", "reorder_commitment"}, {"commitmentId", "c"}, {"position", -1}}, I{I::ReorderCommitment{"c", {}, {}}}},
        {"allow blank reason", {{"type", "allow_subject"}, {"reason", "   "}}, std::nullopt},
        {"allow keeps spaces", {{"type", "allow_subject"}, {"reason", " for work "}}, I{I::AllowSubject{" for work "}}},
        {"allow always collapses spaces", {{"type", "allow_always"}, {"subject", " Docs   Google  Com "}}, I{I::AllowAlways{"docs google com", {}}}},
        {"allow always without subject", {{"type", "allow_always"}}, std::nullopt},
        {"set_where empty", {{"type", "set_where"}, {"commitmentId", "c"}, {"add", json::array()}, {"remove", {" "}}}, std::nullopt},
        {"create_workspace name cut", {{"type", "create_workspace"}, {"commitmentId", "c"}, {"name", name60}, {"apps", {"Code"}}},
            I{I::CreateWorkspace{"c", std::string(40, 'n'), {"Code"}, {}}}},
        {"create_workspace blank sites", {{"type", "create_workspace"}, {"commitmentId", "c"}, {"sites", {" ", ""}}}, std::nullopt},
        {"add_commitment blank progress",
            {{"type", "add_commitment"}, {"proposal", {{"title", "T"}, {"definitionOfDone", "D"}, {"minimumProgress", " "}}}}, std::nullopt},
        {"start as_is", {{"type", "start_session"}, {"commitmentId", "c"}, {"mode", "as_is"}, {"workspaceId", ""}},
            I{I::StartSession{"c", {}, "as_is"}}},
        {"start other case", {{"type", "start_session"}, {"commitmentId", "c"}, {"mode", "AS_IS"}, {"workspaceId", "w"}},
            I{I::StartSession{"c", "w", {}}}},
        {"start without id", {{"type", "start_session"}, {"commitmentId", ""}}, std::nullopt},
        {"identifier not trimmed", {{"type", "mark_done"}, {"commitmentId", " c "}}, I{I::MarkDone{" c "}}},
        {"edit with empty value", {{"type", "edit_commitment"}, {"commitmentId", "c"}, {"field", "title"}, {"value", ""}},
            I{I::EditCommitment{"c", "title", ""}}},
        {"edit without value", {{"type", "edit_commitment"}, {"commitmentId", "c"}, {"field", "title"}}, std::nullopt},
        {"finish unknown outcome", {{"type", "finish"}, {"outcome", "Done"}}, I{I::Finish{}}},
        {"finish letgo", {{"type", "finish"}, {"outcome", "letgo"}}, I{I::Finish{CoachFinishOutcome::letgo}}},
        {"rename blank", {{"type", "rename_workspace"}, {"workspaceId", "w"}, {"name", " "}}, std::nullopt},
        {"upper-case type", {{"type", "RESUME"}}, std::nullopt},
    };
    // The case name labels each failing comparison.
    for (const auto& c : cases) EXPECT_EQ(one(c.object), c.intent) << c.name;
}

// Thirteen sites are cut to the first twelve.
TEST(AssistantIntentTest, ListsAndGraphemes)
{
    json add = json::array();
    for (int i = 0; i < 13; ++i) add.push_back("site" + std::to_string(i));
    const auto where = one({{"type", "set_where"}, {"commitmentId", "c"}, {"add", add}});
    ASSERT_TRUE(where);
    EXPECT_EQ(where->as<I::SetWhere>()->add.size(), 12u);

    // Forty family emoji are one character each: the cut keeps them whole.
    std::string family;
    // Each family emoji is three code points joined by two zero-width joiners, 4+3+4+3+4 = 18
    // bytes. The name's 41 copies are 738 bytes, and the expected 40 whole copies are the first
    // 720.
    for (int i = 0; i < 41; ++i) family += "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const auto named = one({{"type", "rename_workspace"}, {"workspaceId", "w"}, {"name", family}});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->as<I::RenameWorkspace>()->name, family.substr(0, family.size() / 41 * 40));
}

// These five types carry no fields, so a bare type is enough. Each of the six raw outcome strings
// maps to a finish outcome and back to the same string.
TEST(AssistantIntentTest, TypeNamesRoundTrip)
{
    for (const char* name : {"restore_workspace", "resume", "stuck", "move_done", "next_move"}) {
        const auto intent = one({{"type", name}});
        ASSERT_TRUE(intent) << name;
        EXPECT_EQ(intent->typeName(), name);
    }
    for (const char* raw : {"done", "progress", "little", "blocked", "stopped", "letgo"}) {
        EXPECT_EQ(rawValue(*coachFinishOutcome(raw)), raw);
    }
}

} // namespace
