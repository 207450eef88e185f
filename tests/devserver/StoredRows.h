#pragma once

#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

// The first column of every row a query gives, read from the server's file
// for tables that are not reachable over the wire; empty when it fails.
inline std::vector<std::string> storedRows(const std::filesystem::path& file, const char* sql)
{
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return out;
}
