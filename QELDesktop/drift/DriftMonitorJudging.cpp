// Reading and judging the foreground for the drift monitor.
#include "drift/DriftMonitor.h"

#include "judgement/BrowserCatalog.h"
#include "judgement/PageJudge.h"
#include "judgement/RelevanceShadow.h"
#include "judgement/WindowText.h"
#include "platform/SerialQueue.h"
#include "platform/UnixTime.h"
#include "platform/Utf8Text.h"
#include "records/SessionView.h"
#include "sensing/ActivityTracker.h"
#include "sensing/FocusContext.h"
#include "store/SessionStore.h"

#include <algorithm>

namespace {

std::string lower(const std::string& text) { return Utf8Text::lowercased(text); }

bool isSystemSurface(std::string_view bundle)
{
    // A bundle matches if it is in either system-surface list.
    const auto a = Distractor::systemSurfaces();
    const auto b = Distractor::linuxSystemSurfaces();
    return std::find(a.begin(), a.end(), bundle) != a.end() || std::find(b.begin(), b.end(), bundle) != b.end();
}

} // namespace

std::string DriftMonitor::commitmentId() const
{
    // Empty when there is no session or the session has no commitment id; callers treat empty as
    // no live commitment.
    return facts_.session ? facts_.session->commitment_id.value_or("") : std::string();
}

std::vector<std::string> DriftMonitor::restrictedList(const std::string& commitmentId) const
{
    // The session's restrict list followed by the store's subjects for this commitment; duplicates
    // are kept.
    auto list = lists_.restrict;
    const auto stored = s_.store.restrictedSubjects(commitmentId);
    list.insert(list.end(), stored.begin(), stored.end());
    return list;
}

