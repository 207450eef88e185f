#pragma once

#include "platform/HttpTransport.h"

#include <QNetworkAccessManager>

// HTTP on one QNetworkAccessManager of the main thread, with the system's
// proxy settings. Replies in flight when this object goes are abandoned and
// their completions never run.
class LiveHttpTransport final : public HttpTransport, public HttpStream {
public:
    LiveHttpTransport();

    void send(HttpRequest request, std::function<void(HttpResult)> completion) override;
    std::optional<HttpResult> sendAndWait(HttpRequest request, Seconds limit) override;
    [[nodiscard]] std::unique_ptr<HttpStreamTask> start(HttpRequest request, HttpStreamCallbacks callbacks) override;

private:
    QNetworkAccessManager manager_;
};
