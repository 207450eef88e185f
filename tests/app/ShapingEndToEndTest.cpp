/*
 * Drives the running program's shaping views over the accessibility bus in a signed-in home. It
 * checks what they leave in the local backend's SQLite file and REST rows, on screen, and on the
 * clipboard. The fixture turns accessibility on for launch(), can write defaults.json before
 * launch to switch witnesses or the guided first session on or off, and offers matchers that only
 * take widgets now showing. Each test types text and presses buttons by name. It then polls with
 * within() until the backend's rows or the labels show the result, and terminates the program,
 * expecting exit 0.
 */
#include "AtspiDriver.h"
#include "ProgramRig.h"
#include "StoredRows.h"

#include <QImage>
#include <algorithm>
#include <map>

using namespace ProgramRig;

namespace {

// The shaping views of the running program, read and driven over the
// accessibility bus against the local backend, whose shaping turns follow
// its fixed rules. Each road signs in a fresh user.
class ShapingEndToEndTest : public SignedInHome {
protected:
    void SetUp() override
    {
        // environment() reads extraEnvironment at launch, so the setting only has to be in place
        // before the test body launches.
        extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        SignedInHome::SetUp();
    }
    void setDefaults(const std::string& json)
    {
        // The program reads this file at start-up, so setDefaults must run before launch().
        const auto file = home / "config/com.halvek.qel.desktop/defaults.json";
        std::filesystem::create_directories(file.parent_path());
        // An ASSERT in a void helper ends only the helper; the calling test goes on after a failed
        // write.
        ASSERT_TRUE(AtomicFile::write(file, json));
    }
    // A button on screen now: a hidden stage keeps its buttons in the tree.
    static AtspiDriver::Match button(const std::string& name)
    {
        // Without the showing check, a button of a hidden stage with the same name would match.
        return [name](const AtspiDriver::Widget& w) { return w.role == "push button" && w.name == name && AtspiDriver::showing(w); };
    }
    static AtspiDriver::Match field(const std::string& name)
    {
        // The same field may be reported with either the text or the entry role.
        return [name](const AtspiDriver::Widget& w) { return (w.role == "text" || w.role == "entry") && w.name == name && AtspiDriver::showing(w); };
    }
    // Presses the button once it shows and is named so.
    static bool pressWhenShown(const AtspiDriver& window, const std::string& name)
    {
        const auto found = window.find(button(name), kEventLimit);
        return found && AtspiDriver::press(*found);
    }
    std::vector<std::string> shapingRecords()
    {
        // Each row is the outcome, a space, then the JSON array of commitment ids, oldest first,
        // e.g. added ["id1","id2"].
        return storedRows(server.dataDir() / "zelkor-devserver.sqlite3",
            "SELECT json_extract(payload, '$.outcome') || ' ' || json_extract(payload, '$.commitmentIds') FROM shaping_records ORDER BY created_at");
    }
    // Types into the Today composer and shapes it.
    static void shape(const AtspiDriver& window, const std::string& words)
    {
        const auto composer = window.find(field("New commitment"), kEventLimit);
        // These ASSERTs return from shape only, so the test's next find or press is what fails if
        // the composer was missing.
        ASSERT_TRUE(composer);
        ASSERT_TRUE(AtspiDriver::type(*composer, words));
        ASSERT_TRUE(pressWhenShown(window, "Shape it"));
    }
    // Whether the accent ring lies on all four edges of the composer: a
    // grab of the screen around the field's extents, each side's middle
    // searched within 2 pixels of the edge for the accent's olive (green
    // well above blue), which the field's grey outline never is.
    bool ringAround(const AtspiDriver::Extents& field)
    {
        // The crop reaches 12 pixels past each edge, so a ring drawn just outside the field is
        // inside the grab.
        constexpr int kMargin = 12;
        const auto file = home / "composer.png";
        // Geometry is WxH+X+Y; a 300x40 field at (100,200) gives 324x64+88+188.
        const std::string crop = std::to_string(field.width + 2 * kMargin) + "x" + std::to_string(field.height + 2 * kMargin) + "+" +
                                 std::to_string(field.x - kMargin) + "+" + std::to_string(field.y - kMargin);
        // ImageMagick's import grabs the root window and crops it to that box; +repage resets the
        // offset so pixel (0,0) is the crop's corner.
        if (!run({"import", "-window", "root", "-crop", crop, "+repage", file.string()})) return false;
        QImage shot(QString::fromStdString(file.string()));
        if (shot.isNull()) return false;
        // A pixel counts as accent when green is at least red and 30 over blue; (120,140,60)
        // passes, grey (128,128,128) does not.
        const auto olive = [&shot](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return c.green() >= c.red() && c.green() - c.blue() >= 30;
        };
        // Tests five pixels, from 2 before to 2 after the point along (dx,dy), so a ring a pixel
        // or two off the edge is still found.
        const auto side = [&](int x0, int y0, int dx, int dy) {
            for (int d = -2; d <= 2; ++d)
                if (olive(x0 + d * dx, y0 + d * dy)) return true;
            return false;
        };
        // The field's edges in crop coordinates; for 300x40: left 12, right 311, top 12, bottom
        // 51.
        const int left = kMargin, top = kMargin, right = kMargin + field.width - 1, bottom = kMargin + field.height - 1;
        // Left and right midpoints are scanned across horizontally, top and bottom vertically; all
        // four must find the accent.
        return side(left, top + field.height / 2, 1, 0) && side(right, top + field.height / 2, 1, 0) &&
               side(left + field.width / 2, top, 0, 1) && side(left + field.width / 2, bottom, 0, 1);
    }
    static std::string clipboard()
    {
        // Reads the clipboard through tkinter with errors discarded, so a failed read gives empty
        // or partial text, never an exception.
        return output("python3 -c 'import tkinter; r = tkinter.Tk(); r.withdraw(); print(r.clipboard_get())' 2>/dev/null");
    }
};

} // namespace

