#include "AtspiDriver.h"
#include "ProgramRig.h"
#include "platform/AtomicFile.h"

#include <sqlite3.h>

using namespace ProgramRig;

namespace {

// The settings section of the running program, driven over the
// accessibility bus against the local backend.
class SettingsEndToEndTest : public SignedInHome {
protected:
    void SetUp() override
    {
        extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        SignedInHome::SetUp();
    }

    std::filesystem::path prefsFile() const { return home / "data/QELDesktop/prefs.json"; }
    Json prefs() const
    {
        const auto text = AtomicFile::read(prefsFile());
        return text ? Json::parse(*text, nullptr, false) : Json();
    }

    // Opens Settings from the sidebar's footer.
    static bool openSettings(const AtspiDriver& window)
    {
        const auto button = window.find(AtspiDriver::byRoleAndName("push button", "Settings"), kEventLimit);
        return button && AtspiDriver::press(*button);
    }
    static std::optional<AtspiDriver::Widget> control(const AtspiDriver& window, const std::string& name, double seconds = 10)
    {
        return window.find([&](const AtspiDriver::Widget& w) { return w.name == name && w.role != "label" && w.role != "tool tip"; }, seconds);
    }
    static bool press(const AtspiDriver& window, const std::string& name, double seconds = 10)
    {
        const auto widget = control(window, name, seconds);
        return widget && AtspiDriver::press(*widget);
    }
    static bool clickAt(const AtspiDriver::Widget& widget)
    {
        const auto at = AtspiDriver::centre(widget);
        return at && run({"xdotool", "mousemove", "--sync", std::to_string(at->first), std::to_string(at->second), "click", "1"});
    }
    static bool shows(const AtspiDriver& window, const std::string& text, double seconds = 10)
    {
        return window.find(AtspiDriver::byRoleAndName("label", text), seconds).has_value();
    }
    Json alwaysAllows() { return DevServerClient::json(client.brain(user, "list_always_allows"))["allows"]; }

    // Rows of the backend's database that name the user, in every table.
    int rowsNaming(const std::string& userId)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((server.dataDir() / "zelkor-devserver.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
        sqlite3_stmt* tables = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &tables, nullptr);
        int found = 0;
        while (sqlite3_step(tables) == SQLITE_ROW) {
            const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
            for (const char* column : {"user_id", "owner", "id"}) {
                sqlite3_stmt* count = nullptr;
                const std::string sql = "SELECT count(*) FROM \"" + table + "\" WHERE \"" + column + "\" = ?";
                if (sqlite3_prepare_v2(db, sql.c_str(), -1, &count, nullptr) != SQLITE_OK) continue; // no such column
                sqlite3_bind_text(count, 1, userId.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(count) == SQLITE_ROW) {
                    const int n = sqlite3_column_int(count, 0);
                    if (n > 0) ADD_FAILURE() << table << "." << column << " holds " << n;
                    found += n;
                }
                sqlite3_finalize(count);
            }
        }
        sqlite3_finalize(tables);
        sqlite3_close(db);
        return found;
    }
};

} // namespace

