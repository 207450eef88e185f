/*
 * Checks how DayDumpLook turns a DayDumpModel into view state for its writing and picking stages,
 * and how DayDumpFeed carries dumps published on a PanelModel into that model. paneItem and
 * paneRecord build items and turns with plain defaults. Each test sets the model's state through
 * adopt, toggle, setText, setStage, narrow and shapeChosen, then reads DumpLook::of. Calls to the
 * shaping moves land in FakeShapingMoves, and a test answers a call by invoking its stored
 * completion. The feed tests share a fixture whose `on` flag is both the model's dayDumpOn and the
 * feed's guard.
 */
#include "shaping/views/DayDumpFeed.h"
#include "shaping/views/DayDumpLook.h"

#include "FakeShapingMoves.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

namespace {

using DumpLook = DayDumpLook;
using DumpStage = DayDumpModel::Stage;

// The text is "Item " plus the id, which is why later checks expect titles such as "Item a". Place
// "screen" puts the item in the picking rows, and "away" moves it to the away list.
DayDumpItem paneItem(const std::string& id, bool picked = false, std::string why = {}, std::optional<std::string> commitment = std::nullopt,
    std::string place = "screen")
{
    DayDumpItem item;
    item.id = id;
    item.text = "Item " + id;
    item.picked = picked;
    item.why = std::move(why);
    item.commitmentId = std::move(commitment);
    item.placeKey = std::move(place);
    return item;
}

// Builds a turn from items, a count of open slots and an optional say line.
DayDumpTurn paneRecord(std::vector<DayDumpItem> items, int slots, std::string say = {})
{
    DayDumpTurn turn;
    turn.say = std::move(say);
    turn.items = std::move(items);
    turn.openSlots = slots;
    return turn;
}

TEST(DayDumpLookTest, PickingBySlots)
{
    // Each row gives a slot count, how many of a and b start ticked, and the expected header,
    // count, open line, hint and narrow state. With 2 slots and 2 ticked, the hint changes to the
    // swap line. With 0 slots, every text is absent and a limit note appears instead.
    const struct {
        int slots;
        int picked;
        std::optional<std::string> header;
        std::optional<std::string> count;
        std::optional<std::string> openLine;
        std::optional<std::string> hint;
        bool narrow;
    } rows[] = {
        {3, 0, "Pick three", "0 of 3 chosen", std::nullopt, "These are my three. Change them if I am wrong.", true},
        {2, 1, "Pick two", "1 of 2 chosen", "One is already open. Two more is all today holds.", "These are my two. Change them if I am wrong.", true},
        {2, 2, "Pick two", "2 of 2 chosen", "One is already open. Two more is all today holds.", "That is two. Uncheck one to swap another in.", true},
        {1, 0, "Pick one", "0 of 1 chosen", "Two are already open. One more is all today holds.", "This is my one. Change it if I am wrong.", true},
        {0, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& row : rows) {
        DayDumpModel dump;
        // picked 1 ticks only a, picked 2 ticks a and b, and c is never ticked, so rows always
        // holds three entries.
        std::vector<DayDumpItem> items{paneItem("a", row.picked > 0), paneItem("b", row.picked > 1), paneItem("c")};
        dump.adopt(paneRecord(items, row.slots));
        const auto look = DumpLook::of(dump);
        ASSERT_TRUE(look.picking) << row.slots;
        const auto& p = *look.picking;
        EXPECT_EQ(p.pickHeader, row.header) << row.slots;
        EXPECT_EQ(p.count, row.count) << row.slots;
        EXPECT_EQ(p.openLine, row.openLine) << row.slots;
        EXPECT_EQ(p.hint, row.hint) << row.slots;
        EXPECT_EQ(p.narrow, row.narrow) << row.slots;
        EXPECT_EQ(p.limit.has_value(), row.slots == 0) << row.slots;
        EXPECT_TRUE(p.restGoes);
        EXPECT_EQ(p.rows.size(), 3u);
    }

    // With no slots open, going back to writing retitles the narrow button "Capture it".
    DayDumpModel full;
    full.adopt(paneRecord({paneItem("a")}, 0));
    full.setStage(DumpStage::writing);
    EXPECT_EQ(DumpLook::of(full).writing->narrowTitle, "Capture it");
}

TEST(DayDumpLookTest, CommittedAwayAndReasons)
{
    DayDumpModel dump;
    // Both items already carry commitment ids, so nothing is left to pick. The look expects
    // kNothingLeft, both texts under committed, and no header or hint.
    dump.adopt(paneRecord({paneItem("a", false, {}, "c1"), paneItem("b", false, {}, "c2")}, 1));
    auto look = DumpLook::of(dump);
    ASSERT_TRUE(look.picking);
    EXPECT_EQ(look.picking->nothingLeft, std::string(DumpLook::kNothingLeft));
    EXPECT_EQ(look.picking->committed, (std::vector<std::string>{"Item a", "Item b"}));
    EXPECT_FALSE(look.picking->hint);
    EXPECT_FALSE(look.picking->restGoes);
    EXPECT_FALSE(look.picking->narrow) << "only \"Something came up\" is left";
    EXPECT_FALSE(look.picking->pickHeader);

    DayDumpModel mixed;
    // The "away" item goes to the away list and not to rows, which leaves two rows.
    mixed.adopt(paneRecord({paneItem("a", true, "Due today"), paneItem("b", false, "Not shown"), paneItem("w", false, {}, std::nullopt, "away")}, 3));
    look = DumpLook::of(mixed);
    ASSERT_EQ(look.picking->rows.size(), 2u);
    EXPECT_EQ(look.picking->rows[0].why, "Due today");
    EXPECT_FALSE(look.picking->rows[1].why) << "a reason shows only while picked";
    ASSERT_EQ(look.picking->away.size(), 1u);
    EXPECT_EQ(look.picking->away[0].id, "w");
    mixed.toggle("w");
    EXPECT_TRUE(DumpLook::of(mixed).picking->away[0].picked) << "an away item can still be ticked";
    // Unticking a hides the reason it showed while it was picked.
    mixed.toggle("a");
    EXPECT_FALSE(DumpLook::of(mixed).picking->rows[0].why);
}

TEST(DayDumpLookTest, WritingStageAndBusyRows)
{
    FakeShapingMoves fake;
    // The fake's table captures the fake, so completions collect in fake.narrows and
    // fake.shapings.
    const ShapingMoves moves = fake.moves();
    DayDumpModel dump;
    auto look = DumpLook::of(dump);
    ASSERT_TRUE(look.writing);
    EXPECT_TRUE(look.writing->illustration);
    EXPECT_FALSE(look.writing->backToList);
    dump.setText(" \n  ");
    EXPECT_FALSE(DumpLook::of(dump).writing->narrowEnabled) << "spaces and newlines only";
    dump.setText("call the bank\ntidy the garage");
    EXPECT_TRUE(DumpLook::of(dump).writing->narrowEnabled);
    // narrow passes the text to dayDumpTurn. The look stays busy until the stored completion is
    // called.
    dump.narrow(moves);
    EXPECT_TRUE(DumpLook::of(dump).busy) << "the phrases replace the buttons";
    // Answering with a record moves the stage to picking and carries the say line over.
    fake.narrows.back().second(paneRecord({paneItem("a"), paneItem("b")}, 3, "Two things."), std::nullopt);
    look = DumpLook::of(dump);
    EXPECT_EQ(look.stage, DumpStage::picking);
    EXPECT_EQ(look.picking->say, "Two things.");
    // Once a list exists, writing shows a way back to the list instead of the illustration.
    dump.setStage(DumpStage::writing);
    look = DumpLook::of(dump);
    EXPECT_FALSE(look.writing->illustration);
    EXPECT_TRUE(look.writing->backToList);

    dump.setStage(DumpStage::picking);
    dump.toggle("a");
    dump.shapeChosen(moves);
    EXPECT_TRUE(DumpLook::of(dump).busy);
    // Width is capped at 720: 900 gives 720, and 500 stays 500.
    EXPECT_EQ(DumpLook::laidOutWidth(900), 720);
    EXPECT_EQ(DumpLook::laidOutWidth(500), 500);
}

class DayDumpFeedTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeUserDefaults defaults;
    PanelModel model{queue.clock(), queue, defaults};
    FakeShapingMoves fake;
    DayDumpModel dump;
    bool on = true;

    void SetUp() override
    {
        // The cast assigns only the ShapingMoves part of model.actions, so the panel's moves
        // become the fake's.
        static_cast<ShapingMoves&>(model.actions) = fake.moves();
        dump.dayDumpOn = [this] { return on; }; // as the dashboard sets it
    }
};

TEST_F(DayDumpFeedTest, InitialValuesFireNothingAndTheGuardHoldsEveryTrigger)
{
    // These values are published before the feed exists, so building the feed must neither adopt
    // them nor fetch.
    model.publishDump(paneRecord({paneItem("a")}, 3), false);
    model.requestDumpRefresh();
    DayDumpFeed feed(model, dump, [this] { return on; });
    EXPECT_TRUE(dump.items().empty()) << "no trigger for the values already there";
    EXPECT_TRUE(fake.fetches.empty());

    // While the guard returns false, appearing, publishing and refresh requests are all ignored.
    on = false;
    feed.appeared();
    model.publishDump(paneRecord({paneItem("b")}, 3), false);
    model.requestDumpRefresh();
    EXPECT_TRUE(dump.items().empty()) << "switched off: nothing taken in";
    on = true;

    // With the guard on, appearing adopts the latest published dump, the one holding b, and asks
    // for one fetch.
    feed.appeared();
    EXPECT_EQ(dump.items().size(), 1u) << "coming on screen takes the published dump in";
    EXPECT_EQ(fake.fetches.size(), 1u) << "and fetches today's";

    dump.toggle("b");
    dump.shapeChosen(fake.moves());
    // A parsed picks reply answers the shaping call and moves the dump to proposing.
    fake.shapings.back().second(DayDumpPicks::parse(R"({"picks":[{"title":"B","definitionOfDone":"Done","minimumProgress":"Start"}],"itemIds":["b"]})"),
        std::nullopt);
    ASSERT_EQ(dump.stage(), DumpStage::proposing);
    // While proposing, even a coach-authored publish and a refresh leave the items and the fetch
    // count as they were.
    model.publishDump(paneRecord({paneItem("z")}, 3), true);
    model.requestDumpRefresh();
    EXPECT_EQ(dump.items()[0].id, "b") << "proposing: nothing replaces the items";
    EXPECT_EQ(fake.fetches.size(), 1u);
}

TEST_F(DayDumpFeedTest, AuthoredDumpDropsTheTicksFirst)
{
    DayDumpFeed feed(model, dump, [this] { return on; });
    model.publishDump(paneRecord({paneItem("a"), paneItem("b")}, 3), false);
    dump.toggle("a");
    // A second publish that is not coach-authored keeps the tick. The publish flagged true clears
    // it.
    model.publishDump(paneRecord({paneItem("a"), paneItem("b")}, 3), false);
    EXPECT_TRUE(dump.items()[0].picked) << "the user's tick survives the same record";
    model.publishDump(paneRecord({paneItem("a"), paneItem("b")}, 3), true);
    EXPECT_FALSE(dump.items()[0].picked) << "the coach's dump drops the ticks";
}

TEST_F(DayDumpFeedTest, OwnNarrowKeepsItsSayLine)
{
    DayDumpFeed feed(model, dump, [this] { return on; });
    // As the program's table does: publish the record, then complete.
    model.actions.dayDumpTurn = [this](const std::string&, ShapingMoves::DumpCompletion done) {
        auto record = paneRecord({paneItem("a"), paneItem("b")}, 3, "Two things.");
        model.publishDump(record, false);
        done(record, std::nullopt);
    };
    dump.setText("a and b");
    dump.narrow(model.actions);
    EXPECT_EQ(dump.say(), "Two things.");
    // An unrelated panel change must not take the record in again and overwrite the say line.
    model.setLearnedShaping(std::string("unrelated change"));
    EXPECT_EQ(dump.say(), "Two things.") << "a later change of the panel model does not take the record in again";
}

} // namespace
