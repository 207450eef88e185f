#include "AtspiDriver.h"
#include "ProgramRig.h"

#include <algorithm>

using namespace ProgramRig;

namespace {

// The Today pane of the running program, read and driven over the
// accessibility bus against the local backend.
class TodayEndToEndTest : public SignedInHome {
protected:
    void SetUp() override
    {
        extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        SignedInHome::SetUp();
    }
    // The titles of the rows described as `kind`, in the order shown.
    static std::vector<std::string> rowTitles(const AtspiDriver& window, const std::string& kind)
    {
        std::vector<std::string> titles;
        for (const auto& row : window.all(AtspiDriver::byRoleAndDescription("push button", kind))) titles.push_back(row.name);
        return titles;
    }
};

} // namespace

TEST_F(TodayEndToEndTest, StartOnTheSecondCommitmentOfTheDayListStartsItsSession)
{
    std::map<std::string, std::string> ids;
    for (const std::string title : {"Draft the intro", "Fix the build", "Reply to Ana"})
        ids[title] = client.seedCommitment(user, Json{{"title", title}, {"outcomeStatement", title}})["id"];

    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    std::vector<std::string> listed;
    ASSERT_TRUE(within(kEventLimit, [&] { return (listed = rowTitles(*window, "day list row")).size() == 2; })) << program->log();
    const auto next = rowTitles(*window, "next up row");
    ASSERT_EQ(next.size(), 1u);
    const std::string second = listed.front();

    const auto row = window->find([&](const AtspiDriver::Widget& w) { return w.description == "day list row" && w.name == second; }, 5);
    ASSERT_TRUE(row);
    const auto actions = AtspiDriver::actionNames(*row);
    EXPECT_NE(std::find(actions.begin(), actions.end(), "Start"), actions.end());
    ASSERT_TRUE(AtspiDriver::act(*row, "Start"));
    // Start opens the session start sheet; its start goes on as the sheet offers.
    const auto sheetStart = window->find([](const AtspiDriver::Widget& w) {
        return w.role == "push button" && (w.name == "Focus and start" || w.name == "Start as is");
    }, kEventLimit);
    ASSERT_TRUE(sheetStart) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*sheetStart));

    Json live;
    EXPECT_TRUE(within(kEventLimit, [&] {
        live = rows("/rest/v1/sessions?select=commitment_id,state");
        return live.size() == 1;
    })) << live.dump() << program->log();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]["commitment_id"], ids[second]);
    EXPECT_EQ(live[0]["state"], "active");

    // The session owns the now zone. The session reader lists upcoming
    // commitments only while no session is live, so nothing is listed
    // later today either.
    EXPECT_TRUE(within(kEventLimit, [&] { return rowTitles(*window, "next up row").empty(); })) << program->log();
    EXPECT_TRUE(rowTitles(*window, "day list row").empty());
    EXPECT_TRUE(window->find(AtspiDriver::byRoleAndName("label", "Stay with it."), kEventLimit)) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}
