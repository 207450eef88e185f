// The settings section for review: each tab built here, the strip on two
// rows, the account tab armed for deletion and Protection untrusted with
// the notification warning, in every gallery look. A look that cannot be
// drawn fails.
#include "../kit/GalleryPicture.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "panel/PanelModel.h"
#include "FakeLocaleFormats.h"
#include "platform/ISO.h"
#include "settings/views/CoachPane.h"
#include "settings/views/DangerPane.h"
#include "settings/views/MemorySheet.h"
#include "settings/views/SettingsGroupsView.h"
#include "settings/views/SettingsSection.h"

#include <QApplication>
#include <QAbstractButton>
#include <QLineEdit>

namespace {

// Describes one picture: which settings tab to show, the width in pixels, and a function that
// changes status and model before the first refresh.
struct SettingsGalleryState {
    const char* name;
    SettingsTab tab;
    int width;
    // Runs before model.refresh(), so any action or status it replaces is already in place when
    // the section is built.
    std::function<void(MacStatus&, PanelModel&)> set;
    // Runs on the drawn section before it is pictured.
    std::function<void(SettingsSection&)> touch;
    // Virtual time that passes after the touch.
    Seconds wait{0};
};

// Builds a fully faked model and hooks on a fresh virtual clock, draws a SettingsSection in the
// given look, and returns galleryPicture's result.
bool drawSettings(const QString& folder, const GalleryLook& look, const SettingsGalleryState& state)
{
    TestMainQueue queue;
    FakeUserDefaults defaults;
    MacStatus status;
    status.signedIn = true;
    PanelModel model(queue.clock(), queue, defaults);
    model.snapshot = [&] { return status; };
    model.actions.alwaysList = [](auto done) { done(std::vector<AlwaysAllow::Row>{{"figma", false}, {"firefox", true}}); };
    // The wall time must match the nowMs that settingsGalleryCode uses, so code expiries come out
    // relative to this start.
    queue.setWallTime(WallTime(std::chrono::seconds(1'800'000'000)));
    // Presence rows are stamped 5 minutes and 20 seconds before the virtual now, giving one older
    // and one recent device.
    model.settings.loadPresence = [&queue](auto done) {
        done(std::vector<SupabaseClient::PresenceRow>{{"phone", ISO::fmt(queue.clock().now() - std::chrono::minutes(5)), std::nullopt},
            {"mac", ISO::fmt(queue.clock().now() - std::chrono::seconds(20)), std::nullopt}});
    };
    model.settings.loadMemory = [](auto done) {
        done(std::vector<SupabaseClient::MemoryRow>{{"m1", std::string("preference"), "Does the hardest work before lunch."},
            {"m2", std::nullopt, "Writes the weekly report on Fridays in the shared document."}});
    };
    model.actions.witnessList = [](auto done) {
        done(std::vector<SupabaseClient::WitnessLinkRow>{{"w1", "Ana Lind", "t1", {}}, {"w2", "Bo", "t2", {}}});
    };
    // Runs before the refresh and before the tab is chosen, so overrides made here are what the
    // section sees.
    state.set(status, model);
    model.refresh();
    model.setSettingsTab(state.tab);
    SettingsPaneHooks hooks;
    FakeLocaleFormats locale;
    hooks.locale = &locale;
    hooks.queue = &queue;
    hooks.clock = &queue.clock();
    // Accepts every confirmation at once, so touched buttons run their action without waiting.
    hooks.confirm = [](const std::string&, const std::string&, const std::string&, bool, std::function<void(bool)> answer) { answer(true); };
    hooks.phoneAppAddress = "https://zelkor.app/iphone";
    hooks.witnessOn = [] { return true; };
    hooks.loginItemAvailable = [] { return true; };
    hooks.placement = [] { return 0; };
    hooks.runningAppNames = [] { return std::vector<std::string>{"Figma", "Firefox"}; };
    return galleryPicture(
        folder, look, QStringLiteral("settings-%1").arg(state.name), QSize(state.width, 0), [&] { return new SettingsSection(model, hooks); },
        [&](QWidget* root) {
            // The drawn root may be the section itself or a widget that contains it, so both are
            // tried.
            auto* section = qobject_cast<SettingsSection*>(root);
            if (!section) section = root->findChild<SettingsSection*>();
            if (section && state.touch) state.touch(*section);
            // The wait runs even without a touch, so timers started by the touch (such as the
            // pairing countdown) move forward before the picture is taken.
            queue.advanceBy(state.wait);
        });
}

// Puts the danger pane in its armed state by clicking its arm button and typing DELETE. Any part
// that cannot be found is skipped without error.
void settingsGalleryArm(SettingsSection& section)
{
    auto* pane = section.tabView()->findChild<DangerPane*>();
    if (!pane) return;
    if (auto* arm = qobject_cast<QAbstractButton*>(pane->view()->part("delete/arm"))) arm->click();
    if (auto* field = qobject_cast<QLineEdit*>(pane->view()->part("delete/field"))) field->setText("DELETE");
}

void settingsGalleryPress(SettingsSection& section, const std::string& key)
{
    // Clicks the first button found under the key across all group views and then stops, so only
    // one button is pressed.
    for (auto* view : section.findChildren<SettingsGroupsView*>())
        if (auto* button = qobject_cast<QAbstractButton*>(view->part(key))) return button->click();
}

// The pairing code answers with a code `left` from now, or fails.
std::function<void(MacStatus&, PanelModel&)> settingsGalleryCode(std::optional<double> left, bool redeemed = false)
{
    // Replaces code creation and redemption, so pressing pair/code answers synchronously.
    return [left, redeemed](MacStatus&, PanelModel& model) {
        model.settings.makePairingCode = [left](auto done) {
            // With no lifetime the request fails without the unauthorized flag, which the pairing
            // tests show reads as failed rather than signed out.
            if (!left) return done(std::nullopt, false);
            // The gallery's clock starts here.
            const double nowMs = 1'800'000'000'000.0;
            // Expiry is start + left seconds. For example, left 2.0 gives 2000 ms; after the 4 s
            // wait in devices-expired, the code reads expired.
            done(SupabaseClient::PairingCode{"4821937", nowMs + *left * 1000.0, std::string("link")}, false);
        };
        // Each poll answers with the fixed redeemed flag. With true, the first poll (at virtual
        // second 3, which the devices-paired wait reaches) pairs.
        model.settings.pairingConsumed = [redeemed](const std::string&, auto done) { done(redeemed); };
    };
}

} // namespace

// Exits with 2 when no output folder is given, with 1 if any picture fails, and with 0 otherwise.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    if (!folder) return 2;
    const auto plain = [](MacStatus&, PanelModel&) {};
    // Uses 640 px for each state except strip-two-rows, which narrows to 380 so the tab strip
    // wraps. The protection-untrusted setter uses the comma operator to assign three fields in one
    // statement.
    const std::vector<SettingsGalleryState> states{
        {"general", SettingsTab::general, 640, [](MacStatus& s, PanelModel&) { s.hotkeyAvailable = false; }, {}},
        {"protection", SettingsTab::protection, 640, plain, {}},
        {"protection-untrusted", SettingsTab::protection, 640,
            [](MacStatus& s, PanelModel&) { s.axTrusted = false, s.paused = true, s.notificationsAuthorized = false; }, {}},
        {"witnesses", SettingsTab::witnesses, 640, plain, {}},
        {"account", SettingsTab::account, 640, plain, {}},
        {"account-armed", SettingsTab::account, 640, plain, settingsGalleryArm},
        {"strip-two-rows", SettingsTab::protection, 380, plain, {}},
        {"devices-waiting", SettingsTab::connections, 640, plain, {}},
        {"devices-live", SettingsTab::connections, 640, settingsGalleryCode(299.5), [](SettingsSection& s) { settingsGalleryPress(s, "pair/code"); }},
        {"devices-expired", SettingsTab::connections, 640, settingsGalleryCode(2.0), [](SettingsSection& s) { settingsGalleryPress(s, "pair/code"); }, Seconds(4)},
        {"devices-paired", SettingsTab::connections, 640, settingsGalleryCode(299.5, true), [](SettingsSection& s) { settingsGalleryPress(s, "pair/code"); }, Seconds(3)},
        {"devices-failed", SettingsTab::connections, 640, settingsGalleryCode(std::nullopt), [](SettingsSection& s) { settingsGalleryPress(s, "pair/code"); }},
        {"connections-denied", SettingsTab::connections, 640,
            [](MacStatus&, PanelModel& m) { m.settings.requestCalendar = [](auto done) { done(false); }; },
            [](SettingsSection& s) { settingsGalleryPress(s, "calendars/allow"); }},
        {"coach", SettingsTab::coach, 640, [](MacStatus&, PanelModel& m) { m.settings.deleteChat = [](auto done) { done(false); }; },
            [](SettingsSection& s) { settingsGalleryPress(s, "deleteChat/delete"); }},
    };
    bool ok = true;
    // For each look, draws every state and then the memory sheet both filled and empty, adding
    // each result into ok so one failure does not stop the rest.
    for (const auto& look : kGalleryLooks) {
        for (const auto& state : states) ok &= drawSettings(*folder, look, state);
        for (const bool empty : {false, true})
            ok &= galleryPicture(*folder, look, empty ? QStringLiteral("settings-memory-empty") : QStringLiteral("settings-memory-sheet"), QSize(0, 0),
                [empty] {
                    auto* sheet = new MemorySheet([](const std::string&) {}, nullptr);
                    std::vector<SupabaseClient::MemoryRow> rows;
                    if (!empty)
                        rows = {{"m1", std::string("preference"), "Does the hardest work before lunch."},
                            {"m2", std::nullopt, "Writes the weekly report on Fridays in the shared document."}};
                    // Renders the rows without a loading state and with no error before the sheet
                    // is pictured.
                    sheet->render(false, rows, std::nullopt);
                    return sheet;
                });
    }
    return ok ? 0 : 1;
}
