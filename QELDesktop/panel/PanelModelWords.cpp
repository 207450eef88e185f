/*
 * Turns the model's status into the panel's words. mood() picks one state by precedence, and
 * badge, headline and detail each map that state to text; detail also reads the clock. A workspace
 * receipt lists, line by line, what a workspace launch opened, left hidden, failed or could not
 * find. Nothing is cached; each read recomputes from the current values.
 */
#include "panel/PanelModel.h"

#include "session/SessionClock.h"

#include <algorithm>
#include <cctype>

// The status words and the workspace receipt: pure readings of the model's
// current values, made on each read.

namespace {

std::string wordsJoined(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& name : names) {
        // The separator goes only between names. ["A","B"] gives "A · B", and an empty list gives
        // an empty string.
        if (!out.empty()) out += " \u00B7 ";
        out += name;
    }
    return out;
}

std::string wordsLower(std::string text)
{
    // Converting to unsigned char first keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

PanelModel::Mood PanelModel::mood() const
{
    // The checks run in order, so the first match wins. Signed in, paused and without access gives
    // userPaused.
    if (!status_.signedIn) return Mood::calm;
    if (status_.paused) return Mood::userPaused;
    if (!status_.axTrusted) return Mood::noAccess;
    // A live session that is paused or interrupted outranks the guard state.
    if (const auto& live = status_.session.active; live && (live->state == "paused" || live->state == "interrupted")) return Mood::sessionPaused;
    switch (status_.guardState) {
    case GuardState::idle: return Mood::calm;
    case GuardState::guarding: return Mood::guarding;
    case GuardState::drifting: return Mood::drifting;
    }
    // Reached only when guardState holds a value outside its named cases.
    return Mood::calm;
}

PanelModel::Badge PanelModel::badge() const
{
    using Palette::Color;
    switch (mood()) {
    case Mood::calm: return status_.signedIn ? Badge{"READY", Color::accentInk} : Badge{"NOT CONNECTED", Color::text3};
    case Mood::userPaused: return {"PAUSED", Color::overInk};
    case Mood::noAccess: return {"DETECTION OFF", Color::dangerInk};
    case Mood::guarding:
        if (status_.mutes.empty()) return {"PROTECTED", Color::accentInk};
        // Example: two mutes give "PROTECTED · 2 ALLOWED".
        return {"PROTECTED \u00B7 " + std::to_string(status_.mutes.size()) + " ALLOWED", Color::accentInk};
    case Mood::drifting: return {"DRIFTING", Color::wasteInk};
    case Mood::sessionPaused: return {"PAUSED", Color::overInk};
    }
    return {"READY", Color::accentInk};
}

std::string PanelModel::headline() const
{
    switch (mood()) {
    case Mood::calm: return status_.signedIn ? "No active session" : "Sign in to Zelkor";
    case Mood::userPaused: return "Nothing is tracked";
    case Mood::noAccess: return "Can\u2019t see your apps";
    case Mood::guarding: return "Session in progress";
    case Mood::drifting: return "Off your session";
    case Mood::sessionPaused: return "Session paused";
    }
    return {};
}

std::string PanelModel::detail() const
{
    switch (mood()) {
    case Mood::calm:
        if (!status_.signedIn) return "Link this Mac to the account your phone uses.";
        return status_.trackOnlyInSessions ? "Ready. Nothing is recorded until you start." : "Ready. Counting today\u2019s app time.";
    case Mood::userPaused: return "Nothing is being tracked until you resume.";
    case Mood::noAccess: return "Turn on detection so it can read app + tab titles.";
    case Mood::guarding: return protectingDetail(status_.session.active, clock_.now());
    case Mood::drifting: return status_.blockLabel ? "Come back to " + *status_.blockLabel + "." : "Come back to your session.";
    case Mood::sessionPaused: return "Your session is paused. Resume it to protect it again.";
    }
    return {};
}

std::string PanelModel::protectingDetail(const std::optional<SessionView::Active>& active, WallTime now)
{
    if (!active) return "This session is protected.";
    // Overtime is checked first, so an overrun session never reports time left. When neither value
    // is present, the session has no limit.
    if (const auto over = SessionClock::minutesOver(*active, now)) return SessionClock::longLabel(*over) + " past your plan.";
    if (const auto left = SessionClock::minutesLeft(*active, now)) return SessionClock::longLabel(*left) + " left.";
    return "No time limit. It ends when you finish.";
}

std::vector<std::string> PanelModel::WorkspaceLive::stillHidden(const std::vector<std::string>& hidden, const std::vector<std::string>& added)
{
    std::vector<std::string> lowered;
    for (const auto& name : added) lowered.push_back(wordsLower(name));
    std::vector<std::string> out;
    for (const auto& name : hidden) {
        // Matching ignores case. Hidden ["Mail","Notes"] with added ["mail"] leaves ["Notes"].
        // Order and original spelling are kept.
        if (std::find(lowered.begin(), lowered.end(), wordsLower(name)) == lowered.end()) out.push_back(name);
    }
    return out;
}

std::vector<std::string> PanelModel::WorkspaceLive::receipt() const
{
    std::vector<std::string> lines;
    const auto line = [&lines](const char* lead, const std::vector<std::string>& names) {
        // An empty list adds no line at all.
        if (!names.empty()) lines.push_back(lead + wordsJoined(names));
    };
    line("Opened: ", opened);
    line("Already open: ", alreadyOpen);
    line("Hidden: ", stillHidden(hidden, addedThisSession));
    line("Couldn\u2019t open: ", failed);
    line("Not on this Mac: ", unavailable);
    // The closing note appears only when at least one line was added, so an empty launch gives an
    // empty receipt.
    if (!lines.empty()) lines.emplace_back("None of your windows were closed. Zelkor's own window closes when you put things back, unless you added tabs to it.");
    return lines;
}
