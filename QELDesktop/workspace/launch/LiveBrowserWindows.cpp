/*
 * Drives a browser's windows over its DevTools protocol: usablePort confirms that the configured
 * port belongs to the browser, Session::open checks /json/version and connects its web socket, and
 * each public method then issues blocking commands through Session::call. Window ids travel as
 * decimal strings taken from Browser.getWindowForTarget and are turned back into numbers by
 * windowNumber. A page target counts as a tab of the window that getWindowForTarget reports for
 * it, so most methods list the pages and then ask for each page's window, one call per page.
 */
#include "workspace/launch/LiveBrowserWindows.h"

#include "sensing/DevToolsTabs.h"
#include "sensing/LoopbackHttp.h"
#include "workspace/launch/BrowserAutomation.h"
#include "workspace/launch/WorkspaceSystem.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace {

// Two copies of the same two-second bound: the Seconds form for the HTTP request, the millisecond
// form for the Qt timers.
constexpr Seconds kTimeout{2.0};
constexpr int kTimeoutMs = 2000;

std::optional<BrowserWindows::State> stateNamed(const std::string& name)
{
    if (name == "normal") return BrowserWindows::State::normal;
    if (name == "minimized") return BrowserWindows::State::minimized;
    if (name == "maximized") return BrowserWindows::State::maximized;
    if (name == "fullscreen") return BrowserWindows::State::fullscreen;
    return std::nullopt;
}

const char* nameOf(BrowserWindows::State state)
{
    switch (state) {
    case BrowserWindows::State::normal: return "normal";
    case BrowserWindows::State::minimized: return "minimized";
    case BrowserWindows::State::maximized: return "maximized";
    case BrowserWindows::State::fullscreen: return "fullscreen";
    }
    // Reached only when the enum holds a value outside the four listed cases.
    return "normal";
}

std::optional<std::int64_t> windowNumber(const std::string& id)
{
    if (!BrowserAutomation::isWindowId(id)) return std::nullopt;
    std::int64_t value = 0;
    // std::from_chars does not accept a leading '+', so it is skipped here; "+42" and "42" both
    // give 42.
    const char* begin = id.data() + (id.front() == '+' ? 1 : 0);
    std::from_chars(begin, id.data() + id.size(), value);
    return value;
}

// The inodes of sockets listening on `port` (IPv4 and IPv6).
std::set<std::string> listeningInodes(std::uint16_t port)
{
    std::set<std::string> inodes;
    // Each row's local address ends in the port in hex, and state 0A is a listening socket; for
    // port 9222 a local field "0100007F:2406" gives strtoul("2406", 16) == 9222, so that row's
    // inode is kept.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream file(table);
        std::string line;
        // The first line of each table is column titles, not a socket, so it is read and thrown
        // away.
        std::getline(file, line); // header
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const auto colon = local.rfind(':');
            // Rows with another state, and rows with no colon in their local field, are skipped.
            if (state != "0A" || colon == std::string::npos) continue;
            if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) == port) inodes.insert(inode);
        }
    }
    return inodes;
}

} // namespace

// One web-socket session with the browser, on the calling thread.
class LiveBrowserWindows::Session {
public:
    static std::optional<Session> open(std::uint16_t port)
    {
        // The reply must be a 200 that DevToolsTabs::isUserBrowser accepts before any web socket
        // is opened.
        const auto version = LoopbackHttp::get(port, "/json/version", kTimeout);
        if (!version || version->status != 200 || !DevToolsTabs::isUserBrowser(version->body)) return std::nullopt;
        const auto json = nlohmann::json::parse(version->body, nullptr, false);
        if (!json.is_object() || !json.contains("webSocketDebuggerUrl") || !json["webSocketDebuggerUrl"].is_string()) return std::nullopt;
        // Only the path is taken from the reply: the session goes to the
        // loopback address and the port we were given, whatever it says.
        const QUrl given(QString::fromStdString(json["webSocketDebuggerUrl"].get<std::string>()));
        const auto path = given.path(QUrl::FullyEncoded).toStdString();
        // A path outside /devtools/browser/ is refused, so the socket only ever reaches the
        // browser-level endpoint.
        if (!given.isValid() || !path.starts_with("/devtools/browser/")) return std::nullopt;
        Session session;
        if (!session.connect(QUrl(QString::fromStdString("ws://127.0.0.1:" + std::to_string(port) + path)))) return std::nullopt;
        return session;
    }

    // The cap stops QWebSocket from taking in a message larger than kMaxReply.
    Session() : socket_(std::make_unique<QWebSocket>()) { socket_->setMaxAllowedIncomingMessageSize(LiveBrowserWindows::kMaxReply); }
    // A moved-from session keeps a null socket, which is why the destructor checks socket_ before
    // aborting.
    Session(Session&&) = default;
    ~Session()
    {
        if (socket_) socket_->abort();
    }

