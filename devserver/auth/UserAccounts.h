#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Database;

// The backend's users. A user is made by the first verified sign-in, with an
// empty profile row beside it.
class UserAccounts {
public:
    struct User {
        std::string id;
        std::string email; // empty when the account has none
    };

    explicit UserAccounts(Database& db) : db_(db) {}

    std::optional<User> byId(const std::string& id);
    std::optional<User> byEmail(const std::string& email);
    std::optional<User> byAppleSubject(const std::string& subject);
    // Within the caller's transaction.
    User create(const std::string& email, const std::string& appleSubject, std::int64_t nowMs);
    void linkAppleSubject(const std::string& userId, const std::string& subject);

    // Addresses compare without case and surrounding blanks.
    static std::string normalizedEmail(const std::string& email);
    static bool isPlausibleEmail(const std::string& email);

private:
    std::optional<User> one(const std::string& sql, const std::string& value);

    Database& db_;
};
