/*
 * Connects at construction and records the connection's progress in three places: open_ when it
 * opens, closed_ when it closes, and frames_ for every text frame received. The wait methods run
 * spinUntil, which turns a nested Qt event loop so the transport's callbacks can fire, until a
 * predicate over those flags or frames holds or the timeout passes. Frames are never removed, so
 * waitFor, join and changes all see everything received since the client was built.
 */
#include "RealtimeTestClient.h"

#include <QEventLoop>
#include <QTimer>

RealtimeTestClient::RealtimeTestClient(const std::string& url)
{
    connection_ = transport_.connect(url, {}, WebSocketCallbacks{
        [this] { open_ = true; },
        [this](const std::string& text) { frames_.push_back(Json::parse(text, nullptr, false)); },
        [this](const std::string&) { closed_ = true; },
    });
}

void RealtimeTestClient::spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    // Checking first means a condition that already holds returns at once, without starting a loop
    // or waiting for a timer.
    if (done()) return;
    QEventLoop loop;
    QTimer poll;
    // Every 2 ms the poll re-checks the predicate, after the loop has had the chance to deliver
    // socket callbacks. The loop quits on whichever comes first: a true predicate or the
    // single-shot timeout.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
}

bool RealtimeTestClient::waitOpen()
{
    // Waiting on closed_ as well ends the wait early on a connection that closes or is refused.
    // The result is true only if the connection opened and has not closed since.
    spinUntil([this] { return open_ || closed_; }, std::chrono::seconds(5));
    return open_ && !closed_;
}

bool RealtimeTestClient::waitClosed(std::chrono::milliseconds timeout)
{
    spinUntil([this] { return closed_; }, timeout);
    return closed_;
}

void RealtimeTestClient::send(const Json& frame) { connection_->sendText(frame.dump()); }

std::optional<Json> RealtimeTestClient::waitFor(const std::function<bool(const Json&)>& match, std::chrono::milliseconds timeout)
{
    std::optional<Json> found;
    spinUntil(
        [&] {
            // Each poll scans all stored frames from the first one. A frame that arrived before
            // the call can therefore match, and the earliest matching frame wins.
            for (const auto& frame : frames_) {
                if (frame.is_object() && match(frame)) {
                    found = frame;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

std::optional<Json> RealtimeTestClient::join(const std::string& topic, const std::string& accessToken, const std::string& filterUserId)
{
    // Each join takes a fresh number (1, 2, ...) and sends it as both ref and join_ref. The reply
    // is recognised by its ref equal to that string.
    const std::string ref = std::to_string(++ref_);
    Json changes = Json::array();
    for (const char* table : {"commitments", "day_dumps", "remote_actions", "sessions"})
        changes.push_back(Json{{"event", "*"}, {"schema", "public"}, {"table", table}, {"filter", "user_id=eq." + filterUserId}});
    send(Json{{"topic", topic}, {"event", "phx_join"}, {"payload", Json{{"config", Json{{"postgres_changes", changes}}}, {"access_token", accessToken}}},
        {"ref", ref}, {"join_ref", ref}});
    return waitFor([&](const Json& frame) { return frame.value("event", "") == "phx_reply" && frame.value("ref", Json()) == ref; });
}

std::vector<Json> RealtimeTestClient::changes() const
{
    std::vector<Json> out;
    for (const auto& frame : frames_) {
        // Returns copies in arrival order and leaves frames_ untouched, so repeated calls also
        // return the earlier changes.
        if (frame.is_object() && frame.value("event", "") == "postgres_changes") out.push_back(frame);
    }
    return out;
}
