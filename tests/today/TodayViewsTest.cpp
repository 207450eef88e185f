/*
 * Drives the Today pane's widgets on the fixture's virtual clock and checks both what they show
 * and what they send back. Most tests fill the fixture's status, call show() to build the pane
 * inside a TextSized root, and then find child widgets by object name. They click those widgets or
 * call the pane's model directly, and answer the fixture's captured requests by hand. Replaced
 * widgets go only when deferred deletes are flushed, so tests pump events and send posted
 * DeferredDelete events before looking a widget up again. A few tests build a single widget on its
 * own, without the pane, such as the pick-time panel or the stuck hint.
 */
#include "FakeDisplayOptions.h"
#include "TodayFixture.h"
#include "history/views/CommitmentDetail.h"
#include "history/views/CommitmentEditSheet.h"
#include "history/views/CommitmentSideColumn.h"
#include "kit/Appearance.h"
#include "kit/PillButton.h"
#include "kit/Popover.h"
#include "kit/StuckHintContent.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "onboarding/screens/EmptyPaneScene.h"
#include "today/AskZelkorButton.h"
#include "today/PickTimePanel.h"
#include "today/TodayPaneView.h"
#include "today/TodayRow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Collects the accessible name of every button under the widget, at any depth, in the order
// findChildren returns them; tests compare this list with the expected order of a panel's rows.
QStringList todayButtonNames(const QWidget* widget)
{
    QStringList names;
    for (auto* button : widget->findChildren<QAbstractButton*>()) names << button->accessibleName();
    return names;
}

// Gathers the text of every non-empty label under the widget, so a test can ask whether a message
// is shown without knowing which label holds it.
QStringList todayLabelTexts(const QWidget* widget)
{
    QStringList texts;
    for (auto* label : widget->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->text();
    return texts;
}

} // namespace

// The Today pane drawn in a window root, on virtual time.
class TodayViewsTest : public TodayFixture {
protected:
    FakeDisplayOptions desktop;
    // Constructed from desktop, which is why desktop is declared first: members initialise in
    // declaration order.
    Appearance appearance{desktop};
    TextScale scale;
    // Stays null until show() runs the root's factory, which records the pane here.
    TodayPaneView* view = nullptr;
    std::unique_ptr<TextSized> root;

    // Publishes the status before the pane exists, then builds the root from a factory that
    // creates the pane with the virtual queue's clock, the UTC zone, the locale and a lambda that
    // reads witness at each call, so a value set before show() is the one seen. Processing events
    // afterwards lets pending show and layout work finish before the test inspects widgets.
    void show()
    {
        publish();
        root = std::make_unique<TextSized>(scale, appearance, [this] {
            view = new TodayPaneView(TodayPane::Deps{model, shape, defaults, queue.clock(), queue, [] { return utc(); }, locale, [this] { return witness; }});
            return view;
        });
        // A fixed 760 by 900 size gives every test the same layout.
        root->resize(760, 900);
        root->show();
        QApplication::processEvents();
    }
    // Destroys the root window after each test, before the fixture's own members are torn down.
    void TearDown() override { root.reset(); }
};

