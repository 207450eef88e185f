/*
 * Checks that the window-titles prompt asks the user only while the reader is switched off,
 * switches the reader on only on a yes, and then tells the user the restart message once. Each
 * asker here answers synchronously as soon as it is asked.
 */
#include "sensing/WindowTitlesPrompt.h"

#include "FakeAccessibilityReader.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

TEST(WindowTitlesPromptTest, TheBusIsSwitchedOnOnlyOnTheUsersYes)
{
    TestMainQueue queue;
    FakeAccessibilityReader reader;
    std::vector<std::string> told;
    int asked = 0;
    // answering builds an asker that counts every question and replies at once with the fixed
    // answer, so the final count covers all three calls.
    const auto answering = [&](bool yes) {
        return [&, yes](const std::string&, const std::string&, std::function<void(bool)> answer) {
            ++asked;
            answer(yes);
        };
    };
    const auto tell = [&](const std::string& s) { told.push_back(s); };

    reader.enabled = false;
    WindowTitlesPrompt::enableWindowTitles(reader, queue, answering(false), tell);
    queue.runUntilIdle();
    EXPECT_FALSE(reader.available());
    EXPECT_TRUE(told.empty());

    WindowTitlesPrompt::enableWindowTitles(reader, queue, answering(true), tell);
    queue.runUntilIdle();
    EXPECT_TRUE(reader.available());
    EXPECT_EQ(told, std::vector<std::string>{WindowTitlesPrompt::kRestart});

    WindowTitlesPrompt::enableWindowTitles(reader, queue, answering(true), tell); // already on: nothing asked
    queue.runUntilIdle();
    // Two asks: the no and the first yes; the third call found the reader already enabled.
    EXPECT_EQ(asked, 2);
}
