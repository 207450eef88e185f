/*
 * Tests that LiveAlertPresenter shows a Qt message box and returns at once, then reports the
 * clicked button through a callback as its index in the caller's list. Also tests that
 * LiveScreenInfo lists a primary screen at the origin with a menu bar height above zero. The
 * helpers openBox and buttonTitled find the shown box and its buttons through Qt's widget lists,
 * so the test clicks them as a user would.
 */
#include "platform/LiveAlertPresenter.h"
#include "platform/LiveScreenInfo.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Returns the first visible QMessageBox among the top-level widgets, or null when none is showing.
QMessageBox* openBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
}

// Matches on the button's displayed text, so the title passed in must use Qt's form, with `&`
// doubled.
QAbstractButton* buttonTitled(QMessageBox* box, const QString& title)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == title) return button;
    }
    return nullptr;
}

} // namespace

// present() returns before any answer, so a caller waiting on it is never
// re-entered by a nested loop; the answer is the index in the caller's order.
TEST(LiveAlertPresenterTest, ReturnsAtOnceAndAnswersWithTheClickedButtonsIndex)
{
    LiveAlertPresenter alerts;
    // -2 stands apart from every button index, so it shows whether the callback has run at all.
    int answered = -2;
    alerts.present({"End this session?", "<b>Q&A</b> stays plain", {"End session", "Cancel & stay"}, true},
                   [&](int button) { answered = button; });
    EXPECT_EQ(answered, -2);

    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    // Plain text keeps the `<b>` in the message as literal characters.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->defaultButton(), buttonTitled(box, QStringLiteral("End session")));
    // The caller wrote "Cancel & stay"; in Qt's text a single `&` marks a shortcut key, so the
    // shown title is the doubled form.
    ASSERT_NE(buttonTitled(box, QStringLiteral("Cancel && stay")), nullptr);
    buttonTitled(box, QStringLiteral("Cancel && stay"))->click();
    EXPECT_EQ(answered, 1);
}

TEST(LiveAlertPresenterTest, EscapeAnswersTheLastButtonOnce)
{
    LiveAlertPresenter alerts;
    std::vector<int> answers;
    alerts.present({"Couldn\u2019t pause", "Try again.", {"OK"}, false}, [&](int b) { answers.push_back(b); });
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    // reject() is what Escape does. With a single button, the last button is index 0, and the
    // one-element vector proves the callback ran exactly once.
    box->reject();
    EXPECT_EQ(answers, std::vector<int>{0});
}

TEST(LiveScreenInfoTest, ThePrimaryScreenComesFirstWithItsOwnFrameAtTheOrigin)
{
    LiveScreenInfo info;
    const auto screens = info.screens();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.front().frame.x, 0);
    EXPECT_EQ(screens.front().frame.y, 0);
    EXPECT_GT(screens.front().frame.width, 0);
    EXPECT_GT(info.menuBarHeight(), 0);
}
