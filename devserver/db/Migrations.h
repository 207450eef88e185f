#pragma once

class Database;

// The schema, built up by numbered steps. A fresh file gets every step; an
// older file gets the steps it has not seen, each in its own transaction,
// and records the number reached (SQLite's user_version).
namespace Migrations {

// Throws DbError when a step fails; the file then stays at the last step
// that completed.
void apply(Database& db);

// The number of the newest step.
int latest();

} // namespace Migrations
