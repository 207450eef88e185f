/*
 * Widget tests for ProfileCard and HelpCard, driven through fakes and a virtual clock.
 * ProfileCardTest builds a PanelModel whose settings actions and confirm hook only record their
 * completions. Each test shows a card, triggers a load, save, upload or sign-out, and then answers
 * those completions in a chosen order. This checks what the card shows, what reaches the model,
 * and that answers arriving after the card is gone still update the model. The HelpCard tests use
 * plain Deps values to check the feedback note and how the keys dismiss the card.
 */
#include "FakeAvatarPicker.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "kit/PillButton.h"
#include "panel/PanelModel.h"
#include "settings/views/HelpCard.h"
#include "settings/views/PaneField.h"
#include "settings/views/ProfileCard.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Gathers the non-empty text of every label that would be visible within the widget, so the tests
// can check which sentences are actually on screen.
QStringList cardTexts(const QWidget* widget)
{
    QStringList texts;
    for (auto* label : widget->findChildren<QLabel*>())
        if (label->isVisibleTo(widget) && !label->text().isEmpty()) texts << label->text();
    return texts;
}

class ProfileCardTest : public ::testing::Test {
protected:
    TestMainQueue queue; // first: outlives everything that posts to it
    FakeUserDefaults defaults;
    PanelModel model{queue.clock(), queue, defaults};
    FakeAvatarPicker picker;
    SettingsPaneHooks hooks;
    MacStatus status;
    int dismissed = 0;
    int signedOut = 0;
    std::vector<std::function<void(std::optional<std::string>, std::optional<std::string>)>> accountReads;
    std::vector<std::function<void(std::optional<std::string>, std::optional<std::string>)>> aboutReads;
    std::vector<std::pair<std::string, std::function<void(bool)>>> nameSaves;
    std::vector<std::pair<std::string, std::function<void(bool)>>> aboutSaves;
    std::vector<std::function<void(std::optional<std::string>)>> uploads;
    std::vector<std::function<void(bool)>> confirmations;

    // Marks the user as signed in and refreshes the model from that snapshot before any card
    // exists. It then replaces each account action with a recorder, so no request is ever answered
    // unless a test does it.
    void SetUp() override
    {
        status.signedIn = true;
        status.email = "ana@example.test";
        // The model reads status through this lambda on each refresh, so changing status later
        // only takes effect after another model.refresh().
        model.snapshot = [this] { return status; };
        model.refresh();
        model.settings.loadAccount = [this](auto done) { accountReads.push_back(std::move(done)); };
        model.settings.loadWorkAbout = [this](auto done) { aboutReads.push_back(std::move(done)); };
        model.settings.saveDisplayName = [this](const std::string& name, auto done) { nameSaves.emplace_back(name, std::move(done)); };
        model.settings.saveWorkAbout = [this](const std::string& text, auto done) { aboutSaves.emplace_back(text, std::move(done)); };
        model.settings.saveAvatar = [this](const std::string&, auto done) { uploads.push_back(std::move(done)); };
        model.actions.toggleAuth = [this] { ++signedOut; };
        hooks.queue = &queue;
        hooks.clock = &queue.clock();
        // Records the answer callback without showing anything, so a test can accept or decline
        // the sheet.
        hooks.confirm = [this](const std::string&, const std::string&, const std::string&, bool, std::function<void(bool)> answer) {
            confirmations.push_back(std::move(answer));
        };
    }

    // Each call builds a new card that counts its dismissals, and showing it is what starts its
    // loads.
    std::unique_ptr<ProfileCard> shownCard()
    {
        auto card = std::make_unique<ProfileCard>(model, hooks, picker, [this] { ++dismissed; });
        card->show();
        return card;
    }
};

