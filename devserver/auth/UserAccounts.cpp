/*
 * Looks up, creates and links backend users, with every lookup going through one helper that reads
 * a single row. It also normalizes and screens email addresses, and create adds the user's profile
 * row beside the user.
 */
#include "auth/UserAccounts.h"

#include "Ids.h"
#include "db/Database.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <cctype>

std::optional<UserAccounts::User> UserAccounts::one(const std::string& sql, const std::string& value)
{
    // Binds the value to the only parameter and reads just the first row. A NULL email comes back
    // as an empty string.
    auto statement = db_.prepare(sql);
    statement.bind(1, value);
    if (!statement.step()) return std::nullopt;
    return User{statement.text(0), statement.optText(1).value_or("")};
}

std::optional<UserAccounts::User> UserAccounts::byId(const std::string& id) { return one("SELECT id, email FROM users WHERE id = ?", id); }

std::optional<UserAccounts::User> UserAccounts::byEmail(const std::string& email)
{
    return one("SELECT id, email FROM users WHERE email = ?", normalizedEmail(email));
}

std::optional<UserAccounts::User> UserAccounts::byAppleSubject(const std::string& subject)
{
    return one("SELECT id, email FROM users WHERE apple_sub = ?", subject);
}

UserAccounts::User UserAccounts::create(const std::string& email, const std::string& appleSubject, std::int64_t nowMs)
{
    // The stored email is normalized, and so is the returned User's.
    User user{Ids::make(), normalizedEmail(email)};
    // Empty email and Apple subject are stored as NULL rather than "", because SQLite lets many
    // rows hold NULL in a UNIQUE column but only one row hold "".
    db_.prepare("INSERT INTO users (id, email, apple_sub, created_at) VALUES (?, ?, ?, ?)")
        .bind(1, user.id)
        .bind(2, user.email.empty() ? DbValue{} : DbValue{user.email})
        .bind(3, appleSubject.empty() ? DbValue{} : DbValue{appleSubject})
        .bind(4, nowMs)
        .run();
    // The profile shares the user's id and starts with app_state '{}', which passes that column's
    // JSON-object check.
    db_.prepare("INSERT INTO profiles (id, app_state, created_at, updated_at) VALUES (?, '{}', ?, ?)").bind(1, user.id).bind(2, nowMs).bind(3, nowMs).run();
    return user;
}

void UserAccounts::linkAppleSubject(const std::string& userId, const std::string& subject)
{
    db_.prepare("UPDATE users SET apple_sub = ? WHERE id = ?").bind(1, subject).bind(2, userId).run();
}

std::string UserAccounts::normalizedEmail(const std::string& email) { return Utf8Text::lowercased(Utf8Text::trimmed(email)); }

bool UserAccounts::isPlausibleEmail(const std::string& email)
{
    // Beyond 254 bytes is refused outright.
    if (email.empty() || email.size() > 254) return false;
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= email.size() || email.find('@', at + 1) != std::string::npos) return false;
    if (email.find('.', at) == std::string::npos) return false;
    // Bytes are read unsigned, so UTF-8 bytes (128 and up) pass. Control characters, space, DEL,
    // '<', '>' and '"' fail.
    return std::none_of(email.begin(), email.end(), [](unsigned char c) { return c <= ' ' || c == 127 || c == '<' || c == '>' || c == '"'; });
}