std::optional<DriftMonitor::Foreground> DriftMonitor::readForeground()
{
    // 1. The tracker's current segment.
    const auto& segment = tracker().current();
    // No segment, or one without a bundle, gives nullopt, which check treats as nothing readable.
    if (!segment || !segment->bundle) return std::nullopt;
    const std::string bundle = *segment->bundle;
    const std::int32_t pid = segment->pid;
    const auto& name = segment->name;

    // 2, 3. The tab and the window title.
    const auto tab = tracker().currentBrowserTab();
    const auto host = tab ? tab->host() : std::nullopt;
    tracker().noteBrowserHost(host, bundle);
    const auto windowTitle = tracker().windowTitle(pid);

    // 4 to 8. The judge over the session's lists, then the page judge.
    const std::string cid = commitmentId();
    Distractor::SessionLists lists{
        .restrict = restrictedList(cid),
        .allow = liveAllowList(),
        .allowTerms = lists_.allowTerms,
        .topicSites = lists_.topicSites,
    };
    Distractor::PageMentions mentions = [focus = s_.focus](std::int32_t p, const std::string& b, const std::vector<std::string>& terms,
                                            const std::string& pageKey) {
        // With no focus context no page counts as mentioning the terms.
        return focus && focus->pageMentions(p, b, terms, pageKey);
    };
    auto judgement = Distractor::judge(s_.browsers, mentions, Distractor::Foreground{bundle, name, tab, windowTitle, pid}, lists);
    // The page judge may turn a catch into a rescue, or harden it into a rule catch.
    judgement = judgePage(std::move(judgement), bundle, tab);

    // 9. Whether the page judge is still to be heard.
    bool awaitingJudge = false;
    // The page judge is still awaited only for a judgeable rule catch with a commitment, a tab, a
    // URL page key and no stored verdict; this feeds the dwell in timeStretch.
    if (judgement.judgeable && judgement.caught && judgement.caught->kind == Ladder::CatchClass::rule && !cid.empty() && tab) {
        if (const auto pageKey = Mute::pageKeyFor(tab->url)) awaitingJudge = !s_.pageJudge.verdict(cid, *pageKey).has_value();
    }

    // 10 to 13. Subject, standing and the between-destinations mark.
    const std::string subject = Distractor::subjectKey(s_.browsers, bundle, tab);
    const WallTime at = now();
    const auto standing = tracker().currentStanding(at);
    const auto notADestination = standing ? standing->kind : std::nullopt;
    const bool own = bundle == s_.ownBundleId;
    const bool systemSurface = own || isSystemSurface(bundle);
    // The between-destinations timeline is noted only for the session it belongs to. The mark is
    // true for a non-destination standing or a system surface, and the time is the standing's
    // start, else now, in milliseconds.
    if (!facts_.sessionKey.empty() && between_.sessionId == facts_.sessionKey) {
        between_.timeline.note(subject, notADestination.has_value() || systemSurface,
            static_cast<double>(UnixTime::milliseconds(standing ? standing->since : at)));
    }

    // 14. The workspace's view of the foreground.
    const std::string label = host ? *host : (name ? *name : bundle);
    if (!own) reading_.lastWorkspaceForeground = WorkspaceForeground{subject, label, label, host.has_value()};

    // 15. The shadow score, once per change of subject.
    if (!judgement.allowed && !notADestination && facts_.session && facts_.sessionLabel && !facts_.sessionLabel->empty()
        && reading_.lastShadowSubject != subject) {
        reading_.lastShadowSubject = subject;
        scoreShadow(subject, judgement.caught.has_value(), tab, windowTitle, name);
    }

    // 16. What the workspace side is told.
    if (!own && !notADestination && !cid.empty() && onForegroundObserved) {
        onForegroundObserved(label, label, bundle, host.has_value(), s_.classifier.knownOutcome(subject, cid));
    }

    // 17, 18. Reason and class.
    std::optional<std::string> reason;
    std::optional<Ladder::CatchClass> kind;
    if (judgement.caught) {
        reason = judgement.caught->label;
        kind = judgement.caught->kind;
    } else if (asksClassifier(judgement, systemSurface, notADestination)) {
        reason = classifierReason(subject, bundle, pid, name, tab, windowTitle, std::nullopt);
        if (reason) kind = Ladder::CatchClass::inferred;
    }

    // 19, 20. The record.
    Foreground fg{
        .bundle = bundle,
        .appName = name.value_or(bundle),
        .tab = tab,
        .subject = subject,
        .reason = reason,
        .kind = kind,
        .dual = judgement.dual,
        .rescue = judgement.rescue,
        .awaitingJudge = awaitingJudge,
        .titleScope = Distractor::titleScope(s_.browsers, bundle, windowTitle),
        .allowed = judgement.allowed,
    };
    // Kept for correctable, which offers the last clean foreground for restriction.
    reading_.lastForeground = fg;
    return fg;
}