TEST_F(TodayViewsTest, PickTimeOffersWhatIsLeftOfToday)
{
    struct Row {
        const char* name;
        WallTime now;
        QStringList rows;
        std::optional<std::pair<int, int>> range;
    };
    // Each row fixes a now, plus the buttons and the minute range the panel should offer. At
    // 14:02:10 the range runs from 845 = 14*60+5, the next five-minute mark, to 1410 = 23:30. At
    // 16:58 it starts at 1020 = 17:00. At 23:29:00 the start already equals 23:30, so only Choose
    // a time is left. Half a minute later nothing is offered at all: no buttons and no range.
    const Row rows[] = {
        {"14:02:10", at(14, 2, 10), {"In an hour, 3:05 PM", "Later today, 6:00 PM", "Choose a time\u2026"}, std::pair{845, 1410}},
        {"16:58", at(16, 58), {"In an hour, 6:00 PM", "Later today, 7:00 PM", "Choose a time\u2026"}, std::pair{1020, 1410}},
        {"23:29:00", at(23, 29), {"Choose a time\u2026"}, std::pair{1410, 1410}},
        {"23:29:30", at(23, 29, 30), {}, std::nullopt},
    };
    for (const auto& row : rows) {
        std::vector<WallTime> chosen;
        PickTimePanel panel(row.now, utc(), locale, [&](WallTime t) { chosen.push_back(t); });
        EXPECT_EQ(todayButtonNames(&panel), row.rows) << row.name;
        // offer() is static, so the same minutes are checked without a panel; rangeTo is read only
        // when rangeFrom is set.
        const auto offer = PickTimePanel::offer(row.now, utc());
        if (row.range) {
            ASSERT_TRUE(offer.rangeFrom) << row.name;
            EXPECT_EQ(ZoneDay::minutesOf(*offer.rangeFrom, utc()), row.range->first) << row.name;
            EXPECT_EQ(ZoneDay::minutesOf(*offer.rangeTo, utc()), row.range->second) << row.name;
        } else {
            EXPECT_FALSE(offer.rangeFrom) << row.name;
        }
    }

    std::vector<WallTime> chosen;
    PickTimePanel panel(at(14, 2, 10), utc(), locale, [&](WallTime t) { chosen.push_back(t); });
    // The third button, Choose a time, opens the time picker, whose bounds match the 14:05 to
    // 23:30 range worked out above.
    panel.findChildren<QAbstractButton*>().at(2)->click();
    ASSERT_TRUE(panel.picker());
    EXPECT_EQ(panel.picker()->minimumTime(), QTime(14, 5));
    EXPECT_EQ(panel.picker()->maximumTime(), QTime(23, 30));
    panel.picker()->setTime(QTime(16, 47));
    // Clicking every pill confirms the picked time, and exactly one callback, with 16:47, is
    // expected.
    for (auto* pill : panel.findChildren<PillButton*>()) pill->click();
    EXPECT_EQ(chosen, (std::vector<WallTime>{at(16, 47)}));
    // Busy disables the whole panel, and an error string then shows up as label text.
    panel.setBusy(true);
    EXPECT_FALSE(panel.isEnabled());
    panel.setError(std::string("Pick a time later today, by 23:30."));
    EXPECT_TRUE(todayLabelTexts(&panel).contains("Pick a time later today, by 23:30."));
}

TEST_F(TodayViewsTest, OpeningARowShowsTheCommitmentsDetailBesideTheDayAndItsEditOpensTheSheet)
{
    status.session.upcoming = {upcoming("a"), upcoming("b")};
    show();
    // Opening "b" and answering the load with its row shows the detail column with that row's
    // outcome. Edit opens a sheet for the same id, cancel removes the sheet, and the detail's back
    // button hides the column again.
    view->pane().open("b");
    SupabaseClient::CommitmentRow row;
    row.id = "b";
    row.status = "ready";
    row.outcome = "Reply to Ana";
    answerLoad({row});
    QApplication::processEvents();
    ASSERT_TRUE(view->inspector()->isVisible());
    ASSERT_TRUE(view->inspector()->detail());
    EXPECT_TRUE(todayLabelTexts(view->inspector()).contains("Reply to Ana"));

    auto* edit = view->inspector()->detail()->findChild<QAbstractButton*>("edit");
    ASSERT_TRUE(edit);
    edit->click();
    QApplication::processEvents();
    ASSERT_TRUE(view->editSheet());
    EXPECT_EQ(view->editSheet()->commitmentId(), "b");
    view->editSheet()->cancel();
    QApplication::processEvents();
    // Once cancelled and once events have run, editSheet() returns null.
    EXPECT_FALSE(view->editSheet());

    auto* back = view->inspector()->detail()->findChild<QAbstractButton*>("back");
    ASSERT_TRUE(back);
    back->click();
    QApplication::processEvents();
    EXPECT_FALSE(view->inspector()->isVisible()) << "the detail's Close closes the column";
}

