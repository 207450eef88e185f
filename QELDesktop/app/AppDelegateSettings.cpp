#include "app/AppDelegate.h"

#include "platform/AlertPresenter.h"
#include "app/SummonHotkey.h"
#include "platform/UserDefaults.h"
#include "sensing/WindowTitlesPrompt.h"
#include "store/SessionStore.h"

// Each handler stores the value first, then applies it to the running
// services, then (where the panel shows it) refreshes the panel. A write
// that fails is not reported: the running services still take the value.

void AppDelegate::setBlocking(bool on)
{
    backendWiring_.store->setBlockEnabled(on);
    driftMonitor_->enforcementEnabled = on;
    panelModel_.refresh();
}

void AppDelegate::setTrackScope(bool on)
{
    backendWiring_.store->setTrackOnlyInSessions(on);
    applyTrackingScope();
    panelModel_.refresh();
}

void AppDelegate::setWorkspace(bool on)
{
    seams_.defaults.set("ZelkorWorkspaceLaunch", on);
    panelModel_.refresh();
}

void AppDelegate::setReadWindowText(bool on)
{
    seams_.defaults.set("ZelkorReadWindowText", on);
    panelModel_.refresh();
}

void AppDelegate::setSound(bool on)
{
    backendWiring_.store->setSoundEnabled(on);
    sounds_.enabled = on;
    panelModel_.refresh();
}

void AppDelegate::setHotkey(bool on)
{
    backendWiring_.store->setHotkeyEnabled(on);
    hotkeyEnabled_ = on;
    if (hotkey_) hotkey_->enabled = on;
    panelModel_.refresh();
}

void AppDelegate::setSummonGesture(SummonGesture gesture)
{
    backendWiring_.store->setSummonGesture(gesture);
    hotkeyGesture_ = gesture;
    if (hotkey_) hotkey_->setGesture(gesture);
    panelModel_.refresh();
}

void AppDelegate::setTheme(ThemePref theme)
{
    backendWiring_.store->setTheme(theme);
    appearance_.applyTheme(theme);
}

void AppDelegate::setTextSize(TextSizePref size)
{
    backendWiring_.store->setTextSize(size);
    textScale_.setFactor(textFactor(size));
}

void AppDelegate::persistCommitmentsDense(bool dense) { backendWiring_.store->setCommitmentsDense(dense); }

void AppDelegate::enableWindowTitles()
{
    if (!seams_.accessibility) return; // nothing would read the bus
    // The answers may come after the delegate is gone: they use only the
    // seams, which outlive it.
    AlertPresenter& alerts = seams_.alerts;
    WindowTitlesPrompt::enableWindowTitles(*seams_.accessibility, seams_.queue,
        [&alerts](const std::string& title, const std::string& body, std::function<void(bool)> answer) {
            alerts.present(Alert{title, body, {WindowTitlesPrompt::kYes, WindowTitlesPrompt::kNo}},
                [answer = std::move(answer)](int button) { answer(button == 0); });
        },
        [&alerts](const std::string& sentence) { alerts.present(Alert{sentence, {}, {WindowTitlesPrompt::kOK}}, [](int) {}); });
}
