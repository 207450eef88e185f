/*
 * Checks two things. First, a default-built SettingsActions answers every request at once with an
 * empty or failing value and reports no calendar access. Second, confirmSheet shows one alert per
 * call and reports the user's choice only later, through the callback, when the fake presenter is
 * answered.
 */
#include "FakeAlertPresenter.h"
#include "settings/ConfirmSheet.h"
#include "settings/SettingsActions.h"

#include <gtest/gtest.h>

TEST(SettingsActionsTest, EveryDefaultAnswersAtOnceWithItsEmptyValue)
{
    SettingsActions a;
    int answered = 0;
    // Counts one answer only when both values come back empty, as the two account loads report
    // them.
    auto none2 = [&](auto first, auto second) { answered += !first && !second; };
    auto no = [&](bool ok) { answered += !ok; };
    auto empty = [&](const auto& list) { answered += list.empty(); };
    a.loadAccount(none2);
    a.loadWorkAbout(none2);
    a.saveDisplayName("Ana", no);
    a.saveWorkAbout("x", no);
    a.loadAvatar([&](auto image) { answered += !image; });
    a.loadPrefs([&](auto prefs) { answered += !prefs; });
    a.setPrefs(AccountPrefs{}, no);
    a.makePairingCode([&](auto code, bool unauthorized) { answered += !code && !unauthorized; });
    a.pairingConsumed("id", no);
    a.loadPresence(empty);
    a.loadMemory(empty);
    a.forgetMemory("m", no);
    a.clearMemory(no);
    a.deleteChat(no);
    a.requestCalendar(no);
    a.deleteAccount(no);
    // Sixteen requests are made above, and each of them must have answered synchronously with its
    // empty value.
    EXPECT_EQ(answered, 16);
    EXPECT_FALSE(a.calendarAuthorized());
    // These setters return nothing; calling them on the defaults must simply not fail.
    a.setTheme(ThemePref::dark);
    a.setTextSize(TextSizePref::largest);
    a.restartFirstRun();

    // Nothing was saved, so the avatar's default never says it was.
    std::optional<std::string> sentence;
    // The default avatar save reports its error sentence rather than success.
    a.saveAvatar("jpeg", [&](auto error) { sentence = error; });
    EXPECT_EQ(sentence, "That picture could not be saved. Check your connection and try again.");
}

TEST(SettingsActionsTest, ConfirmSheetAnswersLaterTrueOnlyForTheFirstButton)
{
    FakeAlertPresenter alerts;
    std::vector<bool> answers;
    // The confirm label becomes the first button and Cancel the second; the true flag marks the
    // alert as destructive.
    confirmSheet(alerts, "Clear coach memory?", "It forgets everything.", "Clear coach memory", true, [&](bool yes) { answers.push_back(yes); });
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Clear coach memory?");
    EXPECT_EQ(alerts.shown[0].informative, "It forgets everything.");
    EXPECT_EQ(alerts.shown[0].buttons, (std::vector<std::string>{"Clear coach memory", "Cancel"}));
    EXPECT_TRUE(alerts.shown[0].destructive);
    EXPECT_TRUE(answers.empty()) << "no nested loop: the answer comes later";
    // Choosing button 1 (Cancel) delivers false. The next sheet's button 0 delivers true, which
    // gives the expected false-then-true order.
    alerts.answer(1);
    confirmSheet(alerts, "Sign out of Zelkor?", "", "Sign out", false, [&](bool yes) { answers.push_back(yes); });
    alerts.answer(0);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_FALSE(alerts.shown[1].destructive);
}