TEST_F(TodayViewsTest, TheAskButtonNamesTheGestureAndSummons)
{
    int taps = 0;
    // The description names the gesture and follows setGesture, and one click calls the callback
    // once.
    AskZelkorButton ask(SummonGesture::option, [&] { ++taps; });
    EXPECT_EQ(ask.accessibleName(), "Ask Zelkor");
    EXPECT_EQ(ask.accessibleDescription(), "Double-tap Option");
    EXPECT_EQ(ask.hint(), "\u2325\u2325");
    ask.setGesture(SummonGesture::rightCommand);
    EXPECT_EQ(ask.accessibleDescription(), "Double-tap right Command");
    ask.click();
    EXPECT_EQ(taps, 1);
}

TEST_F(TodayViewsTest, TheStuckHintNamesTheMinutesWhenKnown)
{
    // No minutes, zero and a negative count all leave out the sentence about going past a limit,
    // while 25 below names it.
    for (auto minutes : {std::optional<int>(), std::optional<int>(0), std::optional<int>(-3)}) {
        StuckHintContent hint(minutes, [] {});
        EXPECT_FALSE(todayLabelTexts(&hint).join(" ").contains("If you go past"));
    }
    int done = 0;
    StuckHintContent hint(25, [&] { ++done; });
    EXPECT_TRUE(todayLabelTexts(&hint).join(" ").contains("If you go past 25 minutes, it asks once and never stops you."));
    // The hint takes a fixed width, and its single pill calls the done callback once.
    EXPECT_EQ(hint.width(), StuckHintContent::kWidth);
    hint.findChild<PillButton*>()->click();
    EXPECT_EQ(done, 1);
}

TEST_F(TodayViewsTest, ADoubleClickOnStartStartsOnce)
{
    status.session.upcoming = {upcoming("a"), upcoming("b")};
    show();
    // With "a" and "b" upcoming, the day-list row holds "b" and the next-up row holds "a", as the
    // started ids in the next test show.
    auto* row = view->findChild<TodayRow*>("dayListRow");
    ASSERT_TRUE(row);
    // QPointer turns null if the first click deletes the button, so the double click is sent only
    // to a button that still exists.
    QPointer<PillButton> start = row->findChild<PillButton*>("startButton");
    ASSERT_TRUE(start);
    // The second click reaches the same button when it is still there.
    QTest::mouseClick(start, Qt::LeftButton);
    if (start) QTest::mouseDClick(start, Qt::LeftButton);
    // Flushes deferred deletes so the lookup below finds the rebuilt row, not the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* again = view->findChild<TodayRow*>("dayListRow")->findChild<PillButton*>("startButton");
    // After all three clicks the button reads Starting… and is disabled, and only one start, for
    // "b", was recorded.
    EXPECT_EQ(again->text(), "Starting\u2026");
    EXPECT_FALSE(again->isEnabled());
    EXPECT_EQ(started, (std::vector<std::string>{"b"}));
    // The next-up row's start button is left untouched.
    EXPECT_EQ(view->findChild<TodayRow*>("nextUpRow")->findChild<PillButton*>("startButton")->text(), "Start");
}

