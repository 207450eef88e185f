// The settings section for review: each tab built here, the strip on two
// rows, the account tab armed for deletion and Protection untrusted with
// the notification warning, in every gallery look. A look that cannot be
// drawn fails.
#include "../kit/GalleryPicture.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "panel/PanelModel.h"
#include "settings/views/DangerPane.h"
#include "settings/views/SettingsGroupsView.h"
#include "settings/views/SettingsSection.h"

#include <QApplication>
#include <QAbstractButton>
#include <QLineEdit>

namespace {

struct SettingsGalleryState {
    const char* name;
    SettingsTab tab;
    int width;
    std::function<void(MacStatus&, PanelModel&)> set;
    // Runs on the drawn section before it is pictured.
    std::function<void(SettingsSection&)> touch;
};

bool drawSettings(const QString& folder, const GalleryLook& look, const SettingsGalleryState& state)
{
    TestMainQueue queue;
    FakeUserDefaults defaults;
    MacStatus status;
    status.signedIn = true;
    PanelModel model(queue.clock(), queue, defaults);
    model.snapshot = [&] { return status; };
    model.actions.alwaysList = [](auto done) { done(std::vector<AlwaysAllow::Row>{{"figma", false}, {"firefox", true}}); };
    model.actions.witnessList = [](auto done) {
        done(std::vector<SupabaseClient::WitnessLinkRow>{{"w1", "Ana Lind", "t1", {}}, {"w2", "Bo", "t2", {}}});
    };
    state.set(status, model);
    model.refresh();
    model.setSettingsTab(state.tab);
    SettingsPaneHooks hooks;
    hooks.witnessOn = [] { return true; };
    hooks.loginItemAvailable = [] { return true; };
    hooks.placement = [] { return 0; };
    hooks.runningAppNames = [] { return std::vector<std::string>{"Figma", "Firefox"}; };
    return galleryPicture(
        folder, look, QStringLiteral("settings-%1").arg(state.name), QSize(state.width, 0), [&] { return new SettingsSection(model, hooks); },
        [&](QWidget* root) {
            auto* section = qobject_cast<SettingsSection*>(root);
            if (!section) section = root->findChild<SettingsSection*>();
            if (section && state.touch) state.touch(*section);
        });
}

void settingsGalleryArm(SettingsSection& section)
{
    auto* pane = section.tabView()->findChild<DangerPane*>();
    if (!pane) return;
    if (auto* arm = qobject_cast<QAbstractButton*>(pane->view()->part("delete/arm"))) arm->click();
    if (auto* field = qobject_cast<QLineEdit*>(pane->view()->part("delete/field"))) field->setText("DELETE");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    if (!folder) return 2;
    const auto plain = [](MacStatus&, PanelModel&) {};
    const std::vector<SettingsGalleryState> states{
        {"general", SettingsTab::general, 640, [](MacStatus& s, PanelModel&) { s.hotkeyAvailable = false; }, {}},
        {"protection", SettingsTab::protection, 640, plain, {}},
        {"protection-untrusted", SettingsTab::protection, 640,
            [](MacStatus& s, PanelModel&) { s.axTrusted = false, s.paused = true, s.notificationsAuthorized = false; }, {}},
        {"witnesses", SettingsTab::witnesses, 640, plain, {}},
        {"account", SettingsTab::account, 640, plain, {}},
        {"account-armed", SettingsTab::account, 640, plain, settingsGalleryArm},
        {"strip-two-rows", SettingsTab::protection, 380, plain, {}},
    };
    bool ok = true;
    for (const auto& look : kGalleryLooks)
        for (const auto& state : states) ok &= drawSettings(*folder, look, state);
    return ok ? 0 : 1;
}
