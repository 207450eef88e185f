// The clock's placement chosen from the tray menu as a desktop panel reads
// and clicks it, with a live session the phone started: the choice lands in
// the defaults file and the tray's countdown follows it.
#include "ProgramRig.h"
#include "TestStatusNotifierWatcher.h"

#include <QDBusConnection>
#include <nlohmann/json.hpp>

using namespace ProgramRig;

namespace {

class FlipPlacementEndToEndTest : public SignedInHome {
protected:
    std::filesystem::path defaultsFile() const { return home / "config/com.halvek.qel.desktop/defaults.json"; }

    nlohmann::json defaults() const
    {
        return nlohmann::json::parse(AtomicFile::read(defaultsFile()).value_or("{}"), nullptr, false);
    }

    // Whether the submenu's entry `label` is the checked one: its
    // properties, between its label and the next entry's, hold the state.
    static bool checkedEntry(const TrayItem& item, const std::string& label, const std::string& next)
    {
        const std::string layout = output("dbus-send --session --print-reply --dest=" + item.service + " " + item.menuPath() +
                                          " com.canonical.dbusmenu.GetLayout int32:0 int32:-1 array:string:label,toggle-state 2>&1");
        const auto at = layout.find("\"" + label + "\"");
        if (at == std::string::npos) return false;
        const auto end = next.empty() ? layout.size() : layout.find("\"" + next + "\"", at);
        const std::string own = layout.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const auto state = own.find("\"toggle-state\"");
        const auto value = state == std::string::npos ? state : own.find("int32 ", state);
        return value != std::string::npos && std::atoi(own.c_str() + value + 6) == 1;
    }

    // Both keys, which the program writes one after the other.
    bool stored(const std::string& placement) const
    {
        const auto d = defaults();
        if (!d.is_object()) return false;
        return d.value("ZelkorFlipTimerPlacement", "") == placement && d.contains("ZelkorFlipTimer") && d["ZelkorFlipTimer"] == false;
    }

    static bool countsDown(const TrayItem& item)
    {
        const std::string tip = item.property("ToolTip");
        return tip.find("\u00b7 Zelkor: session active") != std::string::npos;
    }
};

} // namespace

TEST_F(FlipPlacementEndToEndTest, TheTrayMenusPlacementIsWrittenAndTheCountdownFollowsIt)
{
    TestStatusNotifierWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.claimed()) << "another tray watcher owns the name";
    auto program = launch();
    ASSERT_TRUE(within(kEventLimit, [&] { return !watcher.items().isEmpty(); })) << "the item never registered\n" << program->log();
    const TrayItem item{watcher.items().first().toStdString()};

    const std::string commitment = client.seedCommitment(user, Json{{"outcomeStatement", "Ship the report"}})["id"];
    client.brain(user, "start_session", Json{{"commitmentId", commitment}, {"device", "phone"}});
    // In the notch the clock itself shows the time (when the screen has
    // room for it), so the countdown is judged in the other two places.
    EXPECT_TRUE(within(kEventLimit, [&] { return checkedEntry(item, "Notch", "Menu Bar"); })) << item.menu();
    EXPECT_FALSE(checkedEntry(item, "Off", ""));

    EXPECT_TRUE(item.clickUntil("\"Menu Bar\"", [&] { return stored("menuBar"); }, kEventLimit)) << item.menu() << program->log();
    EXPECT_TRUE(within(kEventLimit, [&] { return countsDown(item); })) << "the tray counts down: " << item.property("ToolTip") << program->log();
    EXPECT_TRUE(within(kEventLimit, [&] { return checkedEntry(item, "Menu Bar", "Off"); })) << item.menu();

    EXPECT_TRUE(item.clickUntil("\"Off\"", [&] { return stored("off"); }, kEventLimit)) << item.menu() << program->log();
    EXPECT_TRUE(within(kEventLimit, [&] { return !countsDown(item); })) << "the countdown leaves the tool tip: " << item.property("ToolTip");
    EXPECT_TRUE(within(kEventLimit, [&] { return checkedEntry(item, "Off", ""); })) << item.menu();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(FlipPlacementEndToEndTest, OnlyTheOlderBooleanFalseReadsAsMenuBar)
{
    std::filesystem::create_directories(defaultsFile().parent_path());
    ASSERT_TRUE(AtomicFile::write(defaultsFile(), "{\"ZelkorFlipTimer\": false}\n"));
    TestStatusNotifierWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.claimed()) << "another tray watcher owns the name";
    auto program = launch();
    ASSERT_TRUE(within(kEventLimit, [&] { return !watcher.items().isEmpty(); })) << "the item never registered\n" << program->log();
    const TrayItem item{watcher.items().first().toStdString()};
    EXPECT_TRUE(within(kEventLimit, [&] { return checkedEntry(item, "Menu Bar", "Off"); })) << item.menu();
    EXPECT_FALSE(checkedEntry(item, "Notch", "Menu Bar"));
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}
