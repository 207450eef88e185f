/*
 * Builds the permission checks behind the Permissions window: a browser-grant probe whose answers
 * fill the shared grant cache, a settings pane that shows help or runs programs, and a model whose
 * hooks read trust, notifications and a browser fit whose system facts are read off the main
 * thread.
 */
#include "app/wiring/PermissionsWiring.h"

#include "app/AppSeams.h"
#include "app/wiring/CommitmentsWiring.h"
#include "app/wiring/KitWiring.h"
#include "app/wiring/SensingWiring.h"
#include "commitments/Notifier.h"
#include "kit/Copy.h"
#include "platform/AccessibilityTrust.h"
#include "platform/AlertPresenter.h"
#include "platform/LiveSerialQueue.h"
#include "platform/MainQueue.h"
#include "platform/RunningApps.h"
#include "platform/UserDefaults.h"
#include "sensing/BrowserProbes.h"
#include "sensing/BrowserRoute.h"
#include "workspace/launch/WorkspaceSystem.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// needs is moved into needs_ only after the other members are built from it; the lambdas capture
// the objects it refers to, not needs itself, so they outlive the move.
PermissionsWiring::PermissionsWiring(Needs needs)
    : grantProbe(needs.seams.apps, *needs.sensing.tabs),
      settingsPane({.accessibility = needs.enableWindowTitles,
          .automation =
              [&alerts = needs.seams.alerts] {
                  // One OK button; the choice is ignored.
                  alerts.present(Alert{std::string(Copy::permissionsBrowserHelpTitle), std::string(Copy::permissionsBrowserHelpBody), {"OK"}},
                      [](int) {});
              },
          .installed = [](const std::string& program) { return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty(); },
          .run =
              [](const std::vector<std::string>& argv) {
                  // argv's first entry is the program and the rest are its arguments; the process
                  // is started detached and not waited on.
                  QStringList arguments;
                  for (std::size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
                  QProcess::startDetached(QString::fromStdString(argv.front()), arguments);
              }}),
      // The model and the window are members: their hooks end with this
      // unit, so they may use `this`.
      model(needs.seams.queue,
          {.axTrusted = [&trust = needs.seams.trust] { return trust.isTrusted(); },
              .probeBrowser = [this] { grantProbe.probe(); },
              .browser = [this] { return grantProbe.last(); },
              .fit =
                  [this] {
                      // Starts a new read and returns the fit already known, which may be the
                      // earlier one; the model refreshes when a changed answer arrives.
                      probeFit();
                      return fit_;
                  },
              .refreshNotifications = [notifier = needs.commitments.notifier] { notifier->refreshAuthorization(); },
              .notificationsAuthorized = [notifier = needs.commitments.notifier] { return notifier->authorized(); },
              .requestNotifications = [notifier = needs.commitments.notifier] { notifier->requestAuthorization(); },
              .enableBrowserReading = needs.enableWindowTitles}),
      window(model, needs.kit.textScale, needs.kit.appearance,
          {.askAccessibility = needs.enableWindowTitles,
              .openSettings = [this](const std::string& anchor) { settingsPane.open(anchor); },
              .settingsOpens = [this](const std::string& anchor) { return settingsPane.opens(anchor); }}),
      needs_(std::move(needs))
{
    // Set here, after needs_ is filled, so the cache reference comes from needs_ rather than the
    // moved-from argument.
    grantProbe.onAnswer = [&cache = needs_.grantCache](const BrowserGrant& grant) { cache.store(grant); };
}

PermissionsWiring::~PermissionsWiring() = default;

void PermissionsWiring::launch()
{
    // The probe runs on every launch; the window shows only when the arguments or the stored
    // default ask for it.
    grantProbe.probe();
    const auto& arguments = needs_.seams.arguments.all();
    if (PermissionsWindow::requested(arguments, needs_.seams.defaults.boolReading(std::string(PermissionsWindow::kDefaultsKey)))) window.present([] {});
}

void PermissionsWiring::probeFit()
{
    if (readingFit_) return; // the answer on its way is fresh enough
    readingFit_ = true;
    // Without a workspace work queue a private one is made on first need and reused afterwards.
    if (!needs_.seams.workspaceWork && !fitReads_) fitReads_ = std::make_unique<LiveSerialQueue>("com.halvek.qel.desktop.permissions");
    auto& reads = needs_.seams.workspaceWork ? *needs_.seams.workspaceWork : *fitReads_;
    // Runs on the main queue; readingFit_ is cleared first so a later call may start a new read.
    auto done = guard_([this](std::optional<std::string> defaultBrowser, std::vector<CatalogApp> installed) {
        readingFit_ = false;
        BrowserProbes::FitFacts facts{std::move(defaultBrowser), {}, std::move(installed)};
        // Running apps are read here, at answer time, each paired with whether its policy is
        // regular.
        for (const auto& app : needs_.seams.apps.all()) facts.running.emplace_back(app.bundleId, app.policy == ActivationPolicy::regular);
        auto fit = BrowserProbes::fit(facts, *needs_.sensing.browsers);
        // An unchanged fit does not refresh the model.
        if (fit == fit_) return;
        fit_ = std::move(fit);
        model.refresh();
    });
    // The default browser and installed apps are read on the work queue; the results are posted
    // back to the main queue.
    reads.async([&system = needs_.seams.workspaceSystem, &queue = needs_.seams.queue, done = std::move(done)]() mutable {
        auto defaultBrowser = system.defaultBrowserBundleId();
        auto installed = system.installedApps();
        queue.post([done = std::move(done), defaultBrowser = std::move(defaultBrowser), installed = std::move(installed)]() mutable {
            done(std::move(defaultBrowser), std::move(installed));
        });
    });
}
