#include "TempFolder.h"
#include "db/Database.h"
#include "db/Migrations.h"
#include "functions/AccountDeletion.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Column {
    std::string name;
    std::string type;
    bool required = false; // NOT NULL without a default
    bool key = false;
};

// A column is required when it is NOT NULL and has no default. A nonzero pk position marks each
// column of the key, including every column of a composite key.
std::vector<Column> columnsOf(Database& db, const std::string& table)
{
    std::vector<Column> out;
    auto info = db.prepare("SELECT name, type, \"notnull\", dflt_value IS NULL, pk FROM pragma_table_info(?)");
    info.bind(1, table);
    while (info.step()) out.push_back({info.text(0), info.text(1), info.integer(2) != 0 && info.integer(3) != 0, info.integer(4) != 0});
    return out;
}

// The column that names a row's owner: the user's id, or nothing.
std::string ownerColumn(const std::string& table, const std::vector<Column>& columns)
{
    // In these two tables the row's own id is the user's id.
    if (table == "users" || table == "profiles") return "id";
    // The outer loop runs over the names, so user_id is chosen over owner when a table has both.
    for (const char* name : {"user_id", "owner"}) {
        for (const auto& column : columns) {
            if (column.name == name) return name;
        }
    }
    // An empty result makes the caller skip the table.
    return {};
}

// One row of `userId` with just what the table demands: its owner, its key
// (made unique per user) and every column that must hold something.
void seedRow(Database& db, const std::string& table, const std::vector<Column>& columns, const std::string& owner, const std::string& userId)
{
    std::string names, marks;
    std::vector<DbValue> values;
    for (const auto& column : columns) {
        // Other columns are left out, so they take their defaults or NULL.
        if (column.name != owner && !column.key && !column.required) continue;
        names += (names.empty() ? "\"" : ", \"") + column.name + "\"";
        marks += marks.empty() ? "?" : ", ?";
        // The owner column gets the user id. Integer columns get 1. Text key columns get the user
        // id plus the column name, such as "gone-id", so the two users' keys differ. Any other
        // required text gets "{}".
        if (column.name == owner) values.emplace_back(userId);
        else if (column.type == "INTEGER") values.emplace_back(std::int64_t(1));
        else if (column.key) values.emplace_back(userId + "-" + column.name);
        else values.emplace_back(std::string("{}")); // text that is also a JSON object
    }
    db.prepare("INSERT INTO \"" + table + "\" (" + names + ") VALUES (" + marks + ")").bindAll(values).run();
}

std::int64_t rowsOf(Database& db, const std::string& table, const std::string& owner, const std::string& userId)
{
    auto count = db.prepare("SELECT count(*) FROM \"" + table + "\" WHERE \"" + owner + "\" = ?");
    count.bind(1, userId);
    // -1 when the count returns no row, so it can never match an expected count.
    return count.step() ? count.integer(0) : -1;
}

} // namespace

TEST(AccountDeletionTest, EveryTableThatNamesAnOwnerLosesTheUsersRowsAndKeepsOthers)
{
    TempFolder folder;
    Database db(folder / "db.sqlite3");
    Migrations::apply(db);

    // Walk the catalogue as it stands after every step, so a table added
    // later is seeded here without anyone remembering to.
    std::vector<std::pair<std::string, std::string>> owned;
    std::vector<std::string> tables;
    {
        // Tables whose names start with "sqlite_" are SQLite's own, so they are skipped.
        auto statement = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
        while (statement.step()) tables.push_back(statement.text(0));
    }
    for (const auto& table : tables) {
        const auto columns = columnsOf(db, table);
        const std::string owner = ownerColumn(table, columns);
        if (owner.empty()) continue;
        for (const char* userId : {"gone", "kept"}) seedRow(db, table, columns, owner, userId);
        owned.emplace_back(table, owner);
    }
    // At least 20 owned tables must be found, so an owner lookup that silently matched nothing
    // fails here instead of passing vacuously.
    ASSERT_GE(owned.size(), 20u);
    // One-time codes have no owner id column, so one row per user is seeded by email.
    db.prepare("INSERT INTO otp_codes (email, code_hash, created_at, expires_at) VALUES (?, 'x', 1, 2), (?, 'x', 1, 2)")
        .bindAll({std::string("gone@example.com"), std::string("kept@example.com")})
        .run();

    // Erases by both id and email, so rows keyed either way are in reach.
    AccountDeletion(db, {}).erase("gone", "gone@example.com");

    for (const auto& [table, owner] : owned) {
        EXPECT_EQ(rowsOf(db, table, owner, "gone"), 0) << table << "." << owner;
        // Exactly the one seeded row of the kept user must survive in each table.
        EXPECT_EQ(rowsOf(db, table, owner, "kept"), 1) << table << "." << owner;
    }
    EXPECT_EQ(rowsOf(db, "otp_codes", "email", "gone@example.com"), 0);
    EXPECT_EQ(rowsOf(db, "otp_codes", "email", "kept@example.com"), 1);
}
