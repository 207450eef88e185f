/*
 * Runs a local remote-debugging endpoint for tests on a port the system picks. A plain TCP server
 * peeks at each connection's request line. It answers the version request with JSON that names a
 * web-socket URL on the same port, and hands every other connection to a web-socket server. Each
 * text frame is parsed as a JSON command and answered with a result or error object, built from an
 * in-memory list of page targets and per-window states. Tests seed windows and tabs and read them
 * back through helpers guarded by the mutex.
 */
#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

// A browser's remote-debugging endpoint on 127.0.0.1 for the main thread's
// event loop: /json/version over plain HTTP, then the browser session over
// a web socket, with pages in windows. Addresses in `refused` fail to open.
// The state is locked, so a test may look at it from another thread.
class FakeDevToolsEndpoint {
public:
    // A page target: an id of the form T<n>, its address, and the number of the window it belongs
    // to.
    struct Target {
        std::string id;
        std::string url;
        int window = 0;
    };

    std::set<std::string> refused;

    // Listening on port 0 lets the system choose a free port, which port() reads back.
    FakeDevToolsEndpoint() : sockets_(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (auto* socket = server_.nextPendingConnection()) {
                // Each socket's readyRead goes to route(), which may run several times before the
                // request line has arrived.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { route(socket); });
            }
        });
        QObject::connect(&sockets_, &QWebSocketServer::newConnection, [this] {
            while (auto* socket = sockets_.nextPendingConnection()) {
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this, socket](const QString& text) {
                    socket->sendTextMessage(QString::fromStdString(answer(nlohmann::json::parse(text.toStdString())).dump()));
                });
                // Web sockets delete themselves when the peer disconnects.
                QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    std::uint16_t port() const { return server_.serverPort(); }

    int addWindow(const std::vector<std::string>& urls)
    {
        const std::lock_guard guard(lock_);
        // Window numbers start at 1 and rise with each new window, whether it is made here or by a
        // createTarget command.
        const int window = ++windows_;
        states_[window] = "normal";
        // Target ids come from one counter shared by all windows, so after two earlier targets the
        // next one is T3.
        for (const auto& url : urls) targets_.push_back({"T" + std::to_string(++ids_), url, window});
        return window;
    }
    void addTab(int window, const std::string& url)
    {
        const std::lock_guard guard(lock_);
        targets_.push_back({"T" + std::to_string(++ids_), url, window});
    }
    std::vector<std::string> urls(int window)
    {
        const std::lock_guard guard(lock_);
        std::vector<std::string> out;
        for (const auto& t : targets_) {
            if (t.window == window) out.push_back(t.url);
        }
        return out;
    }
    std::string state(int window)
    {
        const std::lock_guard guard(lock_);
        // operator[] gives an empty string for a window with no recorded state, and adds that
        // entry to the map.
        return states_[window];
    }

private:
    void route(QTcpSocket* socket)
    {
        // Peeks, so the bytes stay in the socket for the web-socket handshake when this is not the
        // version request.
        const auto head = socket->peek(64).toStdString();
        // Waits for either a line end or at least 64 bytes; a shorter partial line leaves the
        // handler connected for the next read.
        if (head.find("\r\n") == std::string::npos && socket->bytesAvailable() < 64) return; // wait for the request line
        // Removes the readyRead handler, so each connection is routed only once.
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        if (head.starts_with("GET /json/version ")) {
            const nlohmann::json body{{"Browser", "Chrome/120.0.0.0"},
                {"webSocketDebuggerUrl", "ws://127.0.0.1:" + std::to_string(port()) + "/devtools/browser/fake"}};
            const auto text = body.dump();
            socket->write(("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(text.size())
                + "\r\nConnection: close\r\n\r\n" + text).c_str());
            socket->disconnectFromHost();
            // The socket deletes itself once the close completes.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            return;
        }
        sockets_.handleConnection(socket);
    }

    nlohmann::json answer(const nlohmann::json& command)
    {
        const std::lock_guard guard(lock_);
        // Each reply echoes the command's id so the client can match it; every failure uses the
        // same error object.
        const auto id = command["id"];
        const std::string method = command["method"];
        const auto& params = command["params"];
        const auto fail = [&] { return nlohmann::json{{"id", id}, {"error", {{"code", -32000}, {"message", "refused"}}}}; };
        const auto ok = [&](nlohmann::json result) { return nlohmann::json{{"id", id}, {"result", std::move(result)}}; };
        const auto find = [&](const std::string& targetId) {
            return std::find_if(targets_.begin(), targets_.end(), [&](const Target& t) { return t.id == targetId; });
        };
        if (method == "Target.createTarget") {
            const std::string url = params["url"];
            if (refused.contains(url)) return fail();
            // Without newWindow, a target joins the newest window: with two windows, it goes into
            // window 2. If no window exists yet, one is made anyway.
            int window = windows_;
            if (params.value("newWindow", false) || window == 0) {
                window = ++windows_;
                states_[window] = "normal";
            }
            targets_.push_back({"T" + std::to_string(++ids_), url, window});
            return ok({{"targetId", targets_.back().id}});
        }
        if (method == "Target.getTargets") {
            nlohmann::json infos = nlohmann::json::array();
            // Every target is reported as a page with the same fixed title.
            for (const auto& t : targets_) infos.push_back({{"targetId", t.id}, {"type", "page"}, {"url", t.url}, {"title", "secret"}});
            return ok({{"targetInfos", infos}});
        }
        if (method == "Browser.getWindowForTarget") {
            const auto t = find(params["targetId"]);
            if (t == targets_.end()) return fail();
            return ok({{"windowId", t->window}, {"bounds", {{"windowState", states_[t->window]}}}});
        }
        // The remaining commands name a window by windowId (0 when absent); a window counts as
        // existing only while it still holds at least one target.
        const int window = params.value("windowId", 0);
        const bool exists = std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) { return t.window == window; });
        if (method == "Browser.getWindowBounds") {
            if (!exists) return fail();
            return ok({{"bounds", {{"windowState", states_[window]}}}});
        }
        if (method == "Browser.setWindowBounds") {
            if (!exists) return fail();
            // Only the window state from the bounds is stored; any other bounds fields are
            // ignored.
            states_[window] = params["bounds"]["windowState"];
            return ok(nlohmann::json::object());
        }
        if (method == "Target.closeTarget") {
            const auto t = find(params["targetId"]);
            if (t == targets_.end()) return fail();
            targets_.erase(t);
            return ok({{"success", true}});
        }
        // Any method not handled above gets the error reply.
        return fail();
    }

    QTcpServer server_;
    QWebSocketServer sockets_;
    std::mutex lock_;
    std::vector<Target> targets_;
    std::map<int, std::string> states_;
    int windows_ = 0;
    int ids_ = 0;
};