TEST_F(ProfileCardTest, LoadsOnceAndKeepsTypedTextOverLateAnswers)
{
    auto card = shownCard();
    // Hiding and showing the same card again must not request the account or about text a second
    // time.
    card->hide();
    card->show();
    ASSERT_EQ(accountReads.size(), 1u);
    ASSERT_EQ(aboutReads.size(), 1u);
    card->nameField()->setText("Typed");
    // The name was already typed, so the late server name must not overwrite it.
    accountReads[0](std::string("Server Name"), std::nullopt);
    EXPECT_EQ(card->nameField()->text(), "Typed");
    // The first value fills the about field and the second becomes its placeholder.
    aboutReads[0](std::string("Writes code"), std::string("A developer"));
    EXPECT_EQ(card->aboutField()->text(), "Writes code");
    EXPECT_EQ(card->aboutField()->placeholderText(), "A developer");

    // A new card with an empty field takes the server name as it arrives.
    auto fresh = shownCard();
    accountReads.back()(std::string("Server Name"), std::nullopt);
    EXPECT_EQ(fresh->nameField()->text(), "Server Name");
    // With no suggestion from the server, the placeholder falls back to its built-in example.
    aboutReads.back()(std::nullopt, std::nullopt);
    EXPECT_EQ(fresh->aboutField()->placeholderText(), "e.g. Indie iOS developer shipping solo");
}

TEST_F(ProfileCardTest, SavedReadsForOnePointSixSecondsAndTheModelTakesTheTrimmedName)
{
    auto card = shownCard();
    card->nameField()->setText("  Ana  ");
    // Return saves the name but does not dismiss the card.
    QTest::keyClick(card->nameField(), Qt::Key_Return); // saves, does not close
    EXPECT_EQ(dismissed, 0);
    ASSERT_EQ(nameSaves.size(), 1u);
    EXPECT_EQ(nameSaves[0].first, "Ana");
    nameSaves[0].second(true);
    EXPECT_EQ(model.displayName(), "Ana");
    EXPECT_EQ(card->saveButton()->text(), "Saved");
    // The model and the save request get the trimmed name, while the field keeps exactly what was
    // typed.
    EXPECT_EQ(card->nameField()->text(), "  Ana  ");
    // Saved stays for 1.6 s: it still shows at 1.5 s and turns back to Save after the further 0.1
    // s.
    queue.advanceBy(1.5s);
    EXPECT_EQ(card->saveButton()->text(), "Saved");
    queue.advanceBy(0.1s);
    EXPECT_EQ(card->saveButton()->text(), "Save");

    // A name of only spaces trims to empty, which disables Save and makes Return do nothing.
    card->nameField()->setText("   ");
    EXPECT_FALSE(card->saveButton()->isEnabled());
    QTest::keyClick(card->nameField(), Qt::Key_Return);
    EXPECT_EQ(nameSaves.size(), 1u);
}

TEST_F(ProfileCardTest, ABlankAboutIsSavedEmptyAndAFailureShowsNothing)
{
    auto card = shownCard();
    // Whitespace, including a tab, trims to empty and is still sent as a save, unlike a blank
    // name.
    card->aboutField()->setText("  \t ");
    card->saveAbout();
    ASSERT_EQ(aboutSaves.size(), 1u);
    EXPECT_EQ(aboutSaves[0].first, "");
    aboutSaves[0].second(true);
    EXPECT_FALSE(card->about());
    EXPECT_EQ(card->saveAboutButton()->text(), "Saved");
    queue.advanceBy(1.6s);
    EXPECT_EQ(card->saveAboutButton()->text(), "Save");

    card->aboutField()->setText("Writes");
    card->saveAbout();
    // A failed about save leaves the button at Save and shows no error.
    aboutSaves.back().second(false);
    EXPECT_EQ(card->saveAboutButton()->text(), "Save");
    EXPECT_FALSE(card->about());
}

