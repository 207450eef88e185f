#pragma once

#include "account/AccountSettings.h"
#include "app/LaunchArguments.h"
#include "app/LoginItem.h"
#include "backend/BackendConfig.h"
#include "platform/Clock.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class AccessibilityReader;
class AudioRecorder;
class SpeechRecognizer;
class MicrophoneAccess;
class AlertPresenter;
class BrowserWindows;
class AccessibilityTrust;
class BrowserTabReader;
class CalendarSource;
class DisplayOptions;
class HttpStream;
class HttpTransport;
class IdentityTokenProvider;
class InputActivity;
class Keychain;
class MainQueue;
class SerialQueue;
class SoundPlayer;
class NotificationCenter;
class PathMonitor;
class PowerEvents;
class RunningApps;
class ScreenInfo;
class MenuBarAX;
class ShareSheet;
class ModifierEvents;
class StatusItemHost;
class UpdateFramework;
class UserDefaults;
class WebSocketTransport;
class WindowControl;
class WordEmbedding;
class WorkspaceSystem;
class SerialQueue;

// Everything the application delegate reaches of the world outside the
// program, in one record: the Live seams from main(), fakes in tests. The
// objects behind the references belong to whoever built the record and
// must outlive the delegate.
struct AppSeams {
    const Clock& clock;
    MainQueue& queue;
    // Where the activity queue and the in-flight checkpoint are written, one
    // item at a time, off the main thread; it outlives the delegate, so what
    // is queued at quit is still written.
    SerialQueue& files;
    UserDefaults& defaults;
    HttpTransport& http;
    // Streamed replies (the coach's turns).
    HttpStream& streams;
    WebSocketTransport& sockets;
    PathMonitor& paths;
    Keychain& keychain;
    IdentityTokenProvider& identity;
    RunningApps& apps;
    PowerEvents& power;
    InputActivity& input;
    AccessibilityTrust& trust;
    // Other applications' accessibility trees; none: nothing is read.
    AccessibilityReader* accessibility = nullptr;
    // The desktop entry categories of a catalogue identifier (empty when
    // unknown): they tell terminal emulators and games apart.
    std::function<std::vector<std::string>(const std::string& bundle)> categoriesOf;
    // English word vectors; none: relevance is never scored on the device.
    const WordEmbedding* words = nullptr;
    BrowserTabReader& tabReader;
    CalendarSource& calendar;
    DisplayOptions& display;
    NotificationCenter& notifications;
    ShareSheet& share;
    ScreenInfo& screens;
    // Alerts answer by callback; nothing waits in a nested loop.
    AlertPresenter& alerts;

    BackendConfig backend;
    // The store's folder; empty keeps nothing on disk.
    std::filesystem::path storeFolder;
    // The folder of the program's logs (latency.json); empty keeps none.
    std::filesystem::path productFolder;
    // The program's own identity, so its own windows are never tracked.
    std::string ownBundleId;
    LaunchArguments arguments;
    // Opening at login; the settings' switch reaches it through the delegate.
    LoginItem loginItem;

    // Turns a picture the user chose into the JPEG that is uploaded.
    AccountSettings::AvatarEncoder encodeAvatar;
    // Asks the application to end; its quit work then runs.
    std::function<void()> terminate;
    // At quit, after the event loop has ended: lets network answers arrive
    // until `done` holds or `limit` has passed.
    std::function<void(const std::function<bool()>& done, Seconds limit)> waitAtQuit;

    // The tray item; none: no status item.
    StatusItemHost* statusItem = nullptr;
    // The modifier keys of the summon gesture; none: no gesture.
    ModifierEvents* modifiers = nullptr;
    // Other applications' windows (iconify, activate); none: nothing is
    // hidden or brought forward.
    WindowControl* windowControl = nullptr;
    // The software-update framework; none: the fallback checker alone.
    UpdateFramework* updates = nullptr;
    // The items in the screens' top bands, which the flip clock fits
    // between; none: nothing is read and the clock stays hidden.
    MenuBarAX* menuBar = nullptr;
    // Opens a web page in the user's browser.
    std::function<void(const std::string& url)> openURL;

    // The desktop a workspace opens and hides applications on, and the
    // browser windows it opens and minimises.
    WorkspaceSystem& workspaceSystem;
    BrowserWindows& browserWindows;
    // Where workspace steps run, and how they wait; none: a queue of the
    // delegate's own and a sleep of the calling thread.
    SerialQueue* workspaceWork = nullptr;
    std::function<void(Seconds)> workspacePause;

    // The sound cues: their player and their files by resource name; none:
    // silence.
    SoundPlayer* soundPlayer = nullptr;
    std::function<std::optional<std::string>(const std::string& name)> readCue;
    // Dictation: the microphone, the permission to use it, and the user's
    // own folder that recordings live in while they are made; none: no
    // recording starts.
    AudioRecorder* recorder = nullptr;
    // Speech to text on this machine; none: dictation is always recorded.
    SpeechRecognizer* recognizer = nullptr;
    MicrophoneAccess* microphone = nullptr;
    std::filesystem::path dictationFolder;
};
