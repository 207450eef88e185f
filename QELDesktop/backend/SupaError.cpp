/*
 * Builds SupaError values and the texts, log lines and tests that callers apply to a BackendError,
 * which holds either a transport error or a SupaError.
 */
#include "backend/SupaError.h"

#include "backend/BackendRefusal.h"
#include "platform/Utf8Text.h"

namespace {

constexpr std::size_t kLoggedBodyCharacters = 200;

} // namespace

SupaError SupaError::http(int status, std::string body)
{
    SupaError error;
    error.kind = Kind::http;
    error.status = status;
    // A body that is not valid UTF-8 is dropped. The description then ends just after the status,
    // as in "Server error 502: ".
    error.body = Utf8Text::isValid(body) ? std::move(body) : std::string();
    return error;
}

std::string SupaError::errorDescription() const
{
    if (kind == Kind::badResponse) return "Unexpected response from server.";
    return "Server error " + std::to_string(status) + ": " + body;
}

std::string errorDescription(const BackendError& error)
{
    if (const auto* transport = std::get_if<TransportError>(&error)) return transport->message;
    return std::get<SupaError>(error).errorDescription();
}

std::string logDescription(const BackendError& error)
{
    const SupaError* supa = supaError(error);
    if (!supa || supa->kind != SupaError::Kind::http) return errorDescription(error);
    std::string body = Utf8Text::prefix(supa->body, kLoggedBodyCharacters);
    // Both sizes are in bytes, so the ellipsis is added exactly when prefix() cut something off.
    if (body.size() < supa->body.size()) body += "…";
    return "Server error " + std::to_string(supa->status) + ": " + body;
}

const SupaError* supaError(const BackendError& error) { return std::get_if<SupaError>(&error); }

bool refusedWithClientError(const BackendError& error)
{
    const SupaError* supa = supaError(error);
    return supa && supa->kind == SupaError::Kind::http && supa->status >= 400 && supa->status <= 499;
}

bool answeredNo(const BackendError& error)
{
    const SupaError* supa = supaError(error);
    if (!supa) return false; // no connection, a time-out
    // A batch that cannot even be written is as good as refused.
    if (supa->kind == SupaError::Kind::badResponse) return true;
    // An HTTP status below 500 that fell outside the accepted set counts as a no: a 404 or an
    // unexpected 204 gives true, while a 503 gives false, like a transport failure.
    return supa->status < 500;
}
