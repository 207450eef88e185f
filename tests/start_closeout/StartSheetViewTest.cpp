/*
 * Drives the start sheet widget with key events and button clicks, and checks what reaches its
 * hooks. The fixture's hooks record each start's mode and draft in `starts` and count cancels in
 * `cancels`. Its picker answers inside the call, so no queue turn is needed before the add menu
 * has content. make() shows a new sheet and flushes events before any key is sent. Tests that
 * change the sheet's state call render() and process events before looking widgets up. The last
 * test hosts the sheet in the dashboard's dialog and checks that only the sheet's own Escape ends
 * it.
 */
#include "../panel/DashboardFixture.h"
#include "start_closeout/StartSheet.h"
#include "workspace/views/WorkspaceRowIcon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// One user-selected app resource, shown as "Zed", with one matching member state, so a plain
// start's draft lists exactly that app, as the first test expects.
WorkspacePreflight sheetPreflight()
{
    WorkspacePreflight out;
    out.commitmentId = "c1";
    out.title = "Write the report";
    WorkspaceMemberState row;
    row.resource = {"R1", {WorkspaceSubject::Kind::app, "zed"}, "Zed", "Zed", "dev.zed.Zed", std::nullopt, WorkspaceResourceSource::userSelected, {}};
    out.resources = {row.resource};
    out.states = {row};
    out.definitionOfDone = "Sent";
    out.minimumProgress = "An outline";
    out.preparesSession = true;
    return out;
}

// A start sheet over recording hooks, with a picker that answers at once.
class StartSheetViewTest : public ::testing::Test, public DashboardFixture {
protected:
    // Each call builds a fresh set of hooks. The start hook keeps only the mode and the draft and
    // drops its other arguments. listWorkspaces offers no saved workspaces.
    StartSheetHooks hooks()
    {
        StartSheetHooks out;
        out.preflight = sheetPreflight();
        out.start = [this](std::optional<WorkspaceMode> mode, bool, const SessionPreparationDraft& draft, const std::vector<WorkspaceResourceState>&,
                        const std::optional<NamedWorkspace>&) { starts.push_back({mode, draft}); };
        out.cancel = [this] { ++cancels; };
        // done is called synchronously with one catalog app and no tab, so the picker's answer is
        // already in place when the test clicks through the add menu.
        out.loadPicker = [](std::function<void(std::vector<CatalogApp>, std::optional<WorkspaceTabRef>)> done) {
            done({{"org.gimp", "GIMP", true}}, std::nullopt);
        };
        out.listWorkspaces = [] { return std::vector<NamedWorkspace>{}; };
        return out;
    }

    // Assigning to `sheet` destroys any sheet made earlier, so after a second make() only the new
    // sheet receives keys. The id maker always returns "NEW", and the icons, clock and queue come
    // from the fixture.
    StartSheet* make(StartSheetHooks given)
    {
        auto state = std::make_shared<StartSheetState>(given.preflight, StartSheetState::Offers{}, "com.halvek.qel.desktop");
        sheet = std::make_unique<StartSheet>(std::move(state), std::move(given), StartSheet::Deps{icons, queue.clock(), queue, [] { return std::string("NEW"); }});
        sheet->show();
        // Lets the show and first layout finish before the test sends keys.
        QApplication::processEvents();
        return sheet.get();
    }

    // Sends only a press, with no release, through sendEvent, so the widget has handled it when
    // the call returns.
    static void key(QWidget* to, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
    }

    // Returns the first child of type T whose text matches exactly and which is visible, or
    // nullptr. Hidden children with the same text are passed over.
    template <typename T = QAbstractButton>
    T* named(const QString& text)
    {
        for (auto* button : sheet->findChildren<T*>()) {
            if (button->text() == text && button->isVisible()) return button;
        }
        return nullptr;
    }

    struct Started {
        std::optional<WorkspaceMode> mode;
        SessionPreparationDraft draft;
    };
    // The lookup never finds an icon, so rows render without one.
    WorkspaceIcons icons{[](const std::string&) { return std::optional<std::string>(); }};
    std::vector<Started> starts;
    int cancels = 0;
    std::unique_ptr<StartSheet> sheet;
};

} // namespace

// Two Returns must give exactly one start in focus mode, carrying the preflight's single app. The
// second half builds a fresh sheet and checks that Escape cancels it.
TEST_F(StartSheetViewTest, ReturnPressesOnceAndEscapeCancels)
{
    auto* view = make(hooks());
    key(view, Qt::Key_Return);
    key(view, Qt::Key_Return);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].mode, WorkspaceMode::focus);
    EXPECT_EQ(starts[0].draft.apps, std::vector<std::string>{"Zed"});
    EXPECT_EQ(cancels, 0);

    // `starts` is still at one afterwards, so the Escape press started nothing.
    view = make(hooks());
    key(view, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(starts.size(), 1u);
}

