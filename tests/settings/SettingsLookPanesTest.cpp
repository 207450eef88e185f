/*
 * Exercises the pure SettingsLook builders for the devices, coach, context and appearance panes,
 * plus the small text helpers groupedCode, countdown and memoryKind. Each test builds its input,
 * often a PairingFlow::State pinned to kPanesNow by pairingAt, and passes it to a builder such as
 * devices(), coach(), context() or appearance(). It then finds rows by id with paneRow and checks
 * their titles, buttons, tints and optional parts. The builders return plain Groups of Rows, so no
 * widget, queue or clock is involved. Every expected string is the exact text the pane shows.
 */
#include "FakeLocaleFormats.h"
#include "kit/Copy.h"
#include "kit/CopySettings.h"
#include "platform/ISO.h"
#include "settings/views/SettingsLook.h"

#include <gtest/gtest.h>

using namespace SettingsLook;
using namespace std::chrono_literals;
using C = Palette::Color;

namespace {

// One fixed wall time is shared by every pairing state here, so each "expires in" and "minutes
// ago" text is computed against the same instant.
constexpr auto kPanesNow = WallTime(std::chrono::seconds(1'800'000'000));

// Searches every group in order and returns the first row whose id matches, or nullptr so a test
// can assert that a row is absent. The pointer refers into groups and is only valid while that
// value lives.
const Row* paneRow(const Groups& groups, const std::string& id)
{
    for (const auto& group : groups)
        for (const auto& row : group.rows)
            if (row.id == id) return &row;
    return nullptr;
}

// Builds a pairing state whose clock is kPanesNow and whose code expires left after it. Fractional
// seconds such as 0.9s are converted into the wall clock's duration with duration_cast.
PairingFlow::State pairingAt(std::optional<std::string> code, Seconds left)
{
    PairingFlow::State state;
    state.now = kPanesNow;
    state.code = std::move(code);
    state.expiresAt = kPanesNow + std::chrono::duration_cast<WallTime::duration>(left);
    return state;
}

TEST(SettingsLookPanesTest, TheCodeIsGroupedAndCountedDown)
{
    struct Case {
        const char* code;
        const char* grouped;
    };
    // Codes of up to three digits stay as they are. Longer codes get a dash after the third digit,
    // so "1234" gives "123-4" and "4821937" gives "482-1937". An empty code stays empty.
    for (const Case& c : {Case{"", ""}, Case{"123", "123"}, Case{"1234", "123-4"}, Case{"4821937", "482-1937"}}) EXPECT_EQ(groupedCode(c.code), c.grouped) << c.code;

    struct Count {
        int seconds;
        const char* text;
    };
    // The result is minutes, a colon, then seconds padded to two digits. Minutes are neither
    // padded nor capped, so 9 gives "0:09" and 600 gives "10:00".
    for (const Count& c : {Count{299, "4:59"}, Count{60, "1:00"}, Count{9, "0:09"}, Count{0, "0:00"}, Count{600, "10:00"}})
        EXPECT_EQ(countdown(c.seconds), c.text);
}

TEST(SettingsLookPanesTest, TheCodeAreaAndButtonFollowThePairingState)
{
    struct Case {
        const char* name;
        PairingFlow::State state;
        CodeArea::Kind kind;
        const char* text;
        const char* button;
        bool enabled;
    };
    // A request in flight with no code keeps the instruction text but disables the button and
    // relabels it "Getting a code…".
    auto busy = pairingAt(std::nullopt, 0s);
    busy.busy = true;
    // Paired wins over a live code: even with 200 s still left, the area reads connected.
    auto paired = pairingAt("123456", 200s);
    paired.paired = true;
    // The live case has 299.5 s left and reads "4:59", so the remaining time is floored to whole
    // seconds. With 0.9 s left the code already reads as expired.
    const Case cases[] = {
        {"waiting", pairingAt(std::nullopt, 0s), CodeArea::Kind::instruction,
            "Open Zelkor on your phone and tap “Connect to your Mac”, then type this in.", "Get a code", true},
        {"requesting", busy, CodeArea::Kind::instruction, "Open Zelkor on your phone and tap “Connect to your Mac”, then type this in.",
            "Getting a code…", false},
        {"live", pairingAt("4821937", 299.5s), CodeArea::Kind::live, "Type it on your phone. Expires in 4:59.", "New code", true},
        {"0.9 s left reads expired", pairingAt("4821937", 0.9s), CodeArea::Kind::instruction,
            "That code expired. Get a new one with the phone in front of you.", "New code", true},
        {"paired", paired, CodeArea::Kind::connected, "Phone connected", "New code", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the link-copied flag, the third is the app address and the last
        // is a locale pointer. Null is enough here because no device rows are built.
        const auto groups = devices(c.state, false, "https://example.test/app", nullptr);
        const Row* pair = paneRow(groups, "pair");
        ASSERT_TRUE(pair && pair->codeArea);
        EXPECT_EQ(pair->codeArea->kind, c.kind);
        EXPECT_EQ(pair->codeArea->text, c.text);
        // Every pairing state yields exactly one button on the pair row. Only its title and
        // enabled flag change.
        ASSERT_EQ(pair->buttons.size(), 1u);
        EXPECT_EQ(pair->buttons[0].title, c.button);
        EXPECT_EQ(pair->buttons[0].enabled, c.enabled);
        // The footnote depends only on the paired flag, not on whether a code is live, busy or
        // expired.
        EXPECT_EQ(pair->footnote, c.state.paired ? "Your phone is signed in to this account. Anything you run on either device shows up on both."
                                                 : "Signed in on your phone with this email? It is connected already.");
    }
    // The code area carries the grouped code separately from its instruction text.
    EXPECT_EQ(paneRow(devices(pairingAt("4821937", 10s), false, "", nullptr), "pair")->codeArea->code, "482-1937");
}

TEST(SettingsLookPanesTest, ARefusalAndOtherFailuresHaveTheirOwnLine)
{
    // A failure while signed out gets its own session-ended message. A plain failure gets the
    // connection message, and without the failed flag there is no error at all.
    auto refused = pairingAt(std::nullopt, 0s);
    refused.signedOut = true;
    refused.failed = true;
    EXPECT_EQ(paneRow(devices(refused, false, "", nullptr), "pair")->error,
        "This Mac’s session ended, so it can’t mint a code. Sign out and back in to fix it.");
    auto failed = pairingAt(std::nullopt, 0s);
    failed.failed = true;
    EXPECT_EQ(paneRow(devices(failed, false, "", nullptr), "pair")->error, "Couldn’t get a code just now. Check your connection and try again.");
    EXPECT_FALSE(paneRow(devices(pairingAt(std::nullopt, 0s), false, "", nullptr), "pair")->error);
}

TEST(SettingsLookPanesTest, DevicesAreListedInOrderWithTheirLastCheckIn)
{
    // The fake locale supplies the relative "ago" wording for check-in times.
    FakeLocaleFormats locale;
    auto state = pairingAt(std::nullopt, 0s);
    // With an empty presence list, the only device row is the noDevices placeholder.
    EXPECT_EQ(paneRow(devices(state, false, "", &locale), "noDevices")->title, "No phone has checked in on this account yet.");

    // Entries keep their order, and duplicates are kept: "phone" appears twice and becomes both
    // device0 and device3. Row ids come from each entry's position. A missing timestamp or one
    // that is not ISO, like "yesterday", reads "a while ago". The tablet entry is also titled
    // "iPhone".
    state.presence = {{"phone", ISO::fmt(kPanesNow - 5min), std::nullopt}, {"mac", ISO::fmt(kPanesNow - 3h), std::nullopt},
        {"tablet", std::nullopt, std::nullopt}, {"phone", std::string("yesterday"), std::nullopt}};
    const auto groups = devices(state, false, "", &locale);
    struct Case {
        const char* id;
        const char* title;
        const char* seen;
    };
    for (const Case& c : {Case{"device0", "iPhone", "5 minutes ago"}, Case{"device1", "This Mac", "3 hours ago"},
             Case{"device2", "iPhone", "a while ago"}, Case{"device3", "iPhone", "a while ago"}}) {
        const Row* row = paneRow(groups, c.id);
        ASSERT_TRUE(row) << c.id;
        EXPECT_EQ(row->title, c.title);
        ASSERT_TRUE(row->value);
        EXPECT_EQ(row->value->text, c.seen);
        EXPECT_EQ(row->value->tint, C::text2);
    }
    // The placeholder is gone once any device is listed.
    EXPECT_FALSE(paneRow(groups, "noDevices"));
}

TEST(SettingsLookPanesTest, TheAppRowCarriesTheAddressAndTheCopyState)
{
    // The address goes onto the phoneApp row as the text for its QR code.
    const auto groups = devices(pairingAt(std::nullopt, 0s), false, "https://example.test/app", nullptr);
    const Row* before = paneRow(groups, "phoneApp");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->qrText, "https://example.test/app");
    EXPECT_EQ(before->buttons.at(0).title, "Copy link");
    // Only the link-copied flag changes the button title. The address is empty here and does not
    // matter.
    EXPECT_EQ(paneRow(devices(pairingAt(std::nullopt, 0s), true, "", nullptr), "phoneApp")->buttons.at(0).title, "Link copied");
}

TEST(SettingsLookPanesTest, CoachPoliciesAreALockOrASwitchAndTheStatementFollowsTheCoachSwitch)
{
    // Each policy has an id, a title, its on state and a flag that marks a policy from a broken
    // contract. The flagged one becomes a locked row with no buttons. Row ids are "policy:"
    // followed by the policy id.
    const std::vector<Policy> policies{{"p1", "Shorter sessions after lunch", true, false}, {"p2", "No video sites", true, true}};
    const auto groups = coach(policies, true, std::nullopt);
    const Row* flexible = paneRow(groups, "policy:p1");
    ASSERT_TRUE(flexible);
    EXPECT_EQ(flexible->kind, Row::Kind::toggle);
    EXPECT_TRUE(flexible->on);
    EXPECT_FALSE(flexible->locked);
    const Row* fromBreak = paneRow(groups, "policy:p2");
    ASSERT_TRUE(fromBreak);
    EXPECT_TRUE(fromBreak->locked);
    EXPECT_EQ(fromBreak->footnote, "From a broken contract");
    EXPECT_TRUE(fromBreak->buttons.empty());

    // The statement row's title follows the coach switch, the second argument, whatever the
    // policies are.
    EXPECT_EQ(paneRow(groups, "statement")->title, Copy::coachStatementOn);
    EXPECT_EQ(paneRow(coach({}, false, std::nullopt), "statement")->title, Copy::coachStatementOff);
    // When the coach is on and the policy list is empty, a noPolicies row explains the empty list.
    EXPECT_EQ(paneRow(coach({}, true, std::nullopt), "noPolicies")->title,
        "Nothing yet. Changes you apply show up here, and you can switch any of them off.");
    // No row title may contain this particular name string.
    for (const auto& group : groups)
        for (const auto& row : group.rows) EXPECT_EQ(row.title.find("Claude"), std::string::npos);

    // A note row appears only when the third argument holds text, and it is tinted dangerInk.
    EXPECT_FALSE(paneRow(groups, "note"));
    const auto noted = coach({}, true, std::string(kNotSaved));
    const Row* note = paneRow(noted, "note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->tint, C::dangerInk);
}

TEST(SettingsLookPanesTest, AMemoryKindIsUpperCasedOrReadsFact)
{
    // A missing kind reads "FACT", and any other kind is upper-cased. An empty string stays empty
    // and does not fall back to "FACT".
    EXPECT_EQ(memoryKind(std::nullopt), "FACT");
    EXPECT_EQ(memoryKind(std::string("preference")), "PREFERENCE");
    EXPECT_EQ(memoryKind(std::string("")), "");
}

TEST(SettingsLookPanesTest, ContextShowsConnectedAskingOrTheHeldRow)
{
    struct Case {
        const char* name;
        // A Context holds three flags in this order: authorized, asking and denied. They match the
        // fields the context pane test reads.
        Context state;
        std::optional<std::string> value;
        std::optional<std::string> button;
        bool enabled;
        bool held;
    };
    const Case cases[] = {
        {"granted", {true, false, false}, "Connected", std::nullopt, true, false},
        {"not asked", {false, false, false}, std::nullopt, "Allow calendar access…", true, false},
        {"asking", {false, true, false}, std::nullopt, "Asking…", false, false},
        {"denied", {false, false, true}, std::nullopt, "Allow calendar access…", true, true},
        {"granted wins over denied", {true, false, true}, "Connected", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Group look = context(c.state);
        // The calendars row is always first. A denied, ungranted state adds a held row as the
        // second row.
        const Row& calendars = look.rows.at(0);
        // The value is either the "Connected" text or absent, and the button is either present or
        // absent. Comparing both as optionals checks each state's shape in one line.
        EXPECT_EQ(calendars.value ? std::optional<std::string>(calendars.value->text) : std::nullopt, c.value);
        EXPECT_EQ(calendars.buttons.empty() ? std::nullopt : std::optional<std::string>(calendars.buttons[0].title), c.button);
        if (!calendars.buttons.empty()) {
            EXPECT_EQ(calendars.buttons[0].enabled, c.enabled);
        }
        // The held row exists only when denied and not granted. The "granted wins over denied"
        // case has one row.
        EXPECT_EQ(look.rows.size() == 2, c.held);
        if (c.held) {
            EXPECT_EQ(look.rows[1].title, Copy::calendarHeld);
        }
    }
}

TEST(SettingsLookPanesTest, AppearanceChoicesAndTheAmbientSwitchWaitForThePrefs)
{
    // A picker's selected index is the chosen option's position in its labels, so dark gives 2 and
    // largest gives 2. With both flags false the ambient row is disabled and shows the off
    // explanation.
    const Group look = appearance(ThemePref::dark, TextSizePref::largest, false, false, std::nullopt);
    ASSERT_EQ(look.rows.size(), 3u);
    EXPECT_EQ(look.rows[0].picker->labels, (std::vector<std::string>{"System", "Light", "Dark"}));
    EXPECT_EQ(look.rows[0].picker->selected, 2);
    EXPECT_EQ(look.rows[1].picker->labels, (std::vector<std::string>{"Default", "Larger", "Largest"}));
    EXPECT_EQ(look.rows[1].picker->selected, 2);
    EXPECT_FALSE(look.rows[2].enabled);
    EXPECT_EQ(look.rows[2].detail, "Off: a plain background. You lose the at-a-glance signal that a session is live.");

    // With both flags true the ambient row is enabled and shows the on explanation. A note adds a
    // fourth row titled with that note.
    const Group loaded = appearance(ThemePref::system, TextSizePref::standard, true, true, std::string(kNotSaved));
    EXPECT_TRUE(loaded.rows[2].enabled);
    EXPECT_EQ(loaded.rows[2].detail, "The drift behind your day, in your session’s colour. Follows you to your phone.");
    ASSERT_EQ(loaded.rows.size(), 4u);
    EXPECT_EQ(loaded.rows[3].title, kNotSaved);
}

} // namespace
