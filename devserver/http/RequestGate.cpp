#include "http/RequestGate.h"

#include "Json.h"
#include "platform/PercentEncoding.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <optional>
#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

// After a refusal the client may still be sending: what arrives is thrown
// away for this long, so it can read the answer before the socket closes.
constexpr auto kDrainTime = 2s;

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

RequestGate::Verdict refusal(int status, std::string message)
{
    RequestGate::Verdict verdict;
    verdict.status = status;
    verdict.message = std::move(message);
    return verdict;
}

const char* reasonOf(int status)
{
    switch (status) {
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Bad Request";
    }
}

// One socket's watch: the head being received, or how much of a body is
// still to pass. A child of the socket, so it goes with it. One deadline at
// a time: for the head once it has begun, else for the next byte.
class Watch final : public QObject {
public:
    Watch(QTcpSocket* socket, const RequestGate::Limits& limits) : QObject(socket), socket_(socket), limits_(limits)
    {
        deadline_.setSingleShot(true);
        // The timer is a member: it cannot fire once the watch is gone.
        connect(&deadline_, &QTimer::timeout, this, [this] { socket_->abort(); });
        deadline_.start(limits_.headDeadline);
        connect(socket_, &QTcpSocket::readyRead, this, &Watch::look);
    }

    // Answers `verdict` and closes the connection once the client has had
    // time to read it; nothing reaches the server's reader.
    void refuse(const RequestGate::Verdict& verdict)
    {
        QObject::disconnect(socket_, &QTcpSocket::readyRead, nullptr, nullptr);
        if (socket_->isTransactionStarted()) socket_->commitTransaction();
        socket_->skip(socket_->bytesAvailable());
        const std::string body = Json{{"message", verdict.message}}.dump();
        std::string response = "HTTP/1.1 " + std::to_string(verdict.status) + " " + reasonOf(verdict.status)
            + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
        if (verdict.status == 503) response += "Retry-After: 1\r\n";
        response += "\r\n" + body;
        socket_->write(response.data(), qint64(response.size()));
        socket_->flush();
        ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
        connect(socket_, &QTcpSocket::readyRead, this, [this] { socket_->skip(socket_->bytesAvailable()); });
        deadline_.start(kDrainTime);
    }

private:
    void look()
    {
        // Unread bytes are the ones that arrived since the server's reader
        // last ran: it reads everything it is given.
        const QByteArray fresh = socket_->peek(socket_->bytesAvailable());
        std::string_view rest(fresh.constData(), static_cast<size_t>(fresh.size()));
        while (!rest.empty()) {
            if (bodyLeft_ > 0) {
                const auto passing = static_cast<size_t>(std::min<std::uint64_t>(bodyLeft_, rest.size()));
                bodyLeft_ -= passing;
                rest.remove_prefix(passing);
                deadline_.start(limits_.idleTimeout); // a body may come slowly, but it must keep coming
                continue;
            }
            if (head_.empty()) deadline_.start(limits_.headDeadline);
            const size_t before = head_.size();
            const size_t taking = std::min(rest.size(), limits_.maxHeadBytes + 1 - std::min(before, limits_.maxHeadBytes));
            head_.append(rest.substr(0, taking));
            const auto verdict = RequestGate::judge(head_, limits_);
            if (verdict.status != 0) return refuse(verdict);
            if (verdict.headBytes == 0) {
                rest.remove_prefix(taking);
                continue;
            }
            rest.remove_prefix(verdict.headBytes - before);
            head_.clear();
            // The body's bytes, then the next request's head, must begin
            // within the idle timeout; a connection left open with nothing
            // more to say is closed then.
            deadline_.start(limits_.idleTimeout);
            bodyLeft_ = verdict.bodyBytes;
            if (verdict.upgrade) {
                // What follows belongs to the web socket, which has limits of its own.
                deleteLater();
                disconnect(socket_, nullptr, this, nullptr);
                return;
            }
        }
    }

    QTcpSocket* socket_;
    const RequestGate::Limits limits_;
    std::string head_;
    std::uint64_t bodyLeft_ = 0;
    QTimer deadline_;
};

} // namespace

RequestGate::RequestGate(Limits limits, QObject* parent) : QTcpServer(parent), limits_(std::move(limits)) {}

