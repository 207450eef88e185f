/*
 * Builds the dashboard through PanelViewsWiring's maker, with a fake ShapingMoves copied into the
 * model's actions and a lambda that appends each cue's name to a list. It then checks that an
 * answer chip and a completed day-dump shaping each add one cue. The fake keeps each narrow and
 * shaping request with its callback. The test answers those callbacks by hand, so it decides when
 * each result arrives.
 */
#include "app/wiring/PanelViewsWiring.h"

#include "FakeDisplayOptions.h"
#include "FakeShapingMoves.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "panel/PanelModel.h"
#include "panel/ZelkorDashboard.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The dashboard as the window's root makes it, its cues heard by a list.
TEST(PanelViewsWiringTest, TheShapingModelsOfTheDashboardSoundThroughTheCues)
{
    TestMainQueue queue;
    FakeUserDefaults defaults;
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    FakeShapingMoves fake;
    PanelModel model(queue.clock(), queue, defaults);
    // Assigns through the ShapingMoves base of model.actions, so the dashboard's narrow and
    // shaping calls land in fake.narrows and fake.shapings.
    static_cast<ShapingMoves&>(model.actions) = fake.moves();
    std::vector<std::string> cues;
    const auto maker = PanelViewsWiring::dashboardMaker(model, defaults, queue, queue.clock(), scale, appearance, {}, {}, {},
        [&cues](const std::string& cue) { cues.push_back(cue); });
    // The maker is called with a null argument, and the unique_ptr owns the result, so the
    // dashboard is deleted when the test ends.
    std::unique_ptr<ZelkorDashboard> dashboard(maker(nullptr));

    ASSERT_TRUE(dashboard->shape().playChip) << "an answer chip of the Today composer sounds";
    dashboard->shape().playChip();
    EXPECT_EQ(cues, (std::vector<std::string>{"chip"}));

    // The day dump's shaped picks arriving play the tap.
    auto& dump = dashboard->dayDump();
    dump.setText("call the bank");
    dump.narrow(model.actions);
    ASSERT_EQ(fake.narrows.size(), 1u);
    DayDumpTurn turn;
    DayDumpItem item;
    item.id = "a";
    item.text = "call the bank";
    item.picked = true;
    item.placeKey = "screen";
    turn.items = {item};
    turn.openSlots = 3;
    // Answers the stored narrow callback with one picked item and no error, so the dump holds a
    // pick before shapeChosen asks for its shaping.
    fake.narrows[0].second(turn, std::nullopt);
    dump.shapeChosen(model.actions);
    ASSERT_EQ(fake.shapings.size(), 1u);
    // The shaping callback has not run yet, so only the earlier "chip" is in the list.
    EXPECT_EQ(cues.size(), 1u) << "not before the picks are back";
    const ShapedProposal pick(nlohmann::json{{"title", "Call the bank"}, {"definitionOfDone", "Called"}, {"minimumProgress", "Dialled"}});
    fake.shapings[0].second(DayDumpPicks{{pick}, {"a"}}, std::nullopt);
    EXPECT_EQ(cues, (std::vector<std::string>{"chip", "tap"}));
}

} // namespace
