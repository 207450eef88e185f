/*
 * Turns a reply to a refused start into a StartRefusal. Only a 409 whose body parses as a JSON
 * object, with error "session_live" and a string sessionId that is not blank once trimmed, yields
 * one; every other reply yields nothing.
 */
#include "session/StartRefusal.h"

#include "platform/StrictJson.h"
#include "platform/Utf8Text.h"

std::optional<StartRefusal> StartRefusal::from(int status, std::string_view body)
{
    if (status != 409) return std::nullopt;
    const auto reply = StrictJson::parse(body);
    if (!reply || !reply->is_object()) return std::nullopt;
    const auto error = reply->find("error");
    if (error == reply->end() || !error->is_string() || error->get<std::string>() != "session_live") return std::nullopt;
    const auto id = reply->find("sessionId");
    if (id == reply->end() || !id->is_string()) return std::nullopt;
    std::string trimmed = Utf8Text::trimmed(id->get<std::string>());
    if (trimmed.empty()) return std::nullopt;
    return StartRefusal{Kind::sessionAlreadyLive, std::move(trimmed)};
}
