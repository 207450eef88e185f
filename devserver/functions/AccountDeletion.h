#pragma once

#include "auth/Caller.h"
#include "http/ApiRequest.h"
#include "http/ApiResponse.h"

#include <functional>
#include <string>

class Database;

// The `delete-account-data` function: removes every row of the user in
// every table, the tables of the wire and the server's own alike (sign-ins
// and refresh tokens, codes, links, stored pictures), and then the user, in
// one transaction. The old access token then gets 401 and a refresh the
// dead-session verdict; `onDeleted` closes the user's realtime sockets.
class AccountDeletion {
public:
    AccountDeletion(Database& db, std::function<void(const std::string& userId)> onDeleted) : db_(db), onDeleted_(std::move(onDeleted)) {}

    ApiResponse handle(const Caller& caller, const ApiRequest& request);
    void erase(const std::string& userId, const std::string& email);

private:
    Database& db_;
    std::function<void(const std::string&)> onDeleted_;
};
