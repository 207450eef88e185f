#include "platform/LiveHttpTransport.h"

#include "platform/BoundedHttpReply.h"

#include <QEventLoop>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <memory>

namespace {

std::optional<QNetworkRequest> makeRequest(const HttpRequest& request)
{
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(request.url), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    QNetworkRequest out(url);
    for (const auto& [name, value] : request.headers) {
        out.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    out.setTransferTimeout(static_cast<int>(std::ceil(request.timeout.count() * 1000.0)));
    return out;
}

HttpHeaders headersOf(const QNetworkReply& reply)
{
    HttpHeaders headers;
    for (const auto& [name, value] : reply.rawHeaderPairs()) headers.emplace_back(name.toStdString(), value.toStdString());
    return headers;
}

TransportError errorOf(const QNetworkReply& reply)
{
    TransportError error;
    error.message = reply.errorString().toStdString();
    switch (reply.error()) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // what a transfer time-out reports
        error.kind = TransportError::Kind::timeout;
        break;
    case QNetworkReply::ProtocolUnknownError:
        error.kind = TransportError::Kind::badUrl;
        break;
    default:
        error.kind = TransportError::Kind::network;
    }
    return error;
}

HttpResult resultOf(QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() == 0) return fail(errorOf(reply));
    HttpResponse response;
    response.status = status.toInt();
    response.headers = headersOf(reply);
    response.body = reply.readAll().toStdString();
    return response;
}

QNetworkReply* dispatch(QNetworkAccessManager& manager, const QNetworkRequest& request, const HttpRequest& source)
{
    return manager.sendCustomRequest(request, QByteArray::fromStdString(source.method), QByteArray::fromStdString(source.body));
}

class LiveStreamTask final : public HttpStreamTask {
public:
    explicit LiveStreamTask(QNetworkReply* reply) : reply_(reply) {}
    ~LiveStreamTask() override
    {
        if (!reply_) return;
        QObject::disconnect(reply_, nullptr, nullptr, nullptr);
        reply_->abort();
        reply_->deleteLater();
    }

private:
    QPointer<QNetworkReply> reply_;
};

} // namespace

LiveHttpTransport::LiveHttpTransport() { QNetworkProxyFactory::setUseSystemConfiguration(true); }

void LiveHttpTransport::send(HttpRequest request, std::function<void(HttpResult)> completion)
{
    auto qtRequest = makeRequest(request);
    if (!qtRequest) {
        // Still asynchronous: never complete inside send().
        QTimer::singleShot(0, &manager_, [completion = std::move(completion)] {
            completion(fail(TransportError{TransportError::Kind::badUrl, "invalid URL"}));
        });
        return;
    }
    if (request.maxBodyBytes) {
        // QNetworkAccessManager's network thread reads a whole answer into a
        // buffer of its own however large, so a bounded answer is read off a
        // socket of its own instead.
        BoundedHttpReply::start(manager_, std::move(request), std::move(completion));
        return;
    }
    QNetworkReply* reply = dispatch(manager_, *qtRequest, request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
        reply->deleteLater();
        completion(resultOf(*reply));
    });
}

std::optional<HttpResult> LiveHttpTransport::sendAndWait(HttpRequest request, Seconds limit)
{
    // The main thread's manager needs the main loop, which is blocked here;
    // a worker thread with its own manager and loop carries the request and
    // gives it up at the limit itself, so joining it is bounded too.
    std::optional<HttpResult> result;
    std::unique_ptr<QThread> worker(QThread::create([&result, &request, limit] {
        auto qtRequest = makeRequest(request);
        if (!qtRequest) {
            result = fail(TransportError{TransportError::Kind::badUrl, "invalid URL"});
            return;
        }
        QNetworkAccessManager manager;
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        std::unique_ptr<QNetworkReply> reply(dispatch(manager, *qtRequest, request));
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        deadline.start(std::chrono::milliseconds(static_cast<long long>(std::ceil(limit.count() * 1000.0))));
        if (!reply->isFinished()) loop.exec();
        if (reply->isFinished()) {
            result = resultOf(*reply);
        } else {
            QObject::disconnect(reply.get(), nullptr, nullptr, nullptr);
            reply->abort();
        }
    }));
    worker->start();
    worker->wait();
    return result;
}

std::unique_ptr<HttpStreamTask> LiveHttpTransport::start(HttpRequest request, HttpStreamCallbacks callbacks)
{
    auto qtRequest = makeRequest(request);
    auto shared = std::make_shared<HttpStreamCallbacks>(std::move(callbacks));
    if (!qtRequest) {
        QTimer::singleShot(0, &manager_, [shared] {
            if (shared->onComplete) shared->onComplete(fail(TransportError{TransportError::Kind::badUrl, "invalid URL"}));
        });
        return std::make_unique<LiveStreamTask>(nullptr);
    }
    QNetworkReply* reply = dispatch(manager_, *qtRequest, request);
    auto announced = std::make_shared<bool>(false);
    auto announce = [reply, shared, announced] {
        if (*announced) return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return;
        *announced = true;
        if (shared->onResponse) shared->onResponse(status.toInt(), headersOf(*reply));
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, announce);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, shared, announce] {
        announce();
        const QByteArray chunk = reply->readAll();
        if (!chunk.isEmpty() && shared->onData) shared->onData(chunk.toStdString());
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, shared, announce, announced] {
        announce();
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && shared->onData) shared->onData(rest.toStdString());
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        if (!shared->onComplete) return;
        if (!*announced && reply->error() != QNetworkReply::NoError) {
            shared->onComplete(fail(errorOf(*reply)));
        } else if (reply->error() != QNetworkReply::NoError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0) {
            shared->onComplete(fail(errorOf(*reply)));
        } else {
            shared->onComplete(Done{});
        }
    });
    return std::make_unique<LiveStreamTask>(reply);
}
