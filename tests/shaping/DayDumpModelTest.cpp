/*
 * Steps DayDumpModel through its writing, picking and proposing stages against FakeShapingMoves,
 * which stores each narrow, shaping, fetch, commit and bind request with its completion so a test
 * answers it when it chooses. Helpers build items and turns: an item carries a tick, an optional
 * commitment id and a place key, and a turn carries items plus the open slots. The tests pin how
 * ticks are held to the slot count, how the user's ticks survive a new turn as overrides, how a
 * commit binds workspaces to new commitments by position, and that completions arriving after the
 * model is gone are still called.
 */
#include "shaping/DayDumpModel.h"

#include "FakeShapingMoves.h"
#include "records/WorkspaceFingerprint.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;
using Stage = DayDumpModel::Stage;

// Text is Line plus the id, which source() returns later; a commitment id marks the item
// committed, and away as place key puts it among away items.
DayDumpItem dumpItem(const std::string& id, bool picked = false, std::optional<std::string> commitment = std::nullopt, std::string where = "screen")
{
    DayDumpItem i;
    i.id = id;
    i.text = "Line " + id;
    i.picked = picked;
    i.commitmentId = std::move(commitment);
    i.placeKey = std::move(where);
    return i;
}

DayDumpTurn turnOf(std::vector<DayDumpItem> items, int slots)
{
    DayDumpTurn t;
    t.items = std::move(items);
    t.openSlots = slots;
    return t;
}

// Required fields first; update merges the extra keys over them, for example an expectedApps list.
ShapedProposal modelPick(const std::string& title, json extra = json::object())
{
    json object{{"title", title}, {"definitionOfDone", "Done"}, {"minimumProgress", "Start"}};
    object.update(extra);
    return ShapedProposal(object);
}

std::vector<std::string> pickedIds(const DayDumpModel& model)
{
    std::vector<std::string> out;
    for (const auto& i : model.items())
        if (i.picked) out.push_back(i.id);
    return out;
}

class DayDumpModelTest : public ::testing::Test {
protected:
    // Narrows to the given items and answers.
    void narrowTo(std::vector<DayDumpItem> items, int slots)
    {
        model.setText("everything on my mind");
        model.narrow(moves);
        // Answers the newest narrow request with a turn of these items and slots.
        fake.narrows.back().second(turnOf(std::move(items), slots), std::nullopt);
    }
    // Shapes, then answers with the picks and the item ids, which pair by position.
    void shapeTo(std::vector<ShapedProposal> picks, std::vector<std::string> ids)
    {
        model.shapeChosen(moves);
        fake.shapings.back().second(DayDumpPicks{std::move(picks), std::move(ids)}, std::nullopt);
    }

    FakeShapingMoves fake;
    ShapingMoves moves = fake.moves();
    DayDumpModel model;
};

TEST_F(DayDumpModelTest, StagesAndNarrowing)
{
    EXPECT_EQ(model.stage(), Stage::writing);
    // Three open slots before any turn has been taken.
    EXPECT_EQ(model.openSlots(), 3);
    model.setText("   \n");
    model.narrow(moves);
    EXPECT_TRUE(fake.narrows.empty()) << "blanks send nothing";

    // Outer spaces are trimmed from what is sent, while the inner line break stays.
    model.setText("  one\ntwo  ");
    model.narrow(moves);
    ASSERT_EQ(fake.narrows.size(), 1u);
    EXPECT_EQ(fake.narrows[0].first, "one\ntwo");
    EXPECT_TRUE(model.busy());
    model.narrow(moves);
    EXPECT_EQ(fake.narrows.size(), 1u) << "nothing while busy";
    // No turn and no error yields the unreadable message and leaves the stage at writing.
    fake.narrows[0].second(std::nullopt, std::nullopt);
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(model.error(), DayDumpModel::kUnreadable);
    EXPECT_EQ(model.stage(), Stage::writing);

    // Four ticked against three slots stand as sent; the user must untick.
    narrowTo({dumpItem("a", true), dumpItem("b", true), dumpItem("c", true), dumpItem("d", true), dumpItem("e")}, 3);
    EXPECT_EQ(model.stage(), Stage::picking);
    EXPECT_FALSE(model.error());
    EXPECT_EQ(model.text(), "");
    EXPECT_EQ(model.pickedCount(), 4);
    EXPECT_FALSE(model.canConfirm());
    // With four picked against three slots, e cannot be ticked; unticking d brings the count to
    // three, so confirm is allowed.
    model.toggle("e");
    EXPECT_EQ(model.pickedCount(), 4) << "no fifth";
    model.toggle("d");
    EXPECT_TRUE(model.canConfirm());

    model.startOver();
    EXPECT_EQ(model.stage(), Stage::writing);
    EXPECT_EQ(model.items().size(), 5u) << "the items stay";
}

