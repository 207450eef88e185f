/*
 * Gives tests a blocking HTTP client for the dev server. Every request goes through send, which
 * encodes the path, sets the key and bearer headers, and waits on a Qt event loop for the answer.
 * signIn runs the one-time-code login and keeps the session tokens. brain wraps brain actions with
 * today's day key and a zero offset, and seed posts rows through the admin route. Problems are
 * recorded as gtest failures rather than thrown, so callers get an empty response or null JSON and
 * the test carries on.
 */
#include "DevServerClient.h"

#include "DevServerHarness.h"
#include "WireTime.h"
#include "rest/TableCatalog.h"

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>

HttpResponse DevServerClient::send(const std::string& method, const std::string& pathAndQuery, const std::string& body, const std::string& bearer,
    const HttpHeaders& extra)
{
    HttpRequest request;
    request.method = method;
    // The transport takes a URL already encoded: escape what a URL may not hold raw.
    std::string url = server_.url();
    // Percent-encodes control characters, space, bytes 127 and up, and the listed punctuation. For
    // example, a space (0x20) becomes "%20", written as the high and low nibbles. "?", "&" and "="
    // pass through unchanged, so query strings keep their meaning.
    for (const char c : pathAndQuery) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 127 || std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) {
            url += '%';
            url += kHex[u >> 4];
            url += kHex[u & 0x0F];
        } else {
            url += c;
        }
    }
    request.url = url;
    request.headers = {{"apikey", server_.publishableKey()}, {"Content-Type", "application/json"}, {"Authorization", "Bearer " + bearer}};
    // Extra headers replace a default of the same name, compared without regard to case, and are
    // appended otherwise.
    for (const auto& header : extra) {
        auto same = std::find_if(request.headers.begin(), request.headers.end(), [&](const auto& h) { return equalsIgnoringCase(h.first, header.first); });
        if (same != request.headers.end()) same->second = header.second;
        else request.headers.push_back(header);
    }
    request.body = body;
    request.timeout = Seconds(20);

    std::optional<HttpResult> result;
    QEventLoop loop;
    http_.send(request, [&](HttpResult r) {
        result = std::move(r);
        loop.quit();
    });
    // This 30-second timer is a backstop in case the callback never runs; the request itself times
    // out after 20 seconds.
    QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
    // If the callback has already set result, exec is skipped; otherwise the loop runs until the
    // callback or the timer quits it.
    if (!result) loop.exec();
    // On a timeout or a transport failure, a failure is recorded and an empty HttpResponse is
    // returned.
    if (!result || !result->ok()) {
        ADD_FAILURE() << method << " " << pathAndQuery << " got no HTTP answer";
        return HttpResponse{};
    }
    return result->value();
}

DevServerClient::User DevServerClient::signIn(const std::string& email)
{
    const std::string key = server_.publishableKey();
    // There is no session yet, so the publishable key itself goes out as the bearer.
    const auto asked = send("POST", "/auth/v1/otp", Json{{"email", email}, {"create_user", true}}.dump(), key);
    EXPECT_EQ(asked.status, 200) << asked.body;
    // Reads back the code the harness keeps for that email address.
    const auto code = server_.latestCode(email);
    EXPECT_TRUE(code.has_value()) << "no code written for " << email;
    const auto verified = send("POST", "/auth/v1/verify", Json{{"type", "email"}, {"email", email}, {"token", code.value_or("")}}.dump(), key);
    EXPECT_EQ(verified.status, 200) << verified.body;
    const Json reply = json(verified);
    User user;
    // A reply that is not an object yields a User with every field empty.
    if (!reply.is_object()) return user;
    user.id = reply["user"].value("id", "");
    user.email = reply["user"].value("email", "");
    user.accessToken = reply.value("access_token", "");
    user.refreshToken = reply.value("refresh_token", "");
    return user;
}

HttpResponse DevServerClient::get(const User& user, const std::string& pathAndQuery) { return send("GET", pathAndQuery, "", user.accessToken); }

HttpResponse DevServerClient::post(const User& user, const std::string& pathAndQuery, const Json& body, const std::string& prefer)
{
    return send("POST", pathAndQuery, body.dump(), user.accessToken, {{"Prefer", prefer}});
}

HttpResponse DevServerClient::patch(const User& user, const std::string& pathAndQuery, const Json& body, const std::string& prefer)
{
    return send("PATCH", pathAndQuery, body.dump(), user.accessToken, {{"Prefer", prefer}});
}

HttpResponse DevServerClient::remove(const User& user, const std::string& pathAndQuery, const std::string& prefer)
{
    return send("DELETE", pathAndQuery, "", user.accessToken, {{"Prefer", prefer}});
}

// Today's day key at offset 0, which matches the tzOffsetMinutes of 0 that brain sends.
std::string DevServerClient::today() { return WireTime::dayKey(WireTime::ms(std::chrono::system_clock::now()), 0); }

HttpResponse DevServerClient::brain(const User& user, const std::string& action, const Json& extra, bool streamed)
{
    Json body{{"action", action}, {"dayKey", today()}, {"tzOffsetMinutes", 0}};
    if (streamed) body["stream"] = true;
    // The extra keys are copied last, so a test can override action, dayKey or the offset.
    for (const auto& [key, value] : extra.items()) body[key] = value;
    HttpHeaders headers;
    if (streamed) headers.emplace_back("Accept", "text/event-stream");
    return send("POST", "/functions/v1/brain", body.dump(), user.accessToken, headers);
}

HttpResponse DevServerClient::function(const User& user, const std::string& name, const Json& body, const HttpHeaders& extra)
{
    return send("POST", "/functions/v1/" + name, body.dump(), user.accessToken, extra);
}

Json DevServerClient::seed(const User& user, const std::string& table, const Json& rows)
{
    // The admin route is called with an empty bearer and the admin key header instead, and must
    // answer 201.
    const auto response = send("POST", "/admin/v1/rows/" + table, Json{{"user_id", user.id}, {"rows", rows}}.dump(), "", {{"x-admin-key", server_.adminKey()}});
    EXPECT_EQ(response.status, 201) << response.body;
    return json(response);
}

Json DevServerClient::seedCommitment(const User& user, Json data)
{
    const Json defaults{{"title", "Draft the report"}, {"outcomeStatement", "Draft the quarterly report"}, {"definitionOfDone", "Sent to Ana"},
        {"minimumProgress", "An outline"}, {"status", "scheduled"}, {"priority", "primary"}, {"plannedDate", today()}, {"createdAt", 1700000000000}};
    // Only keys the caller left out are filled from the defaults.
    for (const auto& [key, value] : defaults.items()) {
        if (!data.contains(key)) data[key] = value;
    }
    const Json rows = seed(user, "commitments", Json::array({Json{{"data", data}}}));
    // Returns the first stored row, or null JSON if the seed answered with no rows.
    return rows.is_array() && !rows.empty() ? rows[0] : Json();
}

Json DevServerClient::allRows(const User& user)
{
    Json all = Json::object();
    // One GET per catalog table, keyed by table name.
    for (const auto& table : TableCatalog::all()) all[table.name] = json(get(user, "/rest/v1/" + table.name + "?select=*"));
    return all;
}

Json DevServerClient::json(const HttpResponse& response)
{
    // Parses without throwing. A body that is not JSON records a failure and gives null.
    Json parsed = Json::parse(response.body, nullptr, false);
    if (parsed.is_discarded()) {
        ADD_FAILURE() << "not JSON (status " << response.status << "): " << response.body;
        return nullptr;
    }
    return parsed;
}
