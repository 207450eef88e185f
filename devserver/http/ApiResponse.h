#pragma once

#include "Json.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// One HTTP answer. A streamed answer carries its server-sent frames instead
// of a body; each frame goes out as its own piece of the response.
struct ApiResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::vector<std::string> frames;
    bool streamed = false;
    // An answer made later, off the server's thread: the server hands this
    // the function to call with it (from any thread), and meanwhile serves
    // other requests. The rest of this answer is not sent.
    std::function<void(std::function<void(ApiResponse)> answer)> deferred;

    static ApiResponse json(int status, const Json& body);
    static ApiResponse empty(int status);
    static ApiResponse bytes(int status, std::string contentType, std::string body);
    // Frames "data: <one-line JSON>" each ended by a blank line.
    static ApiResponse eventStream(const std::vector<Json>& frames);
};