TEST_F(DayDumpModelTest, TicksAtTheSlotLimit)
{
    narrowTo({dumpItem("a", true), dumpItem("b", true), dumpItem("c"), dumpItem("x", false, "c1"), dumpItem("w", false, std::nullopt, "away")}, 2);
    // Two slots are filled by a and b, so ticking c is refused.
    model.toggle("c");
    EXPECT_EQ(pickedIds(model), (std::vector<std::string>{"a", "b"})) << "the day is full";
    model.toggle("b");
    model.toggle("c");
    EXPECT_EQ(pickedIds(model), (std::vector<std::string>{"a", "c"}));
    // Overrides keep only where the user differs from the backend: b unticked, c ticked.
    EXPECT_EQ(model.overrides(), (std::map<std::string, bool>{{"b", false}, {"c", true}}));
    model.toggle("x");
    EXPECT_FALSE(model.items()[3].picked) << "a committed item does not change";
    model.toggle("c");
    model.toggle("b");
    EXPECT_TRUE(model.overrides().empty()) << "ticking back to the backend's tick drops the override";
    // Pickable holds a, b and c; x is committed and w is away.
    EXPECT_EQ(model.pickable().size(), 3u);
    EXPECT_EQ(model.away().size(), 1u);
    EXPECT_EQ(model.committed().size(), 1u);

    DayDumpModel none;
    // A turn with zero slots lets nothing be ticked.
    none.adopt(turnOf({dumpItem("a")}, 0));
    none.toggle("a");
    EXPECT_EQ(none.pickedCount(), 0);
    EXPECT_FALSE(none.canConfirm());
}