TEST_F(TodayViewsTest, RowsAreOneAccessibleButtonWithNamedActions)
{
    status.session.upcoming = {upcoming("a"), upcoming("b")};
    show();
    auto* row = view->findChild<TodayRow*>("dayListRow");
    // The row is exposed as a single button with no accessible children, so its start and ask
    // actions are reached only through the action interface.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(row);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::Button);
    EXPECT_EQ(access->text(QAccessible::Name), "Work b");
    EXPECT_EQ(access->childCount(), 0);
    auto* actions = access->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->actionNames().contains("Start"));
    actions->doAction("Start");
    EXPECT_EQ(started, (std::vector<std::string>{"b"}));
    auto* next = QAccessible::queryAccessibleInterface(view->findChild<TodayRow*>("nextUpRow"));
    EXPECT_TRUE(next->actionInterface()->actionNames().contains("Ask Zelkor"));
    next->actionInterface()->doAction("Ask Zelkor");
    EXPECT_EQ(summons, 1);
    // With the model's starting id cleared after the start of "b", the next row's Start adds "a"
    // after it.
    model.setStartingCommitmentId(std::nullopt);
    next->actionInterface()->doAction("Start");
    EXPECT_EQ(started, (std::vector<std::string>{"b", "a"}));
}

TEST_F(TodayViewsTest, MenuTitlesAreLiteral)
{
    TodayRow row("Tea & cake", true);
    std::unique_ptr<QMenu> menu(row.buildMenu({TodayLook::MenuItem{TodayLook::MenuItem::Action::setAside, "Set aside & rest", "tray.and.arrow.down"}}, nullptr));
    // Qt reads a single & in action text as a mnemonic marker, so the menu doubles it to show the
    // title as written.
    EXPECT_EQ(menu->actions().at(0)->text(), "Set aside && rest");
}

TEST_F(TodayViewsTest, TheCollapsedComposerOpensWithTheFocus)
{
    status.session.upcoming = {upcoming("a")};
    status.session.active = live("a");
    show();
    // Before the bar is clicked there is no composer field, only the collapsed bar beside the live
    // session slot.
    EXPECT_FALSE(view->composerField());
    auto* bar = view->findChild<QAbstractButton*>("collapsedComposer");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(view->findChild<QWidget*>("liveSessionSlot"));
    bar->click();
    QApplication::processEvents();
    ASSERT_TRUE(view->composerField());
    // Focus may not land when no window is active during the run, so a null focus widget is
    // accepted too.
    EXPECT_TRUE(view->composerField()->hasFocus() || QApplication::focusWidget() == nullptr);
    view->composerField()->setText("write it");
    // Text typed into the field reaches the shaping state at once.
    EXPECT_EQ(shape.text(), "write it");
}

TEST_F(TodayViewsTest, PickATimeOpensItsPopoverAndRefusesLateTimesWithTheReason)
{
    status.guidedFirstSession = true;
    status.firstSession = FirstSession::Read::never;
    status.session.upcoming = {upcoming("a")};
    // The virtual wall time is 22:00, so the day's range ends at 23:30.
    queue.setWallTime(at(22, 0));
    show();
    auto* pick = view->findChild<PillButton*>("pickTimeButton");
    ASSERT_TRUE(pick);
    pick->click();
    QApplication::processEvents();
    ASSERT_TRUE(view->pickTimePanel());
    // 23:45 lies past 23:30, so the panel shows the too-late reason and nothing is sent.
    view->pane().pickTime("a", at(23, 45));
    QApplication::processEvents();
    EXPECT_TRUE(todayLabelTexts(view->pickTimePanel()).contains(TodayPane::kPickTimeTooLate));
    EXPECT_TRUE(picked.empty());
    view->pane().pickTime("a", at(23, 0));
    // The only captured reply belongs to the 23:00 pick, because 23:45 sent nothing; answering it
    // with no error closes the panel.
    pickReplies.at(0)(std::nullopt);
    QApplication::processEvents();
    EXPECT_FALSE(view->pickTimePanel());
}

