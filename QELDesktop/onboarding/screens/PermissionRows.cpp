/*
 * Turns a PermissionsModel snapshot into the row models the Permissions window draws, and turns
 * one row model into how it reads. rows() builds the apps, browser and notifications rows in that
 * order, plus the footer's all-set flag. rowState() then derives the word, colours, symbol,
 * accessible name and whether a click acts. The widget only paints what it is given, and both
 * functions depend only on their inputs.
 */
#include "onboarding/screens/PermissionRows.h"

#include "kit/Copy.h"
#include "onboarding/screens/PermissionsModel.h"
#include "platform/SystemSettingsPane.h"

namespace {

// Copies a text view into the owned string that the row fields hold.
std::string permissionRowsText(std::string_view text) { return std::string(text); }

PermissionRowModel permissionRowsApps(const PermissionsModel& model)
{
    // No tap is set, so this row never acts on a click; it only reports whether window sensing
    // works.
    PermissionRowModel row{.icon = "eye", .title = permissionRowsText(Copy::permissionsAppsTitle), .on = model.axTrusted(),
        .settingsPane = permissionRowsText(SystemSettingsPane::kAccessibility)};
    if (model.axTrusted()) {
        row.blurb = permissionRowsText(Copy::permissionsAppsOn);
        return row;
    }
    // Without an X11 session there is nothing to switch on: say why, offer no tap.
    row.blurb = permissionRowsText(Copy::permissionsAppsNeedsX11);
    // The state label makes the row inert in rowState(): no "Turn on" word, and actionable is
    // false.
    row.stateLabel = permissionRowsText(Copy::permissionsAppsUnavailable);
    return row;
}

PermissionRowModel permissionRowsBrowser(const PermissionsModel& model)
{
    const auto& grant = model.browser();
    PermissionRowModel row{.icon = "globe", .title = permissionRowsText(Copy::permissionsBrowserTitle), .on = grant.isGranted(),
        .stuck = grant.kind == BrowserGrant::Kind::denied, .settingsPane = permissionRowsText(SystemSettingsPane::kAutomation),
        .tap = PermissionRowModel::Tap::browser};
    const auto& fit = model.fit();
    // browserLimited() implies fit holds a value, so fit-> is safe to read here; the unreadable
    // text becomes the blurb, and the early return keeps a note from repeating it.
    if (model.browserLimited()) {
        row.blurb = Copy::permissionsBrowserUnreadable(fit->browser, fit->suggest);
        row.stateLabel = permissionRowsText(Copy::permissionsBrowserLimited);
        return row;
    }
    switch (grant.kind) {
    case BrowserGrant::Kind::granted: row.blurb = permissionRowsText(Copy::permissionsBrowserOnPrefix) + grant.host; break;
    case BrowserGrant::Kind::askable:
    case BrowserGrant::Kind::denied: row.blurb = permissionRowsText(Copy::permissionsBrowserOff); break;
    case BrowserGrant::Kind::noBrowser: row.blurb = permissionRowsText(Copy::permissionsBrowserNone); break;
    }
    // Outside the limited case, a fit still adds the unreadable text as a note below the card.
    if (fit) row.note = Copy::permissionsBrowserUnreadable(fit->browser, fit->suggest);
    return row;
}

PermissionRowModel permissionRowsNotifications(const PermissionsModel& model)
{
    return {.icon = "bell", .title = permissionRowsText(Copy::permissionsNotificationsTitle),
        .blurb = permissionRowsText(model.notifs() ? Copy::permissionsNotificationsOn : Copy::permissionsNotificationsOff),
        .on = model.notifs(), .stuck = model.notifsStuck() && !model.notifs(),
        .settingsPane = permissionRowsText(SystemSettingsPane::kNotifications), .tap = PermissionRowModel::Tap::notifications};
}

} // namespace

namespace PermissionRows {

PermissionsContent rows(const PermissionsModel& model)
{
    return {{permissionRowsApps(model), permissionRowsBrowser(model), permissionRowsNotifications(model)}, model.allGranted()};
}

PermissionRowState rowState(const PermissionRowModel& row)
{
    PermissionRowState state;
    // Example: a row with on false, stuck true and no label gives "Turn on" in accent ink, its own
    // tile, actionable true and the stuck line; with on true it reads "On" with the checkmark and
    // the accent border.
    state.word = row.stateLabel ? *row.stateLabel : permissionRowsText(row.on ? Copy::permissionOn : Copy::permissionTurnOn);
    state.wordColor = row.stateLabel ? Palette::Color::text3 : Palette::Color::accentInk;
    state.symbol = row.on ? "checkmark.circle.fill" : row.icon;
    state.border = row.on ? Palette::Color::accent : Palette::Color::line;
    state.actionable = !row.on && !row.stateLabel;
    // The spoken state uses the off word rather than "Turn on", so the name describes the state
    // instead of inviting a click.
    const std::string said = row.stateLabel ? *row.stateLabel : permissionRowsText(row.on ? Copy::permissionOn : Copy::permissionOff);
    state.accessibleName = row.title + ". " + said + " . " + row.blurb;
    state.stuckLine = row.stuck && !row.on;
    return state;
}

} // namespace PermissionRows
