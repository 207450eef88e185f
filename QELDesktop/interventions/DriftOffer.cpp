/*
 * Turns the drift monitor's Facts into a DriftOffer. words picks the title and body, keepChoice
 * picks the second answer, confirmStep builds the second screen for sure catches, and make puts
 * these together in display order. The label, intent and handle are trimmed first. The wording
 * splits on level (first card or repeat), catch class, whether the catch was allowed before, and
 * whether the class is certain.
 */
#include "interventions/DriftOffer.h"

#include "kit/Copy.h"
#include "platform/Utf8Text.h"

namespace {

using Kind = DriftChoice::Kind;
using Ladder::CatchClass;

constexpr int kBreakMinutes = 15;

std::string minutesLine(int minutes)
{
    // Under two minutes gives no line: 1 gives empty, 7 gives "7 minutes in."
    if (minutes < 2) return {};
    return std::to_string(minutes) + " minutes in.";
}

struct Words {
    std::string title;
    std::string body;
};

Words words(const DriftOffer::Facts& facts, const std::string& label, bool sure)
{
    // A first card (level 0 or below) picks its words by class and history. A repeat always uses
    // the still-title and a close-it body.
    if (facts.level <= 0) {
        if (facts.kind == CatchClass::dual) {
            return {Copy::driftDualTitle(facts.dualSite, facts.dualPage, label),
                    facts.dualPage == DualUse::Page::home
                        ? "Search for what you need. If it’s for this, Zelkor will see."
                        : "It might be the work."};
        }
        if (facts.allowedBefore) {
            return {sure ? label : Copy::driftAskTitle(label), Copy::driftAllowedBeforeBody(label)};
        }
        if (sure) return {label, "Not part of this work."};
        return {Copy::driftAskTitle(label), "It doesn’t look like this work."};
    }
    std::string body = sure ? "Close it and get back." : "Close it, or say it’s for the work.";
    // Added only when minutesLine has text; 12 minutes adds " 12 minutes in." after the body.
    if (const auto line = minutesLine(facts.minutes); !line.empty()) body += " " + line;
    return {Copy::driftStillTitle(label, facts.isSite), body};
}

DriftChoice keepChoice(const DriftOffer::Facts& facts, bool sure)
{
    // A dual-use catch with a page scope keeps its page as for-work. Every other catch gets a need
    // answer, worded by history and then certainty.
    if (facts.kind == CatchClass::dual && facts.page) return {Kind::forWork, "Yes, it’s for this"};
    if (facts.allowedBefore) return {Kind::need, "Keep it open, like last time"};
    if (sure) return {Kind::need, "Keep it open"};
    return {Kind::need, "Keep it open for this session"};
}

DriftOffer::Confirm confirmStep(const DriftOffer::Facts& facts, const std::string& label)
{
    DriftOffer::Confirm confirm{"Is that what’s happening right now?", Copy::driftConfirmBody(label), {}};
    confirm.choices.push_back({Kind::back, "Back to work"});
    confirm.choices.push_back({Kind::breakTime, "Yes, " + std::to_string(kBreakMinutes) + " minutes"});
    // A floor catch offers only back and break.
    if (facts.kind == CatchClass::floor) return confirm;
    // Page scope counts only on websites, so an application gets the single general for-work
    // answer.
    const auto scope = facts.isSite ? facts.page : std::nullopt;
    if (scope == DriftOffer::PageScope::video) {
        confirm.choices.push_back({Kind::forWork, "This video is for the work"});
        confirm.choices.push_back({Kind::forWorkSite, Copy::driftChoiceForWorkSite(label)});
    } else if (scope == DriftOffer::PageScope::page) {
        confirm.choices.push_back({Kind::forWork, "This page is for the work"});
        confirm.choices.push_back({Kind::forWorkSite, Copy::driftChoiceForWorkSite(label)});
    } else {
        confirm.choices.push_back({Kind::forWork, "It’s for the work"});
    }
    return confirm;
}

} // namespace

DriftOffer DriftOffer::make(const Facts& facts)
{
    const std::string label = Utf8Text::trimmed(facts.label);
    const bool sure = Ladder::isCertain(facts.kind);

    DriftOffer offer;
    auto [title, body] = words(facts, label, sure);
    offer.title = std::move(title);
    offer.body = std::move(body);
    offer.choices.push_back({Kind::back, "Back to work"});
    offer.choices.push_back(keepChoice(facts, sure));
    // The talk answer appears only when the user is not already talking about this drift, which
    // gives two or three answers.
    if (!facts.talked) offer.choices.push_back({Kind::talk, "Talk about it"});
    // Only certain classes get the confirm step.
    if (sure) offer.confirm = confirmStep(facts, label);
    offer.firm = facts.level > 0;
    offer.intent = Utf8Text::trimmed(facts.intent);
    offer.handle = Utf8Text::trimmed(facts.handle);
    offer.kind = facts.kind;
    // The page scope is kept only for websites.
    if (facts.isSite) offer.page = facts.page;
    return offer;
}
