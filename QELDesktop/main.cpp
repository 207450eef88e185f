#include "account/LiveIdentityTokenProvider.h"
#include "app/AppDelegate.h"
#include "app/EarlyExit.h"
#include "app/LaunchArguments.h"
#include "app/LiveStatusItemHost.h"
#include "app/UpdateFramework.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "commitments/LiveNotificationCenter.h"
#include "kit/AvatarEncode.h"
#include "judgement/LiveWordEmbedding.h"
#include "kit/LiveDisplayOptions.h"
#include "platform/AppFolders.h"
#include "platform/DesktopEntries.h"
#include "platform/LiveDesktopEntriesWatch.h"
#include "platform/LiveAccessibilityReader.h"
#include "platform/LiveAccessibilityTrust.h"
#include "platform/LiveAlertPresenter.h"
#include "platform/LiveAppIdentity.h"
#include "platform/LiveClock.h"
#include "platform/LiveHttpTransport.h"
#include "platform/LiveInputActivity.h"
#include "platform/LiveMainQueue.h"
#include "platform/LiveSerialQueue.h"
#include "platform/LiveModifierEvents.h"
#include "platform/LivePathMonitor.h"
#include "platform/LivePowerEvents.h"
#include "platform/LiveRunningApps.h"
#include "platform/LiveMenuBarAX.h"
#include "platform/LiveScreenInfo.h"
#include "platform/X11Desktop.h"
#include "platform/X11TopStruts.h"
#include "platform/LiveUserDefaults.h"
#include "platform/LiveWebSocketTransport.h"
#include "platform/LiveWindowControl.h"
#include "platform/X11EventThread.h"
#include "sensing/LiveBrowserTabReader.h"
#include "workspace/launch/LiveBrowserWindows.h"
#include "workspace/launch/LiveWorkspaceSystem.h"
#include "platform/Log.h"
#include "platform/LiveShareSheet.h"
#include "platform/LiveSoundPlayer.h"
#include "platform/LiveAudioRecorder.h"
#include "platform/LiveMicrophoneAccess.h"
#include "platform/LiveSpeechRecognizer.h"
#include "platform/SphinxDecoder.h"
#include "sensing/LiveCalendarSource.h"
#include "store/LiveKeychain.h"