TEST_F(ProfileCardTest, AnUploadFailureShowsItsSentenceAndANewPickClearsIt)
{
    auto card = shownCard();
    // A null answer from the picker stands for a cancelled pick.
    picker.answer = std::nullopt;
    card->pickPhoto();
    EXPECT_TRUE(uploads.empty()); // a cancelled pick is silent

    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    picker.answer = image;
    card->pickPhoto();
    EXPECT_TRUE(card->uploading());
    EXPECT_FALSE(card->photoButton()->isEnabled());
    ASSERT_EQ(uploads.size(), 1u);
    // The upload answers with the failure sentence, which the card keeps as its error and shows in
    // a visible label.
    uploads[0](std::string(SettingsActions::kAvatarFailed));
    EXPECT_EQ(card->error(), SettingsActions::kAvatarFailed);
    EXPECT_TRUE(cardTexts(card.get()).contains(SettingsActions::kAvatarFailed));
    EXPECT_FALSE(model.avatar());

    // Starting a new pick clears the old error before the new upload answers. A null answer means
    // success, which sets the model's avatar.
    card->pickPhoto();
    EXPECT_FALSE(card->error());
    uploads.back()(std::nullopt);
    EXPECT_TRUE(model.avatar());
    EXPECT_EQ(card->photoButton()->accessibleName(), "Change photo");
}

TEST_F(ProfileCardTest, SignOutAsksFirstAndLateAnswersReachOnlyTheModel)
{
    auto card = shownCard();
    // Declining the confirmation neither signs out nor dismisses; accepting does both, once each.
    card->signOut();
    confirmations.back()(false);
    EXPECT_EQ(signedOut, 0);
    EXPECT_EQ(dismissed, 0);
    card->signOut();
    confirmations.back()(true);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(signedOut, 1);

    card->nameField()->setText("Bo");
    card->save();
    // The card is destroyed while its name save is still pending.
    card.reset();
    nameSaves.back().second(true);
    EXPECT_EQ(model.displayName(), "Bo");
    // Moving past the 1.6 s Saved reset must not reach the destroyed card.
    queue.advanceBy(2s);
}

TEST_F(ProfileCardTest, SignedOutDisablesOnlyThePhotoButton)
{
    // With no sign-in and no email, only the photo button is disabled; a typed name can still be
    // saved.
    status.signedIn = false;
    status.email.clear();
    model.refresh();
    auto card = shownCard();
    EXPECT_FALSE(card->photoButton()->isEnabled());
    EXPECT_EQ(card->photoButton()->toolTip(), "Add a photo");
    card->nameField()->setText("Ana");
    EXPECT_TRUE(card->saveButton()->isEnabled());
}

// ---- Help

TEST(HelpCardTest, TheFeedbackNoteNamesTheSupportAddressUntilAnOpeningWorks)
{
    bool opens = false;
    std::vector<std::string> opened;
    HelpCard::Deps deps;
    deps.version = "\u2013";
    deps.shortcuts = {{"Today", "⌘1"}, {"History", "⌘2"}, {"Insights", "⌘3"}};
    // Builds a mail link that carries the version text. The test checks this exact string arrives
    // at openUrl.
    deps.feedbackLink = [](const std::string& version) { return std::optional<std::string>("mailto:help@example.test?v=" + version); };
    deps.openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return opens;
    };
    deps.supportAddress = "help@example.test";
    HelpCard card(deps);
    card.show();
    EXPECT_TRUE(cardTexts(&card).contains("Zelkor for Mac \u2013"));
    EXPECT_TRUE(card.findChild<QWidget*>("helpCard/key/⌘3"));

    // openUrl reports failure, so the card shows a note that names the support address.
    card.feedback();
    ASSERT_TRUE(card.note());
    EXPECT_NE(card.note()->find("help@example.test"), std::string::npos);
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:help@example.test?v=\u2013"}));
    // When opening succeeds, the note is removed.
    opens = true;
    card.feedback();
    EXPECT_FALSE(card.note());

    // With no link at all, nothing can be opened and the note appears.
    deps.feedbackLink = [](const std::string&) { return std::optional<std::string>(); };
    HelpCard noLink(deps);
    noLink.feedback();
    EXPECT_TRUE(noLink.note());
}

TEST(HelpCardTest, EscapeAndReturnClose)
{
    int dismissed = 0;
    HelpCard::Deps deps;
    deps.dismiss = [&] { ++dismissed; };
    HelpCard card(deps);
    card.show();
    // Escape and Return each call dismiss once.
    QTest::keyClick(&card, Qt::Key_Escape);
    QTest::keyClick(&card, Qt::Key_Return);
    EXPECT_EQ(dismissed, 2);
}

} // namespace
