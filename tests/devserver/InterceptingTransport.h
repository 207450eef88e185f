#pragma once

#include "platform/LiveHttpTransport.h"

#include <functional>

// Sends through the live transport, first letting a test act when a
// request it cares about is about to go out.
class InterceptingTransport final : public HttpTransport {
public:
    std::function<void(const HttpRequest&)> beforeSend;

    void send(HttpRequest request, std::function<void(HttpResult)> completion) override
    {
        if (beforeSend) beforeSend(request);
        live_.send(std::move(request), std::move(completion));
    }
    std::optional<HttpResult> sendAndWait(HttpRequest request, Seconds limit) override { return live_.sendAndWait(std::move(request), limit); }

private:
    LiveHttpTransport live_;
};