TEST_F(DayDumpModelTest, AdoptKeepsTheUsersTicksWhileTheBackendHoldsItsOwn)
{
    const struct {
        const char* name;
        std::vector<DayDumpItem> first;
        std::vector<std::string> toggles;
        std::vector<DayDumpItem> later;
        std::vector<std::string> picked;
    } rows[] = {
        {"an untick holds", {dumpItem("a", true), dumpItem("b")}, {"a"}, {dumpItem("a", true), dumpItem("b")}, {}},
        {"the backend unticks too", {dumpItem("a", true), dumpItem("b")}, {"a"}, {dumpItem("a", false), dumpItem("b", true)}, {"b"}},
        {"the backend now ticks what the user ticked", {dumpItem("a"), dumpItem("b")}, {"b"}, {dumpItem("a"), dumpItem("b", true)}, {"b"}},
        {"the item is gone", {dumpItem("a"), dumpItem("b")}, {"b"}, {dumpItem("a"), dumpItem("c")}, {}},
        {"overrides clamp to the slots in item order", {dumpItem("a"), dumpItem("b", true), dumpItem("c", true)}, {"a"},
            {dumpItem("a"), dumpItem("b", true), dumpItem("c", true), dumpItem("d", true)}, {"a", "b", "c"}},
    };
    // Each row ticks in a first turn, toggles, then adopts a later turn: an override holds while
    // the backend disagrees and drops once it agrees or the item is gone. In the last row the
    // user's a plus the backend's b, c and d are cut to three slots in item order, leaving a, b,
    // c.
    for (const auto& row : rows) {
        DayDumpModel m;
        m.adopt(turnOf(row.first, 3));
        for (const auto& id : row.toggles) m.toggle(id);
        m.adopt(turnOf(row.later, 3));
        EXPECT_EQ(pickedIds(m), row.picked) << row.name;
    }

    // With overrides, picks beyond the slots are unticked and lose theirs.
    DayDumpModel clamp;
    clamp.adopt(turnOf({dumpItem("a"), dumpItem("b"), dumpItem("c")}, 3));
    clamp.toggle("a");
    clamp.toggle("b");
    clamp.toggle("c");
    // Slots fall from 3 to 2 while a, b and c all carry overrides, so c is unticked and its
    // override removed.
    clamp.adopt(turnOf({dumpItem("a"), dumpItem("b"), dumpItem("c")}, 2));
    EXPECT_EQ(pickedIds(clamp), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(clamp.overrides().contains("c"));

    // Without overrides a record is taken as it is.
    DayDumpModel plain;
    plain.adopt(turnOf({dumpItem("a", true), dumpItem("b", true), dumpItem("c", true)}, 1));
    EXPECT_EQ(plain.pickedCount(), 3);
}

TEST_F(DayDumpModelTest, AdoptStages)
{
    DayDumpModel m;
    // Neither a missing turn nor one with no items is taken, so slots stay at 3.
    m.adopt(std::nullopt);
    m.adopt(turnOf({}, 2));
    EXPECT_EQ(m.openSlots(), 3) << "nothing taken from an absent or empty record";
    m.setText("new words");
    // Items are taken while text is being written, but the stage stays writing; once the text is
    // blank the stage moves to picking.
    m.adopt(turnOf({dumpItem("a")}, 2));
    EXPECT_EQ(m.stage(), Stage::writing) << "the user is writing";
    EXPECT_EQ(m.items().size(), 1u);
    m.setText("  ");
    m.adopt(turnOf({dumpItem("a")}, 2));
    EXPECT_EQ(m.stage(), Stage::picking);
}

TEST_F(DayDumpModelTest, RefreshIsSkippedWhenOffBusyOrProposing)
{
    bool on = false;
    model.dayDumpOn = [&] { return on; };
    model.refresh(moves);
    EXPECT_TRUE(fake.fetches.empty());
    on = true;
    model.refresh(moves);
    ASSERT_EQ(fake.fetches.size(), 1u);
    fake.fetches[0](turnOf({dumpItem("a", true)}, 3));
    EXPECT_EQ(model.stage(), Stage::picking);

    // Once proposing, refresh does not fetch.
    shapeTo({modelPick("A")}, {"a"});
    model.refresh(moves);
    EXPECT_EQ(fake.fetches.size(), 1u) << "not while proposing";
}

TEST_F(DayDumpModelTest, ShapingPairsProposalsWithTheirItems)
{
    int taps = 0;
    model.playTap = [&] { ++taps; };
    narrowTo({dumpItem("a", true), dumpItem("w", true, std::nullopt, "away"), dumpItem("c")}, 3);
    model.shapeChosen(moves);
    ASSERT_EQ(fake.shapings.size(), 1u);
    // The ticked away item is shaped along with a; c is not ticked, so it is left out.
    EXPECT_EQ(fake.shapings[0].first, (std::vector<std::string>{"a", "w"})) << "an away item ticked is shaped too";
    fake.shapings[0].second(std::nullopt, std::string("Three results are protected today."));
    EXPECT_EQ(model.error(), "Three results are protected today.");
    EXPECT_EQ(model.stage(), Stage::picking);

    const auto oldDraft = model.draftId();
    // Proposal A pairs with w and W with nope, by position; success moves to proposing, taps once
    // and starts a new draft.
    shapeTo({modelPick("A"), modelPick("W")}, {"w", "nope"});
    EXPECT_EQ(model.stage(), Stage::proposing);
    EXPECT_EQ(taps, 1);
    EXPECT_NE(model.draftId(), oldDraft);
    EXPECT_EQ(model.source(model.proposals()[0].id), "Line w");
    EXPECT_EQ(model.source(model.proposals()[1].id), "") << "an id not among the items";

    // Dropping a proposal removes its paired id; dropping the last one returns to picking.
    model.drop(model.proposals()[0].id);
    EXPECT_EQ(model.itemIds(), (std::vector<std::string>{"nope"}));
    model.drop(model.proposals()[0].id);
    EXPECT_EQ(model.stage(), Stage::picking) << "the last proposal dropped";
}

TEST_F(DayDumpModelTest, CommitBindsEachNewCommitmentByPosition)
{
    narrowTo({dumpItem("a", true), dumpItem("b", true), dumpItem("c", true)}, 3);
    shapeTo({modelPick("A", {{"expectedApps", {"Figma"}}}), modelPick("B", {{"expectedWebsites", {"github.com"}}}), modelPick("C")}, {"a", "b", "c"});
    WorkspaceLaunchResource figma;
    figma.subject = {WorkspaceSubject::Kind::app, "figma"};
    model.addDraftResource(figma);
    // Adding the same subject twice keeps one resource.
    model.addDraftResource(figma);
    EXPECT_EQ(model.draftResources().size(), 1u);
    const auto draft = model.draftId();

    int done = 0;
    model.commit(moves, [&] { ++done; });
    ASSERT_EQ(fake.commits.size(), 1u);
    EXPECT_EQ(fake.commits[0].itemIds, (std::vector<std::string>{"a", "b", "c"}));
    // Edits while the commit travels do not change what it binds.
    model.setWorkspace(model.proposals()[0].id, {"Notes"}, {});
    model.drop(model.proposals()[2].id);
    EXPECT_EQ(model.proposals().size(), 3u) << "no drop during a commit";

    // Failure leaves done uncalled, keeps the proposals and binds nothing.
    fake.commits[0].done(std::nullopt, {}, std::string("Couldn\\u2019t reach Zelkor. Check your connection and try again."));
    EXPECT_EQ(done, 0) << "a failure does not call done";
    EXPECT_EQ(model.proposals().size(), 3u);
    EXPECT_TRUE(fake.binds.empty());

    model.setWorkspace(model.proposals()[0].id, {"Figma"}, {});
    model.commit(moves, [&] { ++done; });
    auto after = turnOf({dumpItem("a", false, "c1"), dumpItem("b", false, "c2"), dumpItem("c", false, "c3"), dumpItem("d")}, 1);
    // Success with a returned turn calls done once, counts three added, clears proposals and binds
    // under the old draft id. Fingerprints pair each new id with the proposal at its position: c1
    // from its app, c2 from its website, c3 empty for no workspace.
    fake.commits[1].done(after, {"c1", "c2", "c3"}, std::nullopt);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(model.justAdded(), 3);
    EXPECT_EQ(model.stage(), Stage::picking);
    EXPECT_TRUE(model.proposals().empty());
    EXPECT_NE(model.draftId(), draft);
    ASSERT_EQ(fake.binds.size(), 1u);
    EXPECT_EQ(fake.binds[0].draftId, draft);
    EXPECT_EQ(fake.binds[0].commitmentIds, (std::vector<std::string>{"c1", "c2", "c3"}));
    EXPECT_EQ(fake.binds[0].fingerprints, (std::map<std::string, std::string>{{"c1", WorkspaceFingerprint::of({"Figma"}, {})},
                                              {"c2", WorkspaceFingerprint::of({}, {"github.com"})}, {"c3", ""}}));
    EXPECT_EQ(model.committed().size(), 3u) << "the record that came back is taken in";

    // Without a record the commit fetches today's dump.
    model.toggle("d");
    shapeTo({modelPick("D")}, {"d"});
    model.commit(moves, {});
    const auto fetched = fake.fetches.size();
    // No turn in the answer, so the model fetches the day instead.
    fake.commits[2].done(std::nullopt, {"c4"}, std::nullopt);
    EXPECT_EQ(fake.fetches.size(), fetched + 1);
}

TEST_F(DayDumpModelTest, CompletionsAfterReleaseDoNothing)
{
    {
        // Destroyed at the end of this block with a fetch and a narrow still pending.
        DayDumpModel gone;
        gone.refresh(moves);
        gone.setText("words");
        gone.narrow(moves);
    }
    ASSERT_EQ(fake.narrows.size(), 1u);
    ASSERT_EQ(fake.fetches.size(), 1u);
    // Both stored completions are called after the model was released.
    fake.narrows.back().second(turnOf({dumpItem("a")}, 3), std::nullopt);
    fake.fetches.back()(turnOf({dumpItem("a")}, 3));
}

} // namespace
