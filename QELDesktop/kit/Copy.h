/*
 * Holds the program's user-facing wording as compile-time string views and arrays, plus
 * declarations of functions that build sentences from counts, names and record values. The
 * constants are inline constexpr, so every translation unit that includes this header shares one
 * definition of each without link clashes. Fixed-length lists use std::array, so their element
 * counts are part of their types. Sentence builders take string_view and optional parameters and
 * return owned std::string values. The record headers are included because those signatures use
 * their types by value or by reference.
 */
#pragma once

#include "records/AssistantAsk.h"
#include "records/Away.h"
#include "records/CoachDrop.h"
#include "records/CoachFinishOutcome.h"
#include "records/DayDumpEdit.h"
#include "records/DualUse.h"
#include "records/FlipReading.h"
#include "records/NamedRun.h"
#include "records/SummonGesture.h"
#include "records/WorkspaceArtifactIntent.h"
#include "records/WorkspaceOrigin.h"
#include "records/WorkspaceReadiness.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A forward declaration is enough because historyDayHeading only takes LocaleFormats by const
// reference; a caller must include its full definition to construct one.
class LocaleFormats;

// Every user-facing sentence of the program, built from plain values. English
// only and never localised; integers are plain decimal without grouping; the
// apostrophes, quotation marks, arrows and ellipses are the exact characters
// the product writes. Pure functions and constants: safe from any thread.
namespace Copy {

// The items in order with `separator` between neighbours.
std::string joined(const std::vector<std::string>& items, std::string_view separator);

// ---------------------------------------------------------------- coach lines

inline constexpr std::string_view askZelkorHere = "Ask Zelkor";
// Each constant views a string literal with static storage, so the view never dangles. Its data()
// pointer is not promised to end in a terminator, so conversions to Qt or C strings should pass
// size() along.
inline constexpr std::string_view barStartHelp = "Start now. Command Return does the same.";
inline constexpr std::string_view assistantStopHelp = "Stop and send";
inline constexpr std::string_view voiceListening = "Listening. Tap to stop.";
// Six phrases, each ending in U+2026, a single ellipsis character rather than three dots, so
// size() counts encoded bytes and not visible characters.
inline constexpr std::array<std::string_view, 6> dumpShapingPhrases{
    "Cutting it down\u2026",
    "Working out what done looks like\u2026",
    "Checking it\u2019s one thing and not three\u2026",
    "Sizing it to a single sitting\u2026",
    "Looking for the first move\u2026",
    "Working out where this happens\u2026",
};

// The trimmed text between curly quotation marks, cut to `limit`
// user-perceived characters with an ellipsis when longer.
std::string quoted(std::string_view text, std::size_t limit);
std::string coachFailed(std::string_view lead, std::string_view reason);

// Proposal lines, shown before the coach changes something.
std::string coachAlwaysLine(std::string_view name);
// `from` is optional while `to` is required, so a line can be built when there is no earlier value
// to show.
std::string coachEditLine(std::string_view label, const std::optional<std::string>& from, std::string_view to);
std::string coachMarkDoneLine(std::string_view title);
std::string coachFinishLine(CoachFinishOutcome outcome);
std::string coachForgetLine(std::string_view name);
// Minutes are plain ints; `from` may be absent while `to` may not.
std::string coachLengthLine(std::optional<int> from, int to);
// Takes two separate lists, names to add and names to remove, each possibly empty.
std::string coachWhereLine(const std::vector<std::string>& add, const std::vector<std::string>& remove);
std::string coachTimeLine(const std::optional<std::string>& from, const std::optional<std::string>& to);
// `position` counts from 0.
std::string coachMoveLine(std::string_view title, std::optional<int> position, const std::optional<std::string>& direction);
std::string coachSetAsideLine(std::string_view title);
std::string coachPutBackLine(std::string_view title);
std::string coachReopenLine(std::string_view title);
// Both the name and the entries may be absent or empty; the name is optional while the entries are
// a plain vector.
std::string coachCreateWorkspaceLine(const std::optional<std::string>& name, const std::vector<std::string>& entries);
std::string coachRenameLine(const std::optional<std::string>& from, std::string_view to);
std::string coachStartLine(std::string_view title);
std::string coachRepeatLine(std::string_view title);
std::string assistantDeleteAsk(std::string_view title);

// Result lines, shown after the coach changed something.
std::string coachEdited(std::string_view label, const std::optional<std::string>& value);
std::string coachLengthSet(std::optional<int> minutes);
std::string coachWhereSet(const std::vector<std::string>& items);
std::string coachBackOnToday(std::string_view title);
std::string coachMarkedDone(std::string_view title);
// The clock label of a time-of-day text ("14:30") in the user's locale, or
// none when it does not read as one.
using ClockLabel = std::function<std::optional<std::string>(std::string_view time)>;
// The clock formatting comes in as a callback, so this header needs no locale type for it.
// Invoking an empty std::function throws std::bad_function_call, so callers should pass a real one
// whenever a time is given.
std::string coachTimeSet(const std::optional<std::string>& time, const ClockLabel& clockLabel);
std::string coachMoved(std::optional<int> position);
std::string coachFinished(CoachFinishOutcome outcome);
std::string coachWorkspaceForgot(std::string_view name);

// Takes the whole CoachDrop record by const reference rather than single fields.
std::string coachDropped(const CoachDrop& drop);

// Returns NamedRun pieces rather than one flat string, one result per call for the given list of
// names.
std::vector<NamedRun> coachPrepareOpeningRuns(const std::vector<std::string>& names);
std::string coachPrepareFixable(int count);
// The two overloads differ only in parameter type, a request kind or a free text, and overload
// resolution picks between them from the argument's type.
std::vector<std::string_view> assistantThinkingPhrases(AssistantAsk::Kind kind);
std::vector<std::string_view> assistantThinkingPhrases(std::string_view text);

// ----------------------------------------- today, history, first session, clocks

// One step of the product's loop as the help card and the loop demo show it.
struct Beat {
    std::string_view icon; // a symbol name
    std::string_view title;
    std::string_view line;
};

// Exactly four beats in fixed order: Commit, Protect, Recover, Improve. loopDemoCaptions and
// loopDemoTitles also hold four entries, so one index stays in range across all three.
inline constexpr std::array<Beat, 4> loop{
    Beat{"scope", "Commit", "Say it rough. Zelkor cuts it to what you can finish."},
    Beat{"checkmark.shield", "Protect", "One session blocks your distractions, on iPhone and Mac."},
    Beat{"arrow.uturn.backward", "Recover", "Drift or get stuck, and a tap pulls you back."},
    Beat{"chart.line.uptrend.xyaxis", "Improve",
         "Zelkor reads what moved and learns what works. Your next session starts sharper."},
};
inline constexpr std::array<std::string_view, 4> loopDemoCaptions{
    "Say it rough. It comes back as one result with a finish line.",
    "The session runs and your workspace opens with it.",
    "A tab that is not the work gets one question. One tap and you are back.",
    "The recap shows what moved, so the next session starts sharper.",
};
// Two app names for the loop demo, kept as a fixed-size array.
inline constexpr std::array<std::string_view, 2> loopDemoApps{"Figma", "Browser"};
// One sentence that walks through the same four steps the captions show, for assistive technology;
// it names a 45 minute session, so a change to the demo's length should change it too.
inline constexpr std::string_view loopDemoAccessibility =
    "A demo: a rough line typed into the Bar comes back as one result with a finish line, a 45 minute "
    "session runs, a stray tab gets one question and one tap brings the work back, and the recap shows "
    "what moved.";
// Four choices each, in display order; askPulledAwayOptions below has the same count.
inline constexpr std::array<std::string_view, 4> askBestTimeOptions{"Early morning", "Late morning", "Afternoon", "Evening"};
inline constexpr std::array<std::string_view, 4> askPulledAwayOptions{
    "Social feeds", "Messages and email", "Video", "News and browsing"};
// The calendar hint once access was refused. The wording names the other
// platform's settings and is kept until the product words it for Linux.
inline constexpr std::string_view calendarDeniedHint =
    "macOS is holding calendar access. Turn it on in System Settings, Privacy & Security, Calendars.";
inline constexpr std::string_view composerCollapsedHelp = "Open the composer. Your session keeps running.";
inline constexpr std::string_view expectingEditHint = "Fix what counts as this work.";
inline constexpr std::string_view moveDone = "Done";

// A function rather than a constant, though like loopDemoCaptions it returns four views.
std::array<std::string_view, 4> loopDemoTitles();

// `hour` is the local hour, 0 to 23.
std::string greeting(int hour, const std::optional<std::string>& name);
// Optional in and optional out, so an absent name stays absent rather than becoming an empty
// string.
std::optional<std::string> firstName(const std::optional<std::string>& name);
std::string todayPlannedLine(int planned, int slots);
std::string todayAllFinished(int done, int of);
std::string driftsCaught(int count);
std::string sessionRevealLine(bool barMet);

// Takes the names as a list and returns one string.
std::string firstSessionNames(const std::vector<std::string>& names);
std::string firstSessionReassurance(const std::vector<std::string>& preparedApps);
std::string hintStuckBody(std::optional<int> minutes);
std::string permissionsBrowserUnreadable(std::string_view name, const std::vector<std::string>& suggest);

// The Permissions window and the permission rows. The platform's words
// ("macOS", "System Settings", "Mac") stay here until the product decides.
inline constexpr std::string_view permissionsTitle = "Let Zelkor see what is in front of you";
inline constexpr std::string_view permissionsIntro =
    "Without these it can tell one app from another and nothing more. With them it can tell your work from a distraction inside the "
    "same browser.";
inline constexpr std::string_view permissionsAppsTitle = "Apps and tabs";
inline constexpr std::string_view permissionsAppsOn = "On. I can see the name of the app or site in front of you.";
inline constexpr std::string_view permissionsAppsOff =
    "How I tell working from drifting. Without it I can tell one app from another and nothing more.";
// Window sensing needs an X11 session; there is nothing to switch on.
inline constexpr std::string_view permissionsAppsNeedsX11 =
    "Seeing the app in front needs an X11 session. Log in with one and this turns on by itself.";
inline constexpr std::string_view permissionsAppsUnavailable = "Unavailable";
inline constexpr std::string_view permissionsBrowserTitle = "Browser awareness";
// Ends in a colon and a space, so the visible names can be appended directly after it.
inline constexpr std::string_view permissionsBrowserOnPrefix = "On. Right now I can see: ";
inline constexpr std::string_view permissionsBrowserOff =
    "Without it a tab that is not the work looks the same as one that is. I see your browser, never the site.";
// Text for the state where no browser is open, alongside the separate on, off and limited texts.
inline constexpr std::string_view permissionsBrowserNone = "Open your browser and I will ask for this.";
inline constexpr std::string_view permissionsBrowserLimited = "Limited";
inline constexpr std::string_view permissionsNotificationsTitle = "Notifications";
inline constexpr std::string_view permissionsNotificationsOn = "On. A session can tell you how it is going.";
inline constexpr std::string_view permissionsNotificationsOff =
    "So a session can tell you when it starts, when it is nearly up, and how it went. Nothing else.";
inline constexpr std::string_view permissionsAllSet = "All set. Zelkor can hold your sessions.";
inline constexpr std::string_view permissionsCheckAgain = "Check again";
inline constexpr std::string_view permissionsDone = "Done";
// Together with permissionOpenSettings, this uses the other platform's wording that the comment
// above says stays until the product decides.
inline constexpr std::string_view permissionStuck = "macOS is holding this one.";
inline constexpr std::string_view permissionOpenSettings = "Open System Settings";
inline constexpr std::string_view permissionOn = "On";
inline constexpr std::string_view permissionOff = "Off";
inline constexpr std::string_view permissionTurnOn = "Turn on";
// How browser tabs become readable here, shown from the browser row's way
// to the settings.
inline constexpr std::string_view permissionsBrowserHelpTitle = "Let Zelkor read your browser's tabs";
// Describes two routes to the tab address: the desktop's accessibility support, or a
// remote-debugging port entered in the settings. It warns that any program on the computer can use
// that port.
inline constexpr std::string_view permissionsBrowserHelpBody =
    "Zelkor reads the address of your browser's tab over the desktop's accessibility support. Switch it on, then quit and reopen your "
    "browser so it publishes its windows. Chromium-based browsers may also need to be started with --force-renderer-accessibility. "
    "Or start the browser with a remote-debugging port on this machine and enter that port in Zelkor's settings; any program on this "
    "computer can use that port too.";
// The two privacy texts, kept together so they say the same thing: a page
// about to be blocked is checked by the backend too, and the backend keeps
// names until the account is deleted.
inline constexpr std::string_view privacyPermissions =
    "Zelkor sees the app, site or document in front of you, and how much you wrote. When a window title says nothing, during a session "
    "it reads a short stretch of the text in that window to check it against your commitment, sends it once and keeps none of it. Never "
    "your screen. On a page it is about to block, it reads a short stretch of that page the same way, sends it once and keeps none of "
    "it. The name of the app, site or document is sent to your account, so this Mac and your phone agree on your day.";
// The shorter of the two privacy texts: it leaves out the blocked-page sentence and closes by
// saying that the names sync.
inline constexpr std::string_view privacySummary =
    "Zelkor sees the app, site or document in front of you, and how much you wrote. When a window title says nothing, during a session "
    "it reads a short stretch of the text in that window to check it against your commitment, sends it once and keeps none of it. Never "
    "your screen. The names of the app, site or document sync to your account.";

// Two counts in, one sentence out; integers are written plain, with no grouping.
std::string historyDaySummary(int done, int sessions);
// `key` is the day as "yyyy-MM-dd"; month and weekday names come from the
// user's locale.
std::string historyDayHeading(std::string_view label, std::string_view key, const LocaleFormats& locale);
// Takes whole minutes as an int.
std::string heldLength(int minutes);

std::string clockTimeIn(int minutes);
// Takes whole minutes, while flipTimerAccessibility below takes a whole FlipReading.
std::string flipMinutesInWords(int minutes);
std::string flipTimerAccessibility(const FlipReading& reading);

// The name is optional and the email is required, so the email is always there to work from.
std::string monogram(const std::optional<std::string>& name, std::string_view email);

// ------------------------------------------------------ drift, away, outcomes

inline constexpr std::string_view interventionBackHelp = "Return does the same.";
// Three values in ascending order; the array's type fixes the count at three.
inline constexpr std::array<int, 3> extendChoices{15, 30, 45};
std::string overrideButton();

std::string driftAskTitle(std::string_view name);
// `site` is a dual-use site key as `DualUse` files it.
std::string driftDualTitle(const std::optional<std::string>& site, std::optional<DualUse::Page> page,
                           std::string_view label);
// `isSite` chooses between wording for a site and wording for an app.
std::string driftStillTitle(std::string_view name, bool isSite);
std::string driftAllowedBeforeBody(std::string_view name);
std::string driftChoiceForWorkSite(std::string_view name);
std::string driftConfirmBody(std::string_view name);
std::optional<std::string> driftCommitment(std::string_view title);

std::string driftNeedAck(std::string_view name);
// `video` selects a different acknowledgement for a video page.
std::string driftPageAck(std::string_view name, bool video);
std::string driftBreakAck(std::string_view name);

// Takes seconds as a double, as awaySpan, awayReturnTitle and fmtMinutes below do.
std::string blockHold(double seconds);
std::string ladderRowLine();

std::string awaySpan(double seconds);
std::string awayReturnTitle(Away::Cause cause, double seconds);
// Despite its name, its parameter is a span in seconds, not minutes.
std::string fmtMinutes(double seconds);

// Takes the outcome as a text code rather than an enum, so an unexpected code still compiles;
// outcomeRecap does the same.
std::string outcomeLabel(std::string_view code);
std::string outcomeRecap(std::string_view code);
// Two minute counts, planned first and actual second.
std::string plannedVsActual(int planned, int actual);
std::string overtimeNote(int minutes);

// ----------------------------------- day dump, workspace, insights and menus

inline constexpr std::array<std::string_view, 3> dayDumpReadingPhrases{
    "Reading it back\u2026", "Picking out the separate things\u2026", "Working out what today can hold\u2026"};
// Holds the same text as the first entry of dumpShapingPhrases, but as its own literal, so editing
// one leaves the other unchanged.
inline constexpr std::string_view dumpShaping = "Cutting it down\u2026";
// The witness invitation's how-to. This desktop puts the link on the
// clipboard rather than in a share sheet; the sentence stays as written
// until the product rewords it.
inline constexpr std::string_view witnessInviteHow = "Opens your share sheet. They get a link, and they need no app and no account.";
inline constexpr std::string_view noLimitChipHelp = "Run this with no time limit. It ends when you finish.";
inline constexpr std::string_view workspaceAddHelp = "Add an app or site this work needs";
inline constexpr std::string_view workspaceNotInstalledHelp =
    "This Mac does not have it, so it stays in the list and will not be opened.";
inline constexpr std::string_view workspaceRememberHelp = "Zelkor opens the same workspace and skips this screen.";
inline constexpr std::string_view workspaceRememberSetupHelp = "Zelkor keeps these places for this kind of work.";
inline constexpr std::string_view workspaceEditorForgetHelp =
    "Zelkor stops opening this setup on its own. This session is unchanged.";
inline constexpr std::string_view accountViewProfile = "View profile";
inline constexpr std::string_view settingsIndexTitle = "Settings";
inline constexpr std::string_view helpTitle = "Help";
inline constexpr std::string_view offlineHelp =
    "No connection. Your sessions and drifts are saved on this Mac and go up when you are back.";

// Two counts: the slots the day holds and the number proposed.
std::string dumpCapPartial(int slots, int proposed);
// Takes the whole DayDumpEdit record rather than a count.
std::string dayDumpEditDone(const DayDumpEdit& edit);
std::string dayDumpAdded(int count);
std::string dayDumpPickHint(int count);
std::string dayDumpSwap(int count);

std::string workspaceFixItems(int count);
// The readiness mark of one workspace member; none for a plain ready one.
// `fromWork`: the member came from the commitment's work, not the user.
std::optional<std::string> workspaceReadyLabel(WorkspaceReadiness readiness, WorkspaceArtifactIntent intent,
                                               bool hasDestination, bool opensInBrowser, bool fromWork);
std::string workspaceRestoreKeptTabs(int count);
std::string workspaceRestoreLeft(int count);
std::string workspaceRestoreShow(int count);
std::string workspaceRestoreClose(int count);
// Optional result: a pair of counts may produce no summary at all.
std::optional<std::string> sessionDetailsSummary(int workspace, int hidden);

// --------------------------------------------------- session start sheet

inline constexpr std::string_view startSheetPrepare = "Prepare";
inline constexpr std::string_view startSheetNoTimeLimit = "No time limit. It ends when you finish.";
inline constexpr std::string_view startSheetNothingOpens =
    "Nothing here can be opened on this Mac, so Zelkor will not change anything.";
// Ends in a space so a name can follow directly; startSheetUse and startSheetJustIn below follow
// the same pattern.
inline constexpr std::string_view startSheetOpening = "Opening ";
inline constexpr std::string_view startSheetChangeWhatOpens = "Change what opens";
inline constexpr std::string_view startSheetTip =
    "This is your workspace: the apps and sites this work needs. Zelkor opens them and hides the rest.";
// Begins with a space because it is meant to follow startSheetTip, whose sentence ends in a
// period.
inline constexpr std::string_view startSheetTipChange = " Change what opens here.";
inline constexpr std::string_view startSheetNothingClosed =
    "None of your windows are closed, and Zelkor can put it all back.";
// The names of the rows travel with the session's preparation, so the note
// says so rather than promising that nothing leaves the computer.
inline constexpr std::string_view startSheetPrivacy =
    "Zelkor only opens and hides what you picked, only while a session runs, and it can put everything back. "
    "The names of these apps and sites go with the session so drift can be judged; where they open stays on this computer.";
inline constexpr std::string_view startSheetForThisSession = "For this session";
inline constexpr std::string_view startSheetDoneWhen = "Done when";
inline constexpr std::string_view startSheetDoneWhenPlaceholder = "What has to be true to call this finished";
inline constexpr std::string_view startSheetAtLeast = "At least";
inline constexpr std::string_view startSheetAtLeastPlaceholder = "The smallest thing that still counts";
inline constexpr std::string_view startSheetFirstMove = "First move";
inline constexpr std::string_view startSheetFirstMovePlaceholder = "The move you make without thinking about it";
inline constexpr std::string_view startSheetHowLong = "How long";
inline constexpr std::string_view startSheetFocusAndStart = "Focus and start";
inline constexpr std::string_view startSheetAsIs = "Start as is";
inline constexpr std::string_view startSheetChangeNothing = "Change nothing.";
// The four Why lines below pair hiding and an own window in different ways; the one about hiding
// being switched off points to a setting.
inline constexpr std::string_view startSheetWhyHideOwnWindow =
    "Open these in a window of their own and hide the rest. Your tabs stay where they are.";
inline constexpr std::string_view startSheetWhyHide = "Open these and hide the rest. Nothing gets closed.";
inline constexpr std::string_view startSheetWhyOwnWindow =
    "Open these in a window of their own. Hiding is switched off in Settings.";
inline constexpr std::string_view startSheetWhyJustOpen = "Just open them.";
inline constexpr std::string_view startSheetRememberStart = "Start like this next time";
inline constexpr std::string_view startSheetCancel = "Cancel";
inline constexpr std::string_view startSheetSetup = "Setup";
inline constexpr std::string_view startSheetRememberSetup = "Remember this setup";
inline constexpr std::string_view startSheetNameSetup = "Name this setup";
inline constexpr std::string_view startSheetForgotten = "Zelkor has stopped remembering that setup.";
// Wording that mentions a setup done twice.
inline constexpr std::string_view startSheetLearned =
    "You've set up this work twice. Zelkor will open these together from now on.";
inline constexpr std::string_view startSheetNameIt = "Name it";
inline constexpr std::string_view startSheetNotNow = "Not now";
inline constexpr std::string_view startSheetFromWork = "From this work";
inline constexpr std::string_view startSheetFromSetup = "From your setup";
inline constexpr std::string_view startSheetPutBack = "Put it back";
inline constexpr std::string_view startSheetUse = "Use ";
inline constexpr std::string_view startSheetPointAt = "Point it at the right place\u2026";
inline constexpr std::string_view startSheetOpenAsIs = "Open it as it is";
inline constexpr std::string_view startSheetOpenInBrowser = "Open in browser";
inline constexpr std::string_view startSheetPasteLink = "Paste its link";
inline constexpr std::string_view startSheetChooseApp = "Choose an app";
inline constexpr std::string_view startSheetLinkPlaceholder = "Paste the link";
inline constexpr std::string_view startSheetUseThis = "Use this";
inline constexpr std::string_view startSheetJustIn = "You were just in ";
inline constexpr std::string_view startSheetAddIt = "Add it";
inline constexpr std::string_view startSheetYourSetups = "Your setups";
inline constexpr std::string_view startSheetJustTheseApps = "Just these apps";
inline constexpr std::string_view startSheetChooserHelp = "Choose which of your setups this start uses";
inline constexpr std::string_view startSheetLeaveOutHelp = "Leave it out of this session. Your workspace keeps it.";
inline constexpr std::string_view startSheetLeaveOut = "Not this session";
inline constexpr std::string_view startSheetTakeOffHelp = "Take it off this work. It stays off when you come back to it.";
inline constexpr std::string_view startSheetTakeOff = "Take it off this work";

// "Ready to start", "Needs one fix", "Needs 3 fixes".
std::string startSheetStatus(int fixes);
// "Edit “label”…" and "Forget “label”".
std::string startSheetEdit(std::string_view label);
std::string startSheetForget(std::string_view label);

// ------------------------------------ workspace editor, inspector and section

inline constexpr std::string_view workspaceAdd = "+ add";
inline constexpr std::string_view workspaceNeverMind = "Never mind";
inline constexpr std::string_view workspaceTypeChoice = "Type an app or site";
inline constexpr std::string_view workspaceTypePlaceholder = "App or site";
inline constexpr std::string_view workspaceEditorSetup = "Setup";
inline constexpr std::string_view workspaceEditorName = "Name";
inline constexpr std::string_view workspaceEditorNamePlaceholder = "Name it, or leave it";
inline constexpr std::string_view workspaceEditorIntro =
    "The places this kind of work happens. Zelkor opens these when you start.";
inline constexpr std::string_view workspaceEditorEmpty = "Nothing here yet. Zelkor adds what you actually work in.";
inline constexpr std::string_view workspaceEditorRemove = "Remove";
inline constexpr std::string_view workspaceSeedAsk = "What kind of work is this? Zelkor will suggest a few places.";
inline constexpr std::string_view workspaceSeedPick = "Tap the ones you actually use.";
inline constexpr std::string_view workspaceSeedHaveAll = "You already have these.";
inline constexpr std::string_view workspaceEditorForget = "Forget this setup";
inline constexpr std::string_view workspaceEditorCancel = "Cancel";
inline constexpr std::string_view workspaceEditorSave = "Save";
inline constexpr std::string_view workspaceOpening = "Opening your workspace";
inline constexpr std::string_view workspacePlanned = "Planned";
inline constexpr std::string_view workspaceAddedToday = "Added today";
inline constexpr std::string_view workspaceNotForThisWork = "Not for this work";
inline constexpr std::string_view workspaceOpenedByUs = "Zelkor opened";
inline constexpr std::string_view workspaceHidden = "Hidden";
inline constexpr std::string_view workspaceMinimized = "Minimized";
inline constexpr std::string_view workspaceShowHidden = "Show the hidden apps again";
inline constexpr std::string_view workspaceSectionLabel = "Workspace";
inline constexpr std::string_view workspaceSectionEmpty =
    "Nothing named yet. Name an app or site and time spent there counts as the work.";
inline constexpr std::string_view workspaceThisTab = "This tab";
inline constexpr std::string_view workspaceRunningNow = "Running now";
inline constexpr std::string_view workspaceInstalled = "Installed";
inline constexpr std::string_view workspaceNotInstalled = "not installed";
inline constexpr std::string_view workspaceOpensInBrowser = "opens in your browser";
inline constexpr std::string_view workspaceTakeOutHelp = "Take this out of the workspace";

// "you said it", "you added it", "you worked here", "Zelkor added".
std::string_view workspaceOriginTag(WorkspaceOrigin origin);
// The remove mark's name for assistive technology.
std::string workspaceTakeOutLabel(std::string_view name);

// The live workspace's closing account, a line per list that has names,
// then a word on windows when any line exists. Hidden names the user added
// back this session are left out.
struct WorkspaceReceiptLists {
    // Six lists in all, each holding display names; the comment above says when a list gives a
    // line.
    std::vector<std::string> opened;
    std::vector<std::string> alreadyOpen;
    std::vector<std::string> hidden;
    // Used to drop from the receipt the hidden names that the user added back during this session.
    std::vector<std::string> addedThisSession;
    std::vector<std::string> failed;
    std::vector<std::string> unavailable;
};
// Returns one string per line, so a caller can show only the first line, as workspaceSummary does
// with its receipt argument.
std::vector<std::string> workspaceReceipt(const WorkspaceReceiptLists& lists);
// The inspector's one line: the receipt's first line, else "Workspace: "
// and the planned and added names, else that there is none.
std::string workspaceSummary(const std::vector<std::string>& receipt, const std::vector<std::string>& planned,
                             const std::vector<std::string>& added);
// workspaceWindows and workspaceApps each take a single count; workspaceLeftOut takes the names
// instead.
std::string workspaceWindows(int count);
std::string workspaceApps(int count);
std::string workspaceLeftOut(const std::vector<std::string>& names);

// Two counts: moved first, then run.
std::string insightsMovedOf(int moved, int run);
std::string learnSupport(int count);
std::string sessionPlannedHelp(int minutes);

// Takes a work type as text; the two ask builders below take the same subject, work type and
// minutes, and differ only in whether the work was judged or observed.
std::string workTypeWord(std::string_view workType);
std::string workAllowAskJudged(std::string_view subject, std::string_view workType, int minutes);
std::string workAllowAskObserved(std::string_view subject, std::string_view workType, int minutes);

std::string summonRevealLine(SummonGesture gesture);
// Takes the list of apps holding the hotkey together with the gesture that was asked for.
std::string hotkeyTaken(const std::vector<std::string>& apps, SummonGesture gesture);
// Both parts come in as text already formatted, a clock reading and a state.
std::string menuSoFar(std::string_view clock, std::string_view state);

} // namespace Copy
