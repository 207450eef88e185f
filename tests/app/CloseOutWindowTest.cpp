/*
 * Tests how the close-out is shown and ended. It can appear as a sheet on the main window, as a
 * stand-alone dialog when that window already has a sheet, or as a floating card through the card
 * host. The fixture builds it on real Qt widgets with fake defaults and display options. It
 * presents the close-out with a save callback that records each outcome code and keeps the
 * completion, so a test can finish the save later with success or failure. Tests click buttons
 * found by object name, close windows directly or with Escape, and count how often the closed
 * callback runs.
 */
#include "FakeDisplayOptions.h"
#include "FakeUserDefaults.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "app/CloseOutWindow.h"
#include "app/FloatingCardHost.h"
#include "app/FloatingWindow.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "store/FeatureFlags.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CloseOutWindowTest : public ::testing::Test {
protected:
    CloseOutWindowTest()
    {
        main.setWindowTitle("Zelkor");
        main.resize(900, 620);
        session.sessionId = "s1";
        session.outcome = "Draft the report";
        session.actualStart = queue.now();
    }

    void present(FinishPlace place, int* closedCount)
    {
        // The read source delivers an empty read at once, and the other handlers do nothing; only
        // saves and the closed count are observed.
        closeOut.present(session, "", std::nullopt,
            [this](const std::string& code, std::function<void(bool)> done) {
                saves.push_back(code);
                pendingSave = std::move(done);
            },
            [](std::function<void(CloseOutRead)> deliver) { deliver({}); }, nullptr, [](const std::string&, const std::string&, bool) {}, std::nullopt,
            place, [closedCount] { ++*closedCount; });
        // Processing events lets the window or card appear before the test inspects it.
        QApplication::processEvents();
    }

    FinishPlace floatingPlace() const
    {
        const QRect p = FloatingWindow::primaryGeometry();
        // Builds an anchored place from the primary screen: a point at half its width and 30 above
        // its bottom, and a rectangle of full width and height less 30.
        return FinishPlace{FinishPlace::Anchor{p.width() / 2.0, double(p.height()) - 30, {0, 0, double(p.width()), double(p.height()) - 30}}};
    }

    QAbstractButton* button(const QString& name) const
    {
        QWidget* shown = closeOut.window();
        // Gives null before any window has been built.
        return shown ? shown->findChild<QAbstractButton*>(name) : nullptr;
    }

    // Records an outcome and saves it, so the recap's Close shows.
    void recordAndSave()
    {
        closeOut.model().choose("small_progress");
        // pendingSave is set only once choose has called the save callback, so choosing must come
        // first.
        pendingSave(true);
        QApplication::processEvents();
    }

    TestMainQueue queue;
    TempFolder folder;
    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    FakeDisplayOptions display;
    TextScale scale;
    Appearance appearance{display};
    WorkspaceTrace trace{queue.clock(), folder / "trace.log"};
    FloatingCardHost host{scale, appearance, trace};
    QWidget main;
    CloseOutWindow closeOut{std::make_shared<CloseOutModel>(queue, queue.clock(), flags), host, scale, appearance,
        {.mainWindow = [this] { return &main; }, .applicationActive = nullptr, .playCue = nullptr, .visibleHeight = nullptr, .now = [this] { return queue.now(); }}};
    SessionView::Active session;
    std::vector<std::string> saves;
    std::function<void(bool)> pendingSave;
};

} // namespace

TEST_F(CloseOutWindowTest, ASheetOnTheVisibleMainWindowClosesOnceAndIsReused)
{
    main.show();
    int closed = 0;
    present(FinishPlace::window(), &closed);
    ASSERT_TRUE(closeOut.isPresented());
    EXPECT_TRUE(closeOut.isSheet());
    QWidget* first = closeOut.window();
    EXPECT_EQ(first->windowTitle(), "Close Out");
    // Window modality blocks only the main window, as a sheet does.
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);

    recordAndSave();
    ASSERT_NE(button("close"), nullptr);
    button("close")->click();
    QApplication::processEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(closeOut.isPresented());

    int again = 0;
    present(FinishPlace::window(), &again);
    EXPECT_EQ(closeOut.window(), first) << "the window built first is reused";
    static_cast<QDialog*>(closeOut.window())->close(); // the close button, before any outcome
    QApplication::processEvents();
    // Closing before any outcome still ends the second showing, so only its own callback runs and
    // the first count stays 1.
    EXPECT_EQ(again, 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(CloseOutWindowTest, AMainWindowWithASheetGetsAStandAloneWindowThatCannotCloseWhileSaving)
{
    main.show();
    // A window-modal dialog already open on the main window rules out a second sheet.
    QDialog otherSheet(&main);
    otherSheet.setWindowModality(Qt::WindowModal);
    otherSheet.open();
    int closed = 0;
    present(FinishPlace::window(), &closed);
    ASSERT_TRUE(closeOut.isPresented());
    EXPECT_FALSE(closeOut.isSheet());

    auto* window = static_cast<QDialog*>(closeOut.window());
    closeOut.model().choose("completed");
    // Both a direct close and Escape are refused while the chosen outcome is saving.
    window->close();
    QTest::keyClick(window, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(closeOut.isPresented()) << "no close while the outcome saves";
    EXPECT_EQ(closed, 0);

    pendingSave(false); // the failure shows, and closing is allowed again
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(closed, 1);
    // A success arriving after the close is dropped, leaving the model in the pick phase.
    pendingSave(true);
    EXPECT_EQ(closeOut.model().phase, CloseOutModel::Phase::pick) << "the late answer is dropped after the close";
}

TEST_F(CloseOutWindowTest, TheFloatingCardClosesOnceAndRefusesWhileSaving)
{
    int closed = 0;
    present(floatingPlace(), &closed);
    ASSERT_TRUE(closeOut.isPresented());
    // With an anchored place, the host's panel shows the close-out and carries its title.
    ASSERT_NE(host.panel(), nullptr);
    EXPECT_EQ(host.panel()->windowTitle(), "Close Out");

    closeOut.model().choose("completed");
    // Closing the panel mid-save is refused; once the save succeeds, the recap's close button ends
    // it with one closed call.
    host.panel()->close();
    QApplication::processEvents();
    EXPECT_TRUE(closeOut.isPresented());
    EXPECT_EQ(closed, 0);
    pendingSave(true);
    QApplication::processEvents();
    ASSERT_NE(button("close"), nullptr);
    button("close")->click();
    QApplication::processEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(closeOut.isPresented());
}

TEST_F(CloseOutWindowTest, PresentingOverAShowingCloseOutEndsItFirst)
{
    int first = 0, second = 0;
    present(floatingPlace(), &first);
    // Presenting again while one is showing ends the first, calling its closed callback once. The
    // new one's callback runs only when it is dismissed.
    present(floatingPlace(), &second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(closeOut.isPresented());
    closeOut.dismiss();
    QApplication::processEvents();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}
