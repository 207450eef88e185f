#pragma once

#include "Json.h"
#include "platform/HttpTransport.h"
#include "platform/LiveHttpTransport.h"

#include <string>

class DevServerHarness;

// A small blocking client of the local backend for tests, on the program's
// own HTTP transport: every call waits (spinning the test's event loop)
// until its reply is in. Requests carry the framing the program sends:
// apikey, Content-Type and Authorization, in that order.
class DevServerClient {
public:
    struct User {
        std::string id;
        std::string email;
        std::string accessToken;
        std::string refreshToken;
    };

    explicit DevServerClient(const DevServerHarness& server) : server_(server) {}

    // Any request; `bearer` empty sends "Bearer " with nothing after it.
    HttpResponse send(const std::string& method, const std::string& pathAndQuery, const std::string& body, const std::string& bearer,
        const HttpHeaders& extra = {});

    // Asks for a code, reads it where the server writes codes, verifies it.
    User signIn(const std::string& email);

    HttpResponse get(const User& user, const std::string& pathAndQuery);
    HttpResponse post(const User& user, const std::string& pathAndQuery, const Json& body, const std::string& prefer = "return=minimal");
    HttpResponse patch(const User& user, const std::string& pathAndQuery, const Json& body, const std::string& prefer = "return=minimal");
    HttpResponse remove(const User& user, const std::string& pathAndQuery, const std::string& prefer = "return=minimal");
    // A `brain` call with the envelope the program builds.
    HttpResponse brain(const User& user, const std::string& action, const Json& extra = Json::object(), bool streamed = false);
    HttpResponse function(const User& user, const std::string& name, const Json& body, const HttpHeaders& extra = {});

    // Rows written as the server or the phone would, through the test-only controls.
    Json seed(const User& user, const std::string& table, const Json& rows);
    Json seedCommitment(const User& user, Json data);

    // Every table of the wire as `user` reads it: {"<table>": [rows...], ...}.
    Json allRows(const User& user);

    // The body as JSON; a test failure (and null) when it is not.
    static Json json(const HttpResponse& response);
    static std::string today();

private:
    const DevServerHarness& server_;
    LiveHttpTransport http_;
};
