/*
 * Drives EditableLine through real clicks and keys inside a KitTestRoot window, and records every
 * commit in the fixture's list. Each test can then check both the widget's state and exactly what
 * was reported. A line is editable only when it has a commit callback. Editing starts with begin
 * or a click, and ends with commit, Return, Escape or losing the callback.
 */
#include "kit/EditableLine.h"
#include "kit/KitStyle.h"

#include "KitTestRoot.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

class EditableLineTest : public ::testing::Test {
protected:
    EditableLine* line(QString label, QString value, bool editable = true, bool required = false,
                       Type::Role role = Type::Role::body)
    {
        // Fields are given in order. onCommit starts null and is set only for editable lines, and
        // that null is what makes a line read-only.
        EditableLine::Fields fields{label, value, "Say what done is", required, role, Palette::Color::text2, nullptr, false};
        if (editable) fields.onCommit = [this](const QString& text) { reported.push_back(text); };
        return window.add(new EditableLine(fields));
    }

    void type(EditableLine* l, const QString& text)
    {
        // Sets the editor's text directly, without key events, so only Return and Escape are sent
        // as real keys.
        l->editor()->setPlainText(text);
    }

    KitTestRoot window;
    std::vector<QString> reported;
};

TEST_F(EditableLineTest, ReadOnlyLineIgnoresClicksAndOffersNoHint)
{
    auto* l = line("Done when", "Shipped", false);
    QTest::mouseClick(l, Qt::LeftButton);
    EXPECT_FALSE(l->editing());
    EXPECT_TRUE(l->toolTip().isEmpty());
    EXPECT_TRUE(l->accessibleDescription().isEmpty());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(l, &enter);
    EXPECT_FALSE(l->hovering());
}

TEST_F(EditableLineTest, ReturnCommitsTheTrimmedTextOnce)
{
    auto* l = line("Done when", "Shipped");
    EXPECT_EQ(l->toolTip(), "Click to change this line");
    QTest::mouseClick(l, Qt::LeftButton);
    ASSERT_TRUE(l->editing());
    EXPECT_EQ(l->draft(), "Shipped");
    EXPECT_NE(l->window()->focusWidget(), l->editor()); // focus comes a turn later, once the field exists
    EXPECT_TRUE(QTest::qWaitFor([&] { return l->window()->focusWidget() == l->editor(); }, 1000));
    type(l, "  Shipped to Sam \n");
    QTest::keyClick(l->editor(), Qt::Key_Return);
    EXPECT_FALSE(l->editing());
    l->commit(); // the focus loss that follows finds nothing to save
    // The report is the trimmed text, with the leading spaces and trailing newline gone.
    EXPECT_EQ(reported, std::vector<QString>{"Shipped to Sam"});
    EXPECT_EQ(l->fields().value, "Shipped"); // the caller owns the value
}

TEST_F(EditableLineTest, UnchangedTextAfterTrimmingReportsNothing)
{
    auto* l = line("Done when", "Shipped");
    l->begin();
    // The trimmed draft equals the value, so the commit reports nothing.
    type(l, "\n Shipped  ");
    l->commit();
    EXPECT_TRUE(reported.empty());
    l->begin();
    type(l, "Shipped!");
    l->commit();
    EXPECT_EQ(reported, std::vector<QString>{"Shipped!"});
}

TEST_F(EditableLineTest, EscapeThrowsTheEditAway)
{
    auto* l = line("Done when", "Shipped");
    l->begin();
    type(l, "Something else");
    QTest::keyClick(l->editor(), Qt::Key_Escape);
    EXPECT_FALSE(l->editing());
    EXPECT_TRUE(reported.empty());
    l->begin();
    EXPECT_EQ(l->draft(), "Shipped"); // starts again from the value
}

TEST_F(EditableLineTest, RequiredEmptyLineIsFlaggedButStillReports)
{
    auto* l = line("First move", "", true, true);
    EXPECT_TRUE(l->flagsMissingValue());
    // With no value, the spoken text is the label, a full stop and the placeholder.
    EXPECT_EQ(l->spokenText(), "First move. Say what done is");
    l->setValue("Open the doc");
    EXPECT_FALSE(l->flagsMissingValue());
    l->begin();
    type(l, "   ");
    l->commit();
    EXPECT_EQ(reported, std::vector<QString>{""}); // required never blocks a commit
}

TEST_F(EditableLineTest, WeightAndSpacingFollowTheCaptionAndRole)
{
    // With no label, a lead-role line is set DemiBold, while a line with a label sets its value
    // Normal.
    auto* titled = line("", "Write the brief", true, false, Type::Role::lead);
    EXPECT_EQ(titled->valueFont().weight(), QFont::DemiBold);
    EXPECT_EQ(titled->spokenText(), "Write the brief");
    auto* captioned = line("Done when", "Shipped");
    EXPECT_EQ(captioned->valueFont().weight(), QFont::Normal);
    auto* micro = line("Tag", "x", true, false, Type::Role::micro);
    constexpr double kFontUnit = 1.0 / 64; // fonts keep spacing in 64ths of a point
    EXPECT_NEAR(micro->valueFont().letterSpacing(), 0.6, kFontUnit);
    micro->begin();
    // The role's letter spacing carries into the editor as well as the display.
    EXPECT_NEAR(micro->editor()->font().letterSpacing(), 0.6, kFontUnit);
    auto* display = line("", "x", true, false, Type::Role::displayTitle);
    EXPECT_NEAR(display->valueFont().letterSpacing(), -0.5, kFontUnit);
}

TEST_F(EditableLineTest, EditorGrowsToFourLinesAtMost)
{
    auto* l = line("Done when", "Shipped");
    l->begin();
    const int oneLine = l->editor()->height();
    type(l, "one\ntwo\nthree\nfour\nfive\nsix");
    // Six lines give an editor more than three lines high but no more than four, so it stops
    // growing at four.
    EXPECT_GT(l->editor()->height(), 3 * oneLine);
    EXPECT_LE(l->editor()->height(), 4 * oneLine);
}

TEST_F(EditableLineTest, LosingItsCallbackMidEditShowsTheDisplay)
{
    auto* l = line("Done when", "Shipped");
    l->begin();
    // Dropping the callback mid-edit ends the edit and hides the editor without reporting the
    // draft.
    l->setOnCommit(nullptr);
    EXPECT_FALSE(l->editing());
    EXPECT_FALSE(l->editor()->isVisible());
    EXPECT_TRUE(reported.empty());
}