Distractor::Judgement DriftMonitor::judgePage(Distractor::Judgement judgement, const std::string& bundle, const std::optional<PageTab>& tab)
{
    const auto& dual = judgement.dual;
    const WallTime at = now();
    // 1. Remember a search; a feed, home or listing of the same site ends it.
    if (dual && dual->page == DualUse::Page::search && dual->query) reading_.lastDualSearch = DualSearch{dual->site, *dual->query, at};
    // A feed, home or listing page on the same site forgets the search.
    if (dual && reading_.lastDualSearch && reading_.lastDualSearch->site == dual->site
        && (dual->page == DualUse::Page::feed || dual->page == DualUse::Page::home || dual->page == DualUse::Page::listing)) {
        reading_.lastDualSearch.reset();
    }

    // 2. Only a judgeable catch on a dual-use page of a live commitment.
    if (!judgement.judgeable || !judgement.caught || !dual) return judgement;
    const std::string cid = commitmentId();
    if (cid.empty() || !tab) return judgement;
    const auto pageKey = Mute::pageKeyFor(tab->url);
    if (!pageKey) return judgement;

    // 3. A title that only names the site is asked about once it has loaded.
    if (!dual->query && PageJudge::titleIsPlaceholder(tab->title, dual->label)) return judgement;

    // 4. The search that led to this item.
    std::optional<std::string> searchedFor;
    // An item page within kSearchRemembered of a search on the same site carries that search's
    // query.
    if (dual->page == DualUse::Page::item && reading_.lastDualSearch && reading_.lastDualSearch->site == dual->site
        && at - reading_.lastDualSearch->at < kSearchRemembered) {
        searchedFor = reading_.lastDualSearch->query;
    }

    // 5. Ask, with the page's text only when nothing else says what it is.
    const std::int32_t pid = tracker().current() ? tracker().current()->pid : 0;
    s_.pageJudge.consider(cid, *pageKey, dual->page, [&] {
        PageJudge::Request request;
        request.host = tab->host().value_or(dual->site);
        request.title = tab->title;
        request.page = dual->page;
        request.query = dual->query;
        request.searchedFor = searchedFor;
        // The page excerpt is read only when no query, no remembered search and no informative
        // title describe the page.
        if (!dual->query && !searchedFor && PageJudge::titleSaysLittle(tab->title) && s_.pageExcerptNow) {
            request.excerpt = s_.pageExcerptNow(pid, bundle);
        }
        return request;
    });

    // 6. Apply what the switches let the stored verdict do.
    const auto effect = s_.pageJudge.appliedEffect(cid, *pageKey);
    // A rescue verdict removes the catch. A caught verdict forces the rule class and drops any
    // rescue. Both clear judgeable, so readForeground stops awaiting the judge; any other effect
    // leaves the judgement unchanged.
    if (effect == PageJudge::Effect::rescue) {
        judgement.caught.reset();
        judgement.rescue = Distractor::Rescue::judge;
        judgement.judgeable = false;
        judgement.allowed = false;
    } else if (effect == PageJudge::Effect::caught) {
        judgement.caught->kind = Ladder::CatchClass::rule;
        judgement.rescue.reset();
        judgement.judgeable = false;
        judgement.allowed = false;
    }
    return judgement;
}

std::optional<std::string> DriftMonitor::classifierReason(const std::string& subject, const std::string& bundle, std::int32_t pid,
    const std::optional<std::string>& appName, const std::optional<PageTab>& tab, const std::optional<std::string>& windowTitle,
    const std::optional<std::string>& ruleReason)
{
    // No reason without a session whose label is non-empty.
    if (!facts_.session || !facts_.sessionLabel || facts_.sessionLabel->empty()) return std::nullopt;
    const std::string cid = commitmentId();
    const bool browser = s_.browsers.isBrowser(bundle);
    const auto host = tab ? tab->host() : std::nullopt;
    const auto categories = s_.categoriesOf ? s_.categoriesOf(bundle) : std::vector<std::string>();

    // The evidence plan: text is read later, by the classifier, only where
    // the title says nothing and the refusal list lets it be read at all.
    WindowText::Plan plan = WindowText::Plan::none;
    // Window text is read only with a positive pid, the reading switch on, and the bundle not
    // refused.
    if (pid > 0 && readWindowText && readWindowText() && !WindowText::refusal(bundle, browser, host, categories)) {
        if (browser) {
            // For browsers, page text is read only when the tab title says nothing.
            if (tab && s_.focus && WindowText::tabTitleSaysNothing(tab->title, host, appName)) plan = WindowText::Plan::page;
        } else if (s_.windowText && WindowText::titleSaysNothing(windowTitle, appName)
                   && !WindowText::nameIsTheEvidence(WindowText::category(categories))) {
            plan = WindowText::Plan::window;
        }
    }
    std::optional<ForegroundClassifier::Evidence> evidence;
    if (plan == WindowText::Plan::page) {
        evidence = ForegroundClassifier::Evidence{
            [focus = s_.focus, pid, bundle] { return WindowText::Read{focus->pageExcerpt(pid, bundle), false}; },
            ForegroundClassifier::ShortRead::askTitleOnly};
    } else if (plan == WindowText::Plan::window) {
        evidence = ForegroundClassifier::Evidence{
            [reader = s_.windowText, pid, bundle] { return reader->read(pid, bundle); }, ForegroundClassifier::ShortRead::askNothing};
    }

    const WorkRelevance::Work work{*facts_.sessionLabel, lists_.allowTerms};
    const auto title = tab ? std::optional(tab->title) : windowTitle;
    // The app name is passed only for non-browsers; browsers are described by host and title.
    s_.classifier.consider(subject, cid, ruleReason, work, browser ? std::nullopt : appName, host, title, evidence, recheck());
    const auto& flagged = s_.classifier.flagged();
    // A reason comes back only when the classifier's current flag names this subject and
    // commitment; otherwise nullopt.
    if (flagged && flagged->subject == subject && flagged->commitmentId == cid) return flagged->label;
    return std::nullopt;
}