#include <QApplication>
#include <QWindow>
#include <QDesktopServices>
#include <QUrl>
#include <QElapsedTimer>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <date/tz.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// Lets queued work and network answers run until `done` or the limit.
void waitOutsideLoop(const std::function<bool()>& done, Seconds limit)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const auto limitMs = static_cast<qint64>(limit.count() * 1000);
    while (!done() && elapsed.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char** argv)
{
    LaunchArguments arguments(argc, argv);
    if (const auto early = EarlyExit::check(arguments)) {
        std::fputs(early->message.c_str(), early->toStandardError ? stderr : stdout);
        return early->status;
    }

    QApplication::setApplicationName("Zelkor");
    QApplication::setOrganizationDomain("halvek.com");
    QApplication::setDesktopFileName(AppFolders::kAppId);
    QApplication::setApplicationVersion(ZELKOR_VERSION);
    QApplication app(argc, argv);
    // A regular application that lives on in the tray when its window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(QDBusConnection::sessionBus(), AppFolders::kAppId);
    if (!instance.claim() && instance.busAvailable()) {
        // Another copy runs here: bring it forward instead of sharing its files.
        const bool answered = instance.activateOwner();
        Log::line("zelkor", answered ? "already running: activated the running copy" : "already running");
        return 0;
    }

    TerminationSignals termination;
    // exit(), not quit(): a window that refuses to close (a card mid-save)
    // may turn down a quit, never the session's or the user's SIGTERM.
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [] { QCoreApplication::exit(0); });

    const auto env = [](const char* name) { return environment(name); };
    auto folders = AppFolders::fromProcessEnvironment();
    if (!folders) Log::line("zelkor", "no home folder: settings are kept for this run only");

    LiveClock clock;
    LiveMainQueue queue;
    LiveSerialQueue files("com.halvek.qel.desktop.files");
    LiveUserDefaults defaults(folders ? folders->config() / "defaults.json" : std::filesystem::path());
    LiveHttpTransport http;
    LiveWebSocketTransport sockets;
    LivePathMonitor paths;
    LiveKeychain keychain;
    LiveIdentityTokenProvider identity(queue);
    const auto entryFolders = DesktopEntries::standardFolders(env);
    const auto entries = DesktopEntries::load(entryFolders);
    LiveAppIdentity appIdentity(entries, getpid());
    // Desktop entry categories by catalogue identifier; the first entry wins.
    auto categories = std::make_shared<std::map<std::string, std::vector<std::string>>>();
    const auto fillCategories = [categories](const DesktopEntries& all) { *categories = all.categoriesByCatalogueId(); };
    fillCategories(entries);
    // An application installed while the program runs is named from then on.
    LiveDesktopEntriesWatch entriesWatch(entryFolders, [&appIdentity, fillCategories](DesktopEntries fresh) {
        fillCategories(fresh);
        appIdentity.setEntries(std::move(fresh));
    });
    // One thread and connection hears the desktop's window events for the
    // running applications and the accessibility trust alike.
    X11EventThread desktopEvents;
    LiveRunningApps apps(queue, desktopEvents, appIdentity, getpid());
    LivePowerEvents power(queue, QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    LiveInputActivity input;
    LiveAccessibilityTrust trust(desktopEvents);
    LiveAccessibilityReader accessibility;
    LiveWordEmbedding words(LiveWordEmbedding::findTable().value_or(std::filesystem::path()));
    LiveSerialQueue tabRequests("com.halvek.qel.desktop.tabs"); // the debugging endpoint's requests
    LiveBrowserTabReader tabReader(apps, defaults, queue, tabRequests, &accessibility);
    LiveSerialQueue calendarFiles("com.halvek.qel.desktop.calendar"); // parsing a calendar never holds up a checkpoint
    LiveCalendarSource calendar(defaults, clock, queue, calendarFiles, LiveCalendarSource::standardFolders(env), [] { return date::current_zone(); });
    LiveDisplayOptions display;
    // Reminders wait in a file beside the store; none shows over our own window.
    LiveNotificationCenter notifications(queue, clock, power, QDBusConnection::sessionBus(),
        folders ? folders->store() / "notifications.json" : std::filesystem::path(),
        // A window of ours in front: the state alone can stay active for a
        // while after our last window hid, so the window must be showing too.
        [] {
            const QWindow* focus = QGuiApplication::focusWindow();
            return QGuiApplication::applicationState() == Qt::ApplicationActive && focus && focus->isVisible();
        });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &notifications, [&notifications](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) notifications.ourWindowsLeftFront();
    });
    LiveShareSheet share;
    LiveStatusItemHost statusItem;
    LiveModifierEvents modifiers(queue, clock);
    UnavailableUpdateFramework updates;
    // The top panels' struts, read on the main thread over a connection of
    // their own, place each screen's top band.
    auto panelDesktop = X11Desktop::connect();
    auto panelStruts = panelDesktop ? std::make_unique<X11TopStruts>(*panelDesktop) : nullptr;
    LiveScreenInfo screens(panelStruts ? LiveScreenInfo::TopStrutReader([&panelStruts] { return panelStruts->read(); })
                                       : LiveScreenInfo::TopStrutReader());
    // The top bands the flip clock fits between, read on its own queue.
    LiveMenuBarAX menuBar(screens, getpid());
    LiveAlertPresenter alerts;
    // Workspaces: windows through the window manager on a connection of
    // their own; browser windows through the debugging port the user named.
    LiveWindowControl windowControl;
    LiveWorkspaceSystem workspaceSystem(LiveWorkspaceSystem::Options::fromProcessEnvironment(), appIdentity, windowControl, clock);
    LiveBrowserWindows browserWindows(
        [&defaults]() -> std::optional<std::uint16_t> {
            const auto port = defaults.integer(LiveBrowserTabReader::kPortKey);
            if (port <= 0 || port > 65535) return std::nullopt;
            return static_cast<std::uint16_t>(port);
        },
        LiveBrowserWindows::processHolder(workspaceSystem));

    const auto backend = BackendConfig::load(defaults, [](const std::string& name) { return environment(name.c_str()); });
    if (auto problem = backend.problem()) Log::line("zelkor", "backend: " + *problem);

    LiveSoundPlayer soundPlayer;
    LiveAudioRecorder recorder;
    LiveMicrophoneAccess microphone(queue);
    LiveSerialQueue decoding("com.halvek.qel.desktop.speech"); // decoding never holds up the main thread
    LiveSpeechRecognizer recognizer(queue, decoding, SphinxDecoder::defaultModelFolder());
    // Recordings stay in the user's own runtime folder, else the data folder;
    // never the shared temporary folder.
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path dictationFolder = runtimeDir && *runtimeDir ? std::filesystem::path(runtimeDir) / "zelkor"
                                                  : folders                 ? folders->product() / "recordings"
                                                                            : std::filesystem::path();
    auto delegate = std::make_shared<AppDelegate>(AppSeams{
        .clock = clock,
        .queue = queue,
        .files = files,
        .defaults = defaults,
        .http = http,
        .streams = http,
        .sockets = sockets,
        .paths = paths,
        .keychain = keychain,
        .identity = identity,
        .apps = apps,
        .power = power,
        .input = input,
        .trust = trust,
        .accessibility = &accessibility,
        .categoriesOf = [categories](const std::string& bundle) {
            const auto it = categories->find(bundle);
            return it == categories->end() ? std::vector<std::string>() : it->second;
        },
        .words = &words,
        .tabReader = tabReader,
        .calendar = calendar,
        .display = display,
        .notifications = notifications,
        .share = share,
        .screens = screens,
        .alerts = alerts,
        .backend = backend,
        .storeFolder = folders ? folders->store() : std::filesystem::path(),
        .productFolder = folders ? folders->product() : std::filesystem::path(),
        .ownBundleId = AppFolders::kAppId,
        .arguments = std::move(arguments),
        .loginItem = folders ? LoginItem(folders->configHome / "autostart", QCoreApplication::applicationFilePath().toStdString(), ZELKOR_INSTALL_BINDIR)
                             : LoginItem(),
        .encodeAvatar = [](const std::string& image) -> std::optional<std::string> {
            const auto decoded = QImage::fromData(QByteArray::fromStdString(image));
            if (decoded.isNull()) return std::nullopt;
            auto bytes = AvatarEncode::jpeg(decoded);
            if (!bytes) return std::nullopt;
            return bytes->toStdString();
        },
        .terminate = [] { QCoreApplication::quit(); },
        .waitAtQuit = waitOutsideLoop,
        .statusItem = &statusItem,
        .modifiers = &modifiers,
        .windowControl = &windowControl,
        .updates = &updates,
        .menuBar = &menuBar,
        .openURL = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); },
        .workspaceSystem = workspaceSystem,
        .browserWindows = browserWindows,
        .soundPlayer = &soundPlayer,
        .readCue = LiveSoundPlayer::readCue,
        .recorder = &recorder,
        .recognizer = &recognizer,
        .microphone = &microphone,
        .dictationFolder = dictationFolder,
    });
    instance.onActivate = [weak = std::weak_ptr<AppDelegate>(delegate)] {
        if (auto self = weak.lock()) self->applicationShouldHandleReopen();
    };
    delegate->applicationDidFinishLaunching();
    const int status = app.exec();
    delegate->applicationWillTerminate();
    return status;
}