TEST_F(TodayViewsTest, TheEmptyDayKeepsItsIllustrationOutWhileShaping)
{
    // Runs the queued work and redraws, then flushes events and deferred deletes so the scene
    // lookup sees the final widgets.
    const auto settleEmptyDay = [this] {
        queue.runUntilIdle();
        view->render();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    show();
    model.reloadCommitments();
    answerLoad({});
    settleEmptyDay();
    auto* scene = view->findChild<EmptyPaneScene*>("emptyDayScene");
    ASSERT_TRUE(scene);
    // With nothing planned the scene asks for art but stays hidden.
    EXPECT_TRUE(scene->wantsArt()) << "nothing planned";
    EXPECT_FALSE(scene->isVisible()) << "the program carries no pictures: the scene takes no room";

    model.reloadCommitments();
    answerLoad({row("c1", "completed"), row("c2", "abandoned")});
    settleEmptyDay();
    scene = view->findChild<EmptyPaneScene*>("emptyDayScene");
    ASSERT_TRUE(scene);
    // A completed row and an abandoned row are enough to turn the art off.
    EXPECT_FALSE(scene->wantsArt()) << "the day holds two";

    // Adopting a shaped proposal removes the scene altogether.
    shape.adopt({ShapedProposal(nlohmann::json::object())}, "", {});
    settleEmptyDay();
    EXPECT_FALSE(view->findChild<EmptyPaneScene*>("emptyDayScene"));
}

// The composer band: the conversation until the coach brings cards, the
// review while it holds them, and after a witnessed add the invitation on
// its own until it is sent or put off.
TEST_F(TodayViewsTest, TheBandKeepsAPendingInvitationAfterTheAdd)
{
    // With witness on, the flow below expects a witness name field and, after the add, an
    // invitation sheet.
    witness = true;
    ShapingMoves::ShapeCompletion shaped;
    // The shaping and add actions only store their completions, and the test calls them later to
    // play each reply at a chosen moment.
    model.actions.shapeDump = [&](nlohmann::json, bool, std::optional<AssistantStreamSink>, ShapingMoves::ShapeCompletion done) { shaped = std::move(done); };
    ShapingMoves::AddCompletion added;
    model.actions.addShaped = [&](const std::vector<ShapedProposal>&, const std::string& name, std::optional<bool>, const ShapingProvenance&,
                                  ShapingMoves::AddCompletion done) {
        EXPECT_EQ(name, "Sam");
        added = std::move(done);
    };
    show();
    const auto named = [this](const char* name) { return view->findChild<QWidget*>(name); };
    // Replaced parts of the band go at the next turn of the loop.
    const auto settleBand = [] {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    ASSERT_TRUE(named("shapeConversation"));
    view->composerField()->setText("draft the intro");
    static_cast<QAbstractButton*>(named("shapeIt"))->click();
    ASSERT_TRUE(shaped);
    // The reply carries one proposal, which becomes the card the review shows.
    shaped(ShapeTurnResult::parse(R"({"proposal":{"title":"Draft the intro","definitionOfDone":"Sent","minimumProgress":"A page"}})"), std::nullopt);
    settleBand();
    ASSERT_TRUE(named("composerProposals")) << "the review takes the band while there are cards";
    static_cast<QAbstractButton*>(named("extras"))->click();
    settleBand();
    auto* name = view->findChild<QLineEdit*>("witnessName");
    ASSERT_TRUE(name);
    name->setText("Sam");
    static_cast<QAbstractButton*>(named("add"))->click();
    ASSERT_TRUE(added);
    // The add succeeds with no error and one new id.
    added(std::nullopt, {"c1"});
    settleBand();
    EXPECT_FALSE(named("composerProposals")) << "the add emptied the cards";
    auto* sheet = named("inviteSheet");
    ASSERT_TRUE(sheet) << "the invitation outlives the cards";
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_TRUE(view->composerField()) << "and the composer is back beside it";
    static_cast<QAbstractButton*>(sheet->findChild<QWidget*>("inviteLater"))->click();
    settleBand();
    EXPECT_FALSE(named("inviteSheet")) << "put off: the sheet goes";
}