void DriftMonitor::scoreShadow(const std::string& subject, bool flagged, const std::optional<PageTab>& tab,
    const std::optional<std::string>& windowTitle, const std::optional<std::string>& appName)
{
    if (!s_.shadowScore || !s_.shadowLog) return;
    const WorkRelevance::Work work{facts_.sessionLabel.value_or(""), lists_.allowTerms};
    const WorkRelevance::Foreground fg{appName, tab ? tab->host() : std::nullopt, tab ? std::optional(tab->title) : windowTitle};
    // Copies only: the score runs off the main thread and touches no monitor state.
    s_.background.async([score = s_.shadowScore, log = s_.shadowLog, work, fg, subject, flagged, cid = commitmentId(), at = now()] {
        const auto value = score(work, fg);
        if (!value) return;
        // Only disagreements are logged: flagged with a score above 0.45, or unflagged with one
        // below 0.4. Flagged at 0.6 is logged; unflagged at 0.5 is not.
        if (flagged ? *value <= 0.45 : *value >= 0.4) return;
        log->record(RelevanceShadow::Record{at, subject, fg.host, RelevanceShadow::hash(fg.title), *value, flagged, cid});
    });
}

bool DriftMonitor::isAllowed(const std::optional<Foreground>& fg, WallTime at) const
{
    if (!fg) return false;
    if (fg->allowed) return true;
    // The page key is built the same way as episodePageKey, so mutes made for an episode match
    // here.
    std::optional<std::string> pageKey = fg->titleScope;
    if (!pageKey && fg->subject.starts_with("site:") && fg->tab) pageKey = Mute::pageKeyFor(fg->tab->url);
    for (const auto& mute : mutes_.mutes) {
        if (mute.subject != fg->subject) continue;
        // Mutes for other subjects and mutes whose until has passed are skipped.
        if (mute.until && *mute.until <= at) continue;
        // A subject-wide mute allows any page; a page mute allows only its own key.
        if (!mute.pageKey) return true;
        if (pageKey && *mute.pageKey == *pageKey) return true;
    }
    return false;
}

bool DriftMonitor::isGuardable(const std::optional<SupabaseClient::LiveSession>& live)
{
    if (!live) return false;
    if (live->mode != "guard" && live->mode != "contract") return false;
    // Guarded only in guard or contract mode, in an enforcing state, without an override.
    return SessionView::Shield::enforcingStates().contains(live->state) && !live->override.value_or(false);
}

bool DriftMonitor::asksClassifier(const Distractor::Judgement& judgement, bool systemSurface, std::optional<NotADestination::Kind> kind)
{
    // True only when nothing has judged the foreground yet: no catch, rescue, dual page or allow,
    // and not a system surface or a non-destination.
    return !kind && !systemSurface && !judgement.caught && !judgement.rescue && !judgement.dual && !judgement.allowed;
}

std::optional<Correctable> DriftMonitor::correctable() const
{
    const auto& fg = reading_.lastForeground;
    // Only a clean foreground in a session can be corrected; one already restricted, or our own
    // app, cannot.
    if (!facts_.session || !fg || fg->reason) return std::nullopt;
    if (s_.store.isRestricted(commitmentId(), fg->subject)) return std::nullopt;
    if (fg->bundle == s_.ownBundleId) return std::nullopt;
    const auto host = fg->tab ? fg->tab->host() : std::nullopt;
    const std::string label = host ? *host : fg->appName;
    // The label is the host for tabs, else the app name; an empty label offers nothing.
    if (label.empty()) return std::nullopt;
    return Correctable{fg->subject, label};
}