TEST_F(StartSheetViewTest, EscapeInTheTypedFieldClosesItAndAddsNothing)
{
    auto* view = make(hooks());
    // The "+ add" control is looked for only after the state is expanded and rendered again.
    view->state().expanded = true;
    view->render();
    QApplication::processEvents();
    ASSERT_NE(named(QStringLiteral("+ add")), nullptr);
    named(QStringLiteral("+ add"))->click();
    QApplication::processEvents();
    named(QStringLiteral("Type an app or site"))->click();
    QApplication::processEvents();
    auto* field = view->findChild<QLineEdit*>("startSheetTypedField");
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->setText("GIMP");
    // The draft is set on the state as well as in the field, so the outcome does not hang on the
    // field's text reaching the state before the key arrives.
    view->state().typedDraft = "GIMP";
    key(field, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(view->state().addingTyped);
    EXPECT_EQ(view->state().states.size(), 1u);
    EXPECT_EQ(cancels, 0) << "Escape in the field is the field's";

    // Return in the field adds, and never presses the sheet's button.
    view->state().startTyping();
    // After startTyping() and a render, the field is looked up again rather than reused from
    // above.
    view->render();
    QApplication::processEvents();
    field = view->findChild<QLineEdit*>("startSheetTypedField");
    ASSERT_NE(field, nullptr);
    view->state().typedDraft = "GIMP";
    key(field, Qt::Key_Return);
    QApplication::processEvents();
    // Return in the field adds GIMP as a second member state, and `starts` stays empty.
    EXPECT_EQ(view->state().states.size(), 2u);
    EXPECT_TRUE(starts.empty());
}

TEST_F(StartSheetViewTest, SetupNamesAreMenuTextNotShortcuts)
{
    auto given = hooks();
    // Supplies a save hook, and gives the preflight a saved workspace whose name holds an
    // ampersand and markup.
    given.saveWorkspace = [](const NamedWorkspace&) {};
    NamedWorkspace setup;
    setup.id = "W1";
    setup.name = "R&D <b>";
    setup.resources = {given.preflight.resources[0]};
    given.preflight.workspace = setup;
    auto* view = make(given);
    view->state().expanded = true;
    view->render();
    auto* chooser = view->findChild<QToolButton*>("startSheetChooser");
    ASSERT_NE(chooser, nullptr);
    // Qt reads a single & in button and action text as a mnemonic marker, so the name must arrive
    // with the ampersand doubled. The "<b>" stays literal text.
    EXPECT_EQ(chooser->text(), QStringLiteral("R&&D <b>"));
    QStringList titles;
    for (auto* action : chooser->menu()->actions()) titles << action->text();
    // The menu entries wrap the escaped name in curly quotes, and the edit entry ends in an
    // ellipsis. On failure, all titles are printed joined by '|'.
    EXPECT_TRUE(titles.contains(QStringLiteral("Edit \u201CR&&D <b>\u201D\u2026"))) << titles.join('|').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Forget \u201CR&&D <b>\u201D"))) << titles.join('|').toStdString();
}

// Inside the dashboard, close() is refused, and reject() and Escape on the dialog itself change
// nothing: the board still shows the start sheet, the model keeps it, and the dialog stays
// visible. Only Escape sent to the StartSheet inside reaches the cancel action.
TEST_F(StartSheetViewTest, TheDashboardsSheetIgnoresItsOwnCloseAndReject)
{
    auto hosted = plainHosted();
    // The factory builds the sheet as make() does, but returns a new widget without showing it.
    hosted.startSheet = [this](StartSheetHooks given) -> QWidget* {
        auto state = std::make_shared<StartSheetState>(given.preflight, StartSheetState::Offers{}, "com.halvek.qel.desktop");
        return new StartSheet(std::move(state), std::move(given), StartSheet::Deps{icons, queue.clock(), queue, [] { return std::string("NEW"); }});
    };
    signIn();
    auto& board = open(hosted);
    // Setting the model's start sheet and settling is what opens the dialog.
    model.setStartSheet(sheetPreflight());
    settle();
    QDialog* dialog = board.sheetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->close());
    dialog->reject();
    key(dialog, Qt::Key_Escape);
    settle();
    EXPECT_EQ(board.sheet(), ZelkorDashboard::Sheet::start);
    EXPECT_TRUE(model.startSheet());
    EXPECT_TRUE(dialog->isVisible());

    // Its own Cancel answers: the program then clears the sheet.
    auto* sheetView = dialog->findChild<StartSheet*>();
    ASSERT_NE(sheetView, nullptr);
    bool cancelled = false;
    // The action marks the call and then clears the model's sheet. The board's sheet reads none
    // only after settle() lets it see that change.
    model.actions.cancelWorkspaceStart = [&] {
        cancelled = true;
        model.setStartSheet(std::nullopt);
    };
    key(sheetView, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(board.sheet(), ZelkorDashboard::Sheet::none);
}