void RequestGate::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (open_ >= limits_.maxConnections) {
        if (refusing_ >= kMaxRefusing) {
            delete socket; // closes it unanswered
            return;
        }
        // Answered, not left hanging: the client learns to come back.
        ++refusing_;
        connect(socket, &QObject::destroyed, this, [this] { --refusing_; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        RequestGate::Verdict busy;
        busy.status = 503;
        busy.message = "The server has as many connections open as it keeps; try again in a moment.";
        (new Watch(socket, limits_))->refuse(busy);
        return;
    }
    // Counted until the socket is gone, also while a web socket uses it.
    ++open_;
    connect(socket, &QObject::destroyed, this, [this] { --open_; });
    new Watch(socket, limits_); // connects to readyRead before the server's reader does
    addPendingConnection(socket);
}

bool RequestGate::isWebSocketUpgrade(std::string_view connection, std::string_view upgrade)
{
    if (lower(trimmed(upgrade)) != "websocket") return false;
    // "Connection" is a list of tokens ("keep-alive, Upgrade").
    while (!connection.empty()) {
        const size_t comma = connection.find(',');
        if (lower(trimmed(connection.substr(0, comma))) == "upgrade") return true;
        connection.remove_prefix(comma == std::string_view::npos ? connection.size() : comma + 1);
    }
    return false;
}

RequestGate::Verdict RequestGate::judge(std::string_view received, const Limits& limits)
{
    const size_t lineEnd = received.find('\n');
    if (lineEnd == std::string_view::npos) {
        if (received.size() > limits.maxTargetBytes + 32) return refusal(414, "The request target is too long.");
        return {};
    }
    const std::string_view requestLine = trimmed(received.substr(0, lineEnd));
    const size_t firstBlank = requestLine.find(' ');
    const size_t lastBlank = requestLine.rfind(' ');
    if (firstBlank == std::string_view::npos || lastBlank <= firstBlank) return refusal(400, "The request line is malformed.");
    const std::string_view target = requestLine.substr(firstBlank + 1, lastBlank - firstBlank - 1);
    if (target.size() > limits.maxTargetBytes)
        return refusal(414, "The request target is longer than " + std::to_string(limits.maxTargetBytes) + " bytes.");

    // The head ends at the first empty line ("\r\n" or a bare "\n").
    size_t headEnd = std::string_view::npos;
    for (size_t at = received.find('\n'); at != std::string_view::npos; at = received.find('\n', at + 1)) {
        if (at + 1 < received.size() && received[at + 1] == '\n') {
            headEnd = at + 2;
            break;
        }
        if (at + 2 < received.size() && received[at + 1] == '\r' && received[at + 2] == '\n') {
            headEnd = at + 3;
            break;
        }
    }
    const std::string tooLong = "The request head is longer than " + std::to_string(limits.maxHeadBytes) + " bytes.";
    if (headEnd == std::string_view::npos) return received.size() > limits.maxHeadBytes ? refusal(431, tooLong) : Verdict{};
    if (headEnd > limits.maxHeadBytes) return refusal(431, tooLong);

    Verdict verdict;
    verdict.headBytes = headEnd;
    std::optional<std::uint64_t> length;
    std::string connection, upgrade;
    std::string_view fields = received.substr(lineEnd + 1, headEnd - lineEnd - 1);
    while (!fields.empty()) {
        const size_t end = fields.find('\n');
        const std::string_view line = fields.substr(0, end);
        fields.remove_prefix(end == std::string_view::npos ? fields.size() : end + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = lower(trimmed(line.substr(0, colon)));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (name == "transfer-encoding") return refusal(411, "A request body needs a Content-Length.");
        if (name == "upgrade") upgrade = value;
        if (name == "connection") connection += std::string(connection.empty() ? "" : ",") + std::string(value);
        if (name != "content-length") continue;
        if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return refusal(400, "The Content-Length is not a number.");
        const std::uint64_t declared = std::stoull(std::string(value));
        if (length && *length != declared) return refusal(400, "The request has two different Content-Lengths.");
        length = declared;
    }
    verdict.upgrade = isWebSocketUpgrade(connection, upgrade);
    verdict.bodyBytes = length.value_or(0);
    const std::string rawPath(target.substr(0, target.find('?')));
    const std::string path = PercentEncoding::decode(rawPath).value_or(rawPath);
    const std::size_t limit = limits.maxBodyBytes ? limits.maxBodyBytes(path) : 0;
    if (verdict.bodyBytes > limit) return refusal(413, "The request body is larger than " + std::to_string(limit) + " bytes.");
    return verdict;
}