void DriftMonitor::correct(const Correctable& correctable)
{
    if (!facts_.session) return;
    s_.store.restrict(commitmentId(), correctable.subject);
    // The display name is stored under the lowercased subject.
    correctedNames_[Utf8Text::lowercased(correctable.subject)] = correctable.label;
    // Every mute for the subject is dropped, so the restriction takes hold on the check below.
    std::erase_if(mutes_.mutes, [&](const Mute& mute) { return mute.subject == correctable.subject; });
    persistMutes();
    if (onStateChange) onStateChange();
    check();
}

void DriftMonitor::undoCorrection(const std::string& subject)
{
    if (!facts_.session) return;
    // The stored display name is left in correctedNames_.
    s_.store.unrestrict(commitmentId(), subject);
    if (onStateChange) onStateChange();
    check();
}

std::vector<Correctable> DriftMonitor::corrections() const
{
    const std::string cid = commitmentId();
    if (!facts_.session || cid.empty()) return {};
    std::vector<Correctable> out;
    for (const auto& subject : s_.store.restrictedSubjects(cid)) {
        const auto name = correctedNames_.find(subject);
        // The display name falls back to the subject when none is stored or it is empty.
        out.push_back({subject, name != correctedNames_.end() && !name->second.empty() ? name->second : subject});
    }
    return out;
}

std::vector<std::string> DriftMonitor::withoutRemoved(const std::vector<std::string>& list, const std::vector<std::string>& removed)
{
    if (removed.empty()) return list;
    std::set<std::string> keys;
    // Comparison uses AlwaysAllow::subjectKey on both sides, so differently written entries with
    // the same key are removed together.
    for (const auto& entry : removed) keys.insert(AlwaysAllow::subjectKey(entry));
    std::vector<std::string> kept;
    for (const auto& entry : list) {
        if (!keys.contains(AlwaysAllow::subjectKey(entry))) kept.push_back(entry);
    }
    return kept;
}

std::vector<std::string> DriftMonitor::effectiveAllowList(const std::vector<std::string>& sessionAllow, const std::vector<std::string>& sessionAdditions)
{
    if (sessionAdditions.empty()) return sessionAllow;
    std::set<std::string> present;
    // Base entries are matched case-insensitively. Additions are not checked against each other:
    // allow {"Figma"} with additions {"figma", "Notion", "Notion"} gives {"Figma", "Notion",
    // "Notion"}.
    for (const auto& entry : sessionAllow) present.insert(lower(entry));
    auto merged = sessionAllow;
    for (const auto& addition : sessionAdditions) {
        if (!present.contains(lower(addition))) merged.push_back(addition);
    }
    return merged;
}

std::vector<std::string> DriftMonitor::liveAllowList() const
{
    // Additions are the always-allowed keys for this session plus the workspace's allowances; the
    // base list first loses anything removed here.
    auto additions = always_.here;
    if (workspaceAllowances) {
        const auto more = workspaceAllowances();
        additions.insert(additions.end(), more.begin(), more.end());
    }
    return effectiveAllowList(withoutRemoved(lists_.allow, always_.removedHere), additions);
}

std::vector<std::string> DriftMonitor::alwaysListedSubjects() const
{
    std::vector<std::string> subjects;
    // Browser and app rows alike.
    for (const auto& row : always_.listed) subjects.push_back(row.subject);
    return subjects;
}

std::optional<std::string> DriftMonitor::returnTarget(const std::optional<std::pair<std::string, WallTime>>& workApp,
    const std::optional<std::pair<std::string, WallTime>>& workPage)
{
    // The more recent of the two wins, and a tie goes to the app: app at t=10 and page at t=10
    // gives the app.
    if (workApp && workPage) return workPage->second > workApp->second ? workPage->first : workApp->first;
    if (workApp) return workApp->first;
    if (workPage) return workPage->first;
    return std::nullopt;
}
