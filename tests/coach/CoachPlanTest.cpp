/*
 * Checks how CoachPlan routes a batch of assistant intents given the full-control flag, how it
 * reorders intents before they run, and how many verbs CoachVerbs::declared lists for each pair of
 * flags. The shared constants each hold one intent of a single kind, so a case builds its batch by
 * listing them.
 */
#include "coach/CoachPlan.h"

#include <gtest/gtest.h>

using I = AssistantIntent;

namespace {

const I kDelete{I::DeleteCommitment{"c"}};
const I kEdit{I::EditCommitment{"c", "title", "x"}};
const I kMoveDone{I::MoveDone{}};
// A finish with an outcome and a bare finish are separate constants because they route
// differently: alone, the first asks confirmFirst and the second goes oneByOne.
const I kFinishDone{I::Finish{CoachFinishOutcome::done}};
const I kFinishBare{I::Finish{}};
const I kMarkDone{I::MarkDone{"c"}};
const I kForget{I::ForgetWorkspace{"w"}};
const I kSetLength{I::SetLength{"c", 25}};
const I kSetAside{I::SetAside{"c"}};
const I kPutBack{I::PutBack{"c"}};
const I kAdd{I::AddCommitment{ShapedProposal(nlohmann::json{{"title", "B"}})}};
const I kPause{I::Pause{}};
const I kExtend{I::Extend{10}};
const I kNext{I::NextMove{}};
const I kReschedule{I::Reschedule{"c", {}}};

TEST(CoachPlanTest, Routes)
{
    // Each row gives a label that names the failing case, a batch of intents, the full-control
    // flag and the route that batch must get.
    struct Case {
        const char* name;
        std::vector<I> intents;
        bool fullControl;
        CoachRoute route;
    };
    // With full control off, even a delete with a set length goes one by one. With it on, delete,
    // edit and move-done alone stay oneByOne, but a delete joined by a pause asks first. Mark-done
    // and forget ask first even alone. Set aside, put back and add act at once, as does a bare
    // finish that comes with a set length.
    const std::vector<Case> cases = {
        {"full control off", {kDelete, kSetLength}, false, CoachRoute::oneByOne},
        {"empty", {}, true, CoachRoute::oneByOne},
        {"delete alone", {kDelete}, true, CoachRoute::oneByOne},
        {"edit alone", {kEdit}, true, CoachRoute::oneByOne},
        {"move done alone", {kMoveDone}, true, CoachRoute::oneByOne},
        {"delete with another", {kDelete, kPause}, true, CoachRoute::confirmFirst},
        {"finish with outcome", {kFinishDone}, true, CoachRoute::confirmFirst},
        {"finish without outcome", {kFinishBare}, true, CoachRoute::oneByOne},
        {"bare finish with set length", {kFinishBare, kSetLength}, true, CoachRoute::actNow},
        {"mark done alone", {kMarkDone}, true, CoachRoute::confirmFirst},
        {"forget alone", {kForget}, true, CoachRoute::confirmFirst},
        {"set aside", {kSetAside}, true, CoachRoute::actNow},
        {"put back", {kPutBack}, true, CoachRoute::actNow},
        {"add", {kAdd}, true, CoachRoute::actNow},
        {"pause and extend", {kPause, kExtend}, true, CoachRoute::oneByOne},
        {"next move and reschedule", {kNext, kReschedule}, true, CoachRoute::actNow},
    };
    // Streaming the name into the expectation labels which row failed.
    for (const auto& c : cases) EXPECT_EQ(CoachPlan::route(c.intents, c.fullControl), c.route) << c.name;
}

TEST(CoachPlanTest, Order)
{
    // The two starts differ only in title, so the second expectation can show that starts keep
    // their given order among themselves.
    const I startA{I::StartSession{"A", {}, {}}};
    const I startB{I::StartSession{"B", {}, {}}};
    // Pause comes first, then the add, then the start; below, a next move comes before two starts,
    // and set aside, pause and delete are left as given.
    EXPECT_EQ(CoachPlan::ordered({startA, kAdd, kPause}), (std::vector<I>{kPause, kAdd, startA}));
    EXPECT_EQ(CoachPlan::ordered({startB, startA, kNext}), (std::vector<I>{kNext, startB, startA}));
    EXPECT_EQ(CoachPlan::ordered({kSetAside, kPause, kDelete}), (std::vector<I>{kSetAside, kPause, kDelete}));
}

TEST(CoachPlanTest, DeclaredVerbs)
{
    // The first flag adds six verbs ending with forget_workspace; the second adds one, dump_edit,
    // after allow_always at index 23. Together they give 24 + 6 + 1 = 31.
    EXPECT_EQ(CoachVerbs::declared(false, false).size(), 24u);
    const auto dump = CoachVerbs::declared(false, true);
    ASSERT_EQ(dump.size(), 25u);
    EXPECT_EQ(dump[23], "allow_always");
    EXPECT_EQ(dump[24], "dump_edit");
    const auto workspace = CoachVerbs::declared(true, false);
    ASSERT_EQ(workspace.size(), 30u);
    EXPECT_EQ(workspace.back(), "forget_workspace");
    EXPECT_EQ(CoachVerbs::declared(true, true).size(), 31u);
}

} // namespace
