/*
 * Builds the answers the handlers return: json() sets the JSON content type and hands off to
 * bytes(), empty() carries only a status, and eventStream() fills frames instead of the body and
 * marks the answer streamed.
 */
#include "http/ApiResponse.h"

ApiResponse ApiResponse::json(int status, const Json& body)
{
    // An indent of -1 dumps on one line, and the replace handler swaps invalid UTF-8 for a
    // replacement character instead of throwing.
    return bytes(status, "application/json; charset=utf-8", body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

ApiResponse ApiResponse::empty(int status)
{
    ApiResponse response;
    response.status = status;
    return response;
}

ApiResponse ApiResponse::bytes(int status, std::string contentType, std::string body)
{
    ApiResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", std::move(contentType));
    response.body = std::move(body);
    return response;
}

ApiResponse ApiResponse::eventStream(const std::vector<Json>& frames)
{
    ApiResponse response;
    response.status = 200;
    response.streamed = true;
    response.headers.emplace_back("Content-Type", "text/event-stream");
    response.headers.emplace_back("Cache-Control", "no-cache");
    for (const auto& frame : frames) response.frames.push_back("data: " + frame.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n\n");
    return response;
}