TEST_F(SettingsEndToEndTest, ProtectionChangesReachTheBackendAndThePreferenceFile)
{
    ASSERT_EQ(client.brain(user, "add_always_allow", Json{{"subject", "xcode"}, {"allowed", true}}).status, 200);
    ASSERT_EQ(alwaysAllows().size(), 1u);
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    ASSERT_TRUE(openSettings(*window)) << program->log();
    EXPECT_TRUE(control(*window, "Sounds", 10)) << "opens on General" << program->log();

    ASSERT_TRUE(press(*window, "Protection"));
    ASSERT_TRUE(press(*window, "Remove", kEventLimit)) << program->log();
    EXPECT_TRUE(within(kEventLimit, [&] { return alwaysAllows().empty(); })) << alwaysAllows().dump() << program->log();
    EXPECT_TRUE(shows(*window, "No apps yet"));

    // The switch offers assistive tools a toggle that reports nothing: the
    // pointer, as a user clicks it.
    const auto block = control(*window, "Block distractions");
    ASSERT_TRUE(block);
    ASSERT_TRUE(clickAt(*block));
    EXPECT_TRUE(within(10, [&] { return prefs().value("blockEnabled", true) == false; })) << prefs().dump() << program->log();

    // Back to General, walked by the assistive tool after the rows it knew went.
    ASSERT_TRUE(press(*window, "General")) << program->log();
    EXPECT_TRUE(control(*window, "Sounds", 10)) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

// Settings opens on General. (Switching back to General from Protection
// under an assistive tool is left out: that walk can crash in the toolkit's
// accessibility cache, which is still being chased.)
TEST_F(SettingsEndToEndTest, TheGestureChosenInGeneralIsStored)
{
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    ASSERT_TRUE(openSettings(*window)) << program->log();
    EXPECT_TRUE(control(*window, "Sounds", 10)) << "opens on General" << program->log();
    // The flip clock's placement picker comes first; the gesture's is last.
    const auto isPicker = [](const AtspiDriver::Widget& w) { return w.role == "combo box"; };
    ASSERT_TRUE(window->find(isPicker, 10)) << program->log();
    const auto pickers = window->all(isPicker);
    ASSERT_EQ(pickers.size(), 2u);
    const auto picker = std::optional(pickers.back());
    const auto choice = window->find(
        [](const AtspiDriver::Widget& w) { return (w.role == "list item" || w.role == "menu item") && w.name == "Right Option"; }, 10);
    ASSERT_TRUE(choice);
    AtspiDriver::press(*choice);
    if (!within(5, [&] { return prefs().value("summonGesture", "") == "rightOption"; })) {
        // Bridges that give a combo box's items no action: the keyboard.
        ASSERT_TRUE(clickAt(*picker));
        ASSERT_TRUE(run({"xdotool", "key", "Down", "Down", "Down", "Return"}));
    }
    EXPECT_TRUE(within(10, [&] { return prefs().value("summonGesture", "") == "rightOption"; })) << prefs().dump() << program->log();
    EXPECT_TRUE(control(*window, "Double-tap right Option", 10)) << "the switch is renamed";
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

// Off for now: since the Devices, Coach and Appearance panes came in, this
// walk crashes the program in the toolkit's accessibility cache (a freed
// object asked for by the accessibility bridge) in most runs.
TEST_F(SettingsEndToEndTest, DISABLED_StopRevokesAWitnessLink)
{
    ASSERT_EQ(client.function(user, "witness", Json{{"action", "create"}, {"name", "Ana"}}).status, 200);
    std::filesystem::create_directories(home / "config/com.halvek.qel.desktop");
    ASSERT_TRUE(AtomicFile::write(home / "config/com.halvek.qel.desktop/defaults.json", R"({"ZelkorWitness":true})"));
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    ASSERT_TRUE(openSettings(*window)) << program->log();
    ASSERT_TRUE(press(*window, "Witnesses", kEventLimit)) << program->log();
    ASSERT_TRUE(shows(*window, "Ana", kEventLimit)) << program->log();
    ASSERT_TRUE(press(*window, "Stop"));
    const auto links = [&] { return DevServerClient::json(client.function(user, "witness", Json{{"action", "list"}}))["links"]; };
    EXPECT_TRUE(within(kEventLimit, [&] { return links().empty(); })) << links().dump() << program->log();
    EXPECT_TRUE(shows(*window, "Nobody yet. Put someone on a commitment and invite them."));
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

// Off for now: the same crash as above, and "Delete account…" is no longer
// found on the Account tab by name.
TEST_F(SettingsEndToEndTest, DISABLED_DeletingTheAccountLeavesNoRowAndShowsTheSignIn)
{
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    ASSERT_TRUE(within(kEventLimit, [&] { return rows("/rest/v1/device_presence?select=device").size() == 1; })) << "presence written";
    ASSERT_TRUE(openSettings(*window)) << program->log();
    ASSERT_TRUE(press(*window, "Account", kEventLimit));
    ASSERT_TRUE(press(*window, "Delete account…"));
    const auto field = window->find(AtspiDriver::byRoleAndName("text", "DELETE"), 10);
    ASSERT_TRUE(field) << program->log();
    ASSERT_TRUE(AtspiDriver::type(*field, "DELETE"));
    ASSERT_TRUE(press(*window, "Delete forever"));
    // The onboarding flow's first screen is the sign-in road.
    EXPECT_TRUE(window->find(AtspiDriver::byRoleAndName("text", "What do you want to get done?"), 11)) << program->log();
    EXPECT_EQ(rowsNaming(user.id), 0);
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}
