/*
 * Runs the permission checks, keeps their last results and calls `changed` only when a check moved
 * something. refresh() is the one path that reads the checks; the tick, the browser ask and the
 * notifications recheck all end in it.
 */
#include "onboarding/screens/PermissionsModel.h"

#include "platform/MainQueue.h"

void PermissionsModel::refresh()
{
    const bool axTrusted = checks_.axTrusted && checks_.axTrusted();
    if (checks_.probeBrowser) checks_.probeBrowser();
    BrowserGrant browser = checks_.browser ? checks_.browser() : BrowserGrant{};
    std::optional<BrowserFit> fit = checks_.fit ? checks_.fit() : std::nullopt;
    if (checks_.refreshNotifications) checks_.refreshNotifications();
    const bool notifs = checks_.notificationsAuthorized && checks_.notificationsAuthorized();
    // Compared before storing, so a tick that finds nothing new calls no listener.
    const bool same = axTrusted == axTrusted_ && browser == browser_ && fit == fit_ && notifs == notifs_;
    axTrusted_ = axTrusted;
    browser_ = std::move(browser);
    fit_ = std::move(fit);
    notifs_ = notifs;
    if (!same && changed) changed();
}

void PermissionsModel::startTicking()
{
    refresh();
    if (tick_.pending()) return; // repeated presents never stack ticks
    // A member timer: it dies with the model, so it may capture `this`.
    tick_ = queue_.every(kTick, [this] { refresh(); });
}

void PermissionsModel::askBrowser()
{
    if (browser_.kind != BrowserGrant::Kind::askable) return; // nothing to ask, or the answer is already known
    if (checks_.enableBrowserReading) checks_.enableBrowserReading();
    refresh();
}

void PermissionsModel::askNotifications()
{
    if (checks_.requestNotifications) checks_.requestNotifications();
    const bool wasStuck = notifsStuck_;
    // Stuck is set and never cleared, so only the first ask fires `changed` here; the delayed
    // refresh is guarded by the lifetime token.
    notifsStuck_ = true;
    if (!wasStuck && changed) changed();
    recheck_ = queue_.after(kNotificationsRecheck, lifetime_.guard([this] { refresh(); }));
}
