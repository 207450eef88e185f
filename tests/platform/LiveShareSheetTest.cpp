/*
 * Checks that sharing text replaces whatever the clipboard held with exactly that text, curly
 * quotes included, and reports that no picker appeared.
 */
#include "platform/LiveShareSheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(LiveShareSheetTest, PutsTheTextOnTheClipboardAndSaysNoPickerWasShown)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("what was there"));
    LiveShareSheet sheet;
    EXPECT_FALSE(sheet.share("I'm committing to \u201Cit\u201D"));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "I'm committing to \u201Cit\u201D");
}
