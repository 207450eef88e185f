#pragma once

#include "Json.h"

#include <stdexcept>
#include <string>

// A refusal of the request in hand: thrown anywhere while a request is
// answered and turned into its response in one place. The body is written in
// the style of the surface that refuses (tables, sign-in, functions,
// storage), since the client reads some of these bodies.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, Json body) : std::runtime_error("api error"), status_(status), body_(std::move(body)) {}

    int status() const { return status_; }
    const Json& body() const { return body_; }

    // Tables: {"code", "message", "details", "hint"}.
    static ApiError rest(int status, const std::string& code, const std::string& message)
    {
        return ApiError(status, Json{{"code", code}, {"message", message}, {"details", nullptr}, {"hint", nullptr}});
    }
    // Sign-in: {"code": status, "error_code", "msg"}.
    static ApiError auth(int status, const std::string& errorCode, const std::string& message)
    {
        return ApiError(status, Json{{"code", status}, {"error_code", errorCode}, {"msg", message}});
    }
    // Functions: {"error", "message"} plus any fields the caller adds.
    static ApiError function(int status, const std::string& error, const std::string& message, Json extra = Json::object())
    {
        Json body{{"error", error}, {"message", message}};
        for (auto& [key, value] : extra.items()) body[key] = value;
        return ApiError(status, std::move(body));
    }
    // A missing or badly typed key of a function's body.
    static ApiError badField(const std::string& field)
    {
        return function(400, "bad_request", "The request is missing a valid \"" + field + "\".", Json{{"field", field}});
    }
    // Storage: {"statusCode", "error", "message"}.
    static ApiError storage(int status, const std::string& error, const std::string& message)
    {
        return ApiError(status, Json{{"statusCode", std::to_string(status)}, {"error", error}, {"message", message}});
    }

private:
    int status_;
    Json body_;
};