TEST_F(ShapingEndToEndTest, TheComposerShapesTwoCardsAndAddsThemInOrder)
{
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    shape(*window, "tidy the garage and call the bank");
    ASSERT_TRUE(pressWhenShown(*window, "Add 2")) << program->log();

    // One "added" record, naming the two new commitments in the order of the cards.
    std::vector<std::string> records;
    // The assignment inside the lambda keeps the last read for the checks below.
    ASSERT_TRUE(within(kEventLimit, [&] { return !(records = shapingRecords()).empty(); })) << program->log();
    ASSERT_EQ(records.size(), 1u);
    // Splits at the first space: the outcome before it, the JSON id array after it.
    const auto space = records[0].find(' ');
    EXPECT_EQ(records[0].substr(0, space), "added");
    const auto ids = Json::parse(records[0].substr(space + 1));
    ASSERT_EQ(ids.size(), 2u);
    std::map<std::string, Json> stored;
    // Keyed by id, so the cards' order can be checked through the record's id order.
    for (const auto& row : rows("/rest/v1/commitments?select=id,data")) stored[row["id"]] = row["data"];
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[ids[0]].value("title", ""), "tidy the garage");
    EXPECT_EQ(stored[ids[1]].value("title", ""), "call the bank");
    EXPECT_TRUE(window->find(field("New commitment"), kEventLimit)) << "the composer returns once the cards are added";
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(ShapingEndToEndTest, AWitnessedAddKeepsTheInviteAndTheLinkGoesToTheClipboard)
{
    // The witness setting must be on for "Add a witness" to be offered.
    setDefaults("{\"ZelkorWitness\": true}\n");
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    shape(*window, "draft the intro");
    ASSERT_TRUE(window->find(button("Add to today"), kEventLimit)) << "one card: add or commit and start" << program->log();
    ASSERT_TRUE(pressWhenShown(*window, "Add a witness"));
    const auto name = window->find(field("Witness name"), kEventLimit);
    ASSERT_TRUE(name);
    ASSERT_TRUE(AtspiDriver::type(*name, "Sam"));
    ASSERT_TRUE(pressWhenShown(*window, "Add to today"));

    ASSERT_TRUE(window->find(AtspiDriver::byRoleAndName("label", "Sam is on this one"), kEventLimit)) << program->log();
    EXPECT_TRUE(within(kEventLimit, [&] { return rows("/rest/v1/commitments?select=id").size() == 1; }));
    // A 1 s wait is enough here, because the cards are expected to be gone already.
    EXPECT_FALSE(window->find(button("Add to today"), 1)) << "the cards are gone, the invitation stays";
    ASSERT_TRUE(pressWhenShown(*window, "Send the invite"));
    EXPECT_TRUE(window->find(AtspiDriver::byRoleAndName("label", "Link copied. Paste it into your messages."), kEventLimit)) << program->log();
    std::string copied;
    // copied is kept so a failure prints what the clipboard held.
    EXPECT_TRUE(within(10, [&] { return (copied = clipboard()).find("/w/") != std::string::npos; })) << copied;
    EXPECT_FALSE(program->logged("/w/")) << "the link is never logged";
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(ShapingEndToEndTest, TheBrainDumpNarrowsPicksAndProtectsTwo)
{
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    // The View entry may be reported as a menu or as a menu item.
    const auto view = window->find([](const AtspiDriver::Widget& w) { return (w.role == "menu item" || w.role == "menu") && w.name == "View"; }, kEventLimit);
    ASSERT_TRUE(view);
    AtspiDriver::press(*view);
    const auto dumpItem = window->find(AtspiDriver::byRoleAndName("menu item", "Brain dump"), 5);
    ASSERT_TRUE(dumpItem);
    ASSERT_TRUE(AtspiDriver::press(*dumpItem));

    const auto text = window->find([](const AtspiDriver::Widget& w) { return w.name == "Brain dump" && (w.role == "text" || w.role == "entry"); }, kEventLimit);
    ASSERT_TRUE(text) << program->log();
    ASSERT_TRUE(AtspiDriver::type(*text, "Write the intro\nFix the login bug\nReview the budget\nPlan the offsite\nUpdate the roadmap\nAnswer the survey"));
    ASSERT_TRUE(pressWhenShown(*window, "Narrow it down"));

    // The rows: tick exactly two.
    std::vector<AtspiDriver::Widget> ticks;
    // Refills ticks each call and succeeds once at least six toggles show, one for each line
    // typed.
    const auto tickRows = [&] {
        ticks.clear();
        for (const auto& w : window->all([](const AtspiDriver::Widget& w) { return w.role == "check box" || w.role == "toggle button"; })) ticks.push_back(w);
        return ticks.size() >= 6;
    };
    ASSERT_TRUE(within(kEventLimit, tickRows)) << program->log();
    Json dump;
    // The narrowed record is read back from the backend, since its picked flags decide which rows
    // to untick.
    ASSERT_TRUE(within(kEventLimit, [&] { return !(dump = rows("/rest/v1/day_dumps?select=record")).empty(); }));
    const auto items = dump[0]["record"]["items"];
    int picked = 0;
    for (const auto& item : items) picked += item.value("picked", false) ? 1 : 0;
    // Untick until two stay: the rows follow the record's order.
    for (std::size_t i = 0; i < items.size() && picked > 2; ++i) {
        if (!items[i].value("picked", false)) continue;
        // Rereads the toggles before each press, as a press can rebuild the rows.
        tickRows();
        const auto row = std::find_if(ticks.begin(), ticks.end(), [&](const auto& w) { return w.name == items[i]["text"].get<std::string>(); });
        ASSERT_NE(row, ticks.end());
        ASSERT_TRUE(AtspiDriver::press(*row));
        --picked;
    }
    // Gives the last untick half a second, with the event loop running, before narrowing again.
    pause(0.5);
    ASSERT_TRUE(pressWhenShown(*window, "Narrow it down"));
    ASSERT_TRUE(pressWhenShown(*window, "Protect these")) << program->log();
    EXPECT_TRUE(window->find(AtspiDriver::byRoleAndName("label", "2 are on today. Protected."), kEventLimit)) << program->log();

    Json after;
    // Polls until exactly two dump items carry a commitmentId.
    EXPECT_TRUE(within(kEventLimit, [&] {
        after = rows("/rest/v1/day_dumps?select=record");
        int kept = 0;
        for (const auto& item : after[0]["record"]["items"]) kept += item.contains("commitmentId") ? 1 : 0;
        return kept == 2;
    })) << after.dump();
    const auto made = rows("/rest/v1/commitments?select=id");
    EXPECT_EQ(made.size(), 2u);
    // Each kept item's commitmentId must name one of the commitments just made.
    for (const auto& item : after[0]["record"]["items"]) {
        if (!item.contains("commitmentId")) continue;
        EXPECT_TRUE(std::ranges::any_of(made, [&](const Json& row) { return row["id"] == item["commitmentId"]; })) << item.dump();
    }
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(ShapingEndToEndTest, TheFirstRunComposerWearsTheGlowRingUnlessTheGuideIsOff)
{
    // Both cases run in one test, each with its own log file and its own launch.
    for (const bool guided : {true, false}) {
        SCOPED_TRACE(guided ? "guided first session" : "guide off");
        // "{}" leaves the guide at its default, which the guided case expects to be on.
        setDefaults(guided ? "{}\n" : "{\"ZelkorGuidedFirstSession\": false}\n");
        auto program = launch(guided ? "zelkor-guided.log" : "zelkor-unguided.log");
        auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
        ASSERT_TRUE(window) << "the program is not on the accessibility bus";
        const auto composer = window->find(field("New commitment"), kEventLimit);
        ASSERT_TRUE(composer) << program->log();
        if (guided) {
            EXPECT_TRUE(within(10, [&] { return AtspiDriver::focused(*composer); })) << "a fresh day puts the caret in the composer";
        }
        // Waits until the ring's animation is over, so the grab sees the settled ring.
        pause(2); // the arc's run around the ring is over by 1.4 s
        const auto extents = AtspiDriver::extents(*composer);
        ASSERT_TRUE(extents);
        // The ring must be found exactly when guided; extents are printed on a failure.
        EXPECT_EQ(ringAround(*extents), guided) << extents->x << "," << extents->y << " " << extents->width << "x" << extents->height;
        EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
    }
}
