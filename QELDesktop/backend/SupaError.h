#pragma once

#include "platform/HttpTransport.h"

#include <string>
#include <variant>

// The backend client's own error: a status outside the operation's
// accepted set (with the server's body), or a reply the client could not
// use.
struct SupaError {
    enum class Kind { http, badResponse };

    Kind kind = Kind::badResponse;
    int status = 0;
    std::string body; // the reply body as UTF-8 text, empty when it was not

    static SupaError http(int status, std::string body);
    static SupaError badResponse() { return SupaError{}; }

    // "Server error <status>: <body>" or "Unexpected response from server."
    std::string errorDescription() const;

    bool operator==(const SupaError&) const = default;
};

// What a failed backend call reports: the transport's own error when no
// HTTP answer came (unchanged, not wrapped), or a SupaError.
using BackendError = std::variant<TransportError, SupaError>;

// The description a failure carries: the transport's message, or the
// SupaError's text.
std::string errorDescription(const BackendError& error);

// The same for a log line: a server body is cut to its first 200
// characters, since bodies may echo what the request carried.
std::string logDescription(const BackendError& error);

// The SupaError inside, when it is one.
const SupaError* supaError(const BackendError& error);