    // The command's result, none on an error, a time-out or a lost session.
    std::optional<nlohmann::json> call(const std::string& method, nlohmann::json params = nlohmann::json::object())
    {
        // Ids start at 1 and grow per session; a reply is matched to its command by this id alone.
        const int id = ++next_;
        const nlohmann::json command{{"id", id}, {"method", method}, {"params", std::move(params)}};
        std::optional<nlohmann::json> result;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(socket_.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        // The loop ends on the matching reply, a disconnect or the timer. A reply that carries an
        // error instead of a result object still ends the wait, but with no value.
        auto got = QObject::connect(socket_.get(), &QWebSocket::textMessageReceived, &loop, [&](const QString& text) {
            const auto reply = nlohmann::json::parse(text.toStdString(), nullptr, false);
            if (!reply.is_object() || !reply.contains("id") || reply["id"] != id) return; // an event, or another reply
            if (reply.contains("result") && reply["result"].is_object()) result = reply["result"];
            loop.quit();
        });
        socket_->sendTextMessage(QString::fromStdString(command.dump()));
        timer.start(kTimeoutMs);
        loop.exec();
        // Removes the message handler explicitly, because it captures locals by reference and the
        // socket outlives this call.
        QObject::disconnect(got);
        return result;
    }

private:
    // Waits at most kTimeoutMs for connected or disconnected and then goes by the socket's state,
    // so a time-out and a refusal both give false.
    bool connect(const QUrl& url)
    {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(socket_.get(), &QWebSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(socket_.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        socket_->open(url);
        timer.start(kTimeoutMs);
        loop.exec();
        return socket_->state() == QAbstractSocket::ConnectedState;
    }

    std::unique_ptr<QWebSocket> socket_;
    int next_ = 0;
};

namespace {

// A page target together with its address, which is empty when the reply omits "url".
struct Page {
    std::string targetId;
    std::string url;
};

std::vector<Page> pages(LiveBrowserWindows::Session& session)
{
    std::vector<Page> out;
    const auto targets = session.call("Target.getTargets");
    if (!targets || !(*targets).contains("targetInfos") || !(*targets)["targetInfos"].is_array()) return out;
    for (const auto& info : (*targets)["targetInfos"]) {
        // Targets whose type is not "page", or that have no string targetId, are not treated as
        // tabs.
        if (!info.is_object() || info.value("type", "") != "page" || !info.contains("targetId") || !info["targetId"].is_string()) continue;
        out.push_back({info["targetId"].get<std::string>(), info.value("url", "")});
    }
    return out;
}

std::optional<std::string> windowOf(LiveBrowserWindows::Session& session, const std::string& targetId)
{
    const auto reply = session.call("Browser.getWindowForTarget", {{"targetId", targetId}});
    if (!reply || !reply->contains("windowId") || !(*reply)["windowId"].is_number_integer()) return std::nullopt;
    // The integer window id becomes decimal text so it can be compared with the ids handed out by
    // windows.
    return std::to_string((*reply)["windowId"].get<std::int64_t>());
}

} // namespace

LiveBrowserWindows::LiveBrowserWindows(PortSource port, PortHolder holder) : port_(std::move(port)), holder_(std::move(holder)) {}

// The lambda holds a reference to system, so system must outlive every copy of the holder.
LiveBrowserWindows::PortHolder LiveBrowserWindows::processHolder(WorkspaceSystem& system)
{
    return [&system](const std::string& bundleId, std::uint16_t port) {
        const auto inodes = listeningInodes(port);
        if (inodes.empty()) return false;
        for (const auto pid : system.windowOwners(bundleId)) {
            std::error_code ec;
            const auto folder = std::filesystem::path("/proc") / std::to_string(pid) / "fd";
            // An error opening or reading a process's fd folder ends the walk for that process
            // without failing the check.
            for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
                std::error_code readError;
                const auto target = std::filesystem::read_symlink(it->path(), readError).string();
                if (readError || !target.starts_with("socket:[")) continue;
                // A socket link reads "socket:[12345]": dropping the 8-character prefix and the
                // closing bracket leaves "12345", the form of the inodes read from /proc/net.
                if (inodes.contains(target.substr(8, target.size() - 9))) return true;
            }
        }
        return false;
    };
}

std::optional<std::uint16_t> LiveBrowserWindows::usablePort(const std::string& bundleId)
{
    if (!BrowserAutomation::isSupported(bundleId)) return std::nullopt;
    const auto port = port_ ? port_() : std::nullopt;
    // A missing source or holder, a missing port, or port 0 all count as unusable, as does a port
    // that no process of this browser holds.
    if (!port || *port == 0 || !holder_ || !holder_(bundleId, *port)) return std::nullopt;
    return port;
}

bool LiveBrowserWindows::reachable(const std::string& bundleId)
{
    const auto port = usablePort(bundleId);
    return port && Session::open(*port).has_value();
}

std::optional<BrowserWindows::Opened> LiveBrowserWindows::openWindow(const std::string& bundleId, const std::vector<std::string>& addresses)
{
    const auto port = usablePort(bundleId);
    if (!port || addresses.empty()) return std::nullopt;
    auto session = Session::open(*port);
    if (!session) return std::nullopt;
    const auto first = session->call("Target.createTarget", {{"url", addresses.front()}, {"newWindow", true}});
    if (!first || !first->contains("targetId") || !(*first)["targetId"].is_string()) return std::nullopt;
    const auto window = windowOf(*session, (*first)["targetId"].get<std::string>());
    if (!window) return std::nullopt;
    // The first address opens a new window and counts as its first tab.
    Opened opened{*window, 1};
    // Each later address is asked for as a tab in an existing window. With three addresses, one of
    // which lands elsewhere, the result holds 2 tabs. A tab whose creation fails is skipped
    // without stopping the rest.
    for (std::size_t i = 1; i < addresses.size(); ++i) {
        const auto tab = session->call("Target.createTarget", {{"url", addresses[i]}, {"newWindow", false}});
        if (!tab || !tab->contains("targetId") || !(*tab)["targetId"].is_string()) continue;
        const auto targetId = (*tab)["targetId"].get<std::string>();
        // A tab that went to another window is not ours to keep.
        if (windowOf(*session, targetId) == *window) ++opened.tabs;
        else session->call("Target.closeTarget", {{"targetId", targetId}});
    }
    return opened;
}

std::vector<std::string> LiveBrowserWindows::windows(const std::string& bundleId)
{
    std::vector<std::string> out;
    const auto port = usablePort(bundleId);
    auto session = port ? Session::open(*port) : std::nullopt;
    if (!session) return out;
    for (const auto& page : pages(*session)) {
        const auto window = windowOf(*session, page.targetId);
        // A window with several pages is listed once, in the order its first page appears.
        if (window && std::find(out.begin(), out.end(), *window) == out.end()) out.push_back(*window);
    }
    return out;
}

std::optional<BrowserWindows::State> LiveBrowserWindows::state(const std::string& bundleId, const std::string& windowId)
{
    const auto port = usablePort(bundleId);
    const auto number = windowNumber(windowId);
    auto session = port && number ? Session::open(*port) : std::nullopt;
    if (!session) return std::nullopt;
    const auto reply = session->call("Browser.getWindowBounds", {{"windowId", *number}});
    if (!reply || !reply->contains("bounds") || !(*reply)["bounds"].is_object()) return std::nullopt;
    // A bounds reply without windowState is read as normal, and a state name outside the four
    // known ones gives nothing.
    return stateNamed((*reply)["bounds"].value("windowState", "normal"));
}

bool LiveBrowserWindows::setState(const std::string& bundleId, const std::string& windowId, State state)
{
    const auto port = usablePort(bundleId);
    const auto number = windowNumber(windowId);
    auto session = port && number ? Session::open(*port) : std::nullopt;
    if (!session) return false;
    // Any result object counts as success; the reply's contents are not checked.
    return session->call("Browser.setWindowBounds", {{"windowId", *number}, {"bounds", {{"windowState", nameOf(state)}}}}).has_value();
}

std::optional<std::vector<std::string>> LiveBrowserWindows::tabAddresses(const std::string& bundleId, const std::string& windowId)
{
    const auto port = usablePort(bundleId);
    auto session = port ? Session::open(*port) : std::nullopt;
    if (!session) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& page : pages(*session)) {
        // A page whose window cannot be found never equals windowId, so it is left out. A window
        // with no pages gives an empty list, while a failed session gives nothing.
        if (windowOf(*session, page.targetId) == windowId) out.push_back(page.url);
    }
    return out;
}

bool LiveBrowserWindows::close(const std::string& bundleId, const std::string& windowId)
{
    const auto port = usablePort(bundleId);
    auto session = port ? Session::open(*port) : std::nullopt;
    if (!session) return false;
    bool any = false;
    for (const auto& page : pages(*session)) {
        if (windowOf(*session, page.targetId) != windowId) continue;
        const auto reply = session->call("Target.closeTarget", {{"targetId", page.targetId}});
        // A reply without "success" counts as closed; the result is true when at least one page of
        // the window closed.
        any = (reply && reply->value("success", true)) || any;
    }
    return any;
}
