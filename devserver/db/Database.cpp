#include "db/Database.h"

#include "db/DbError.h"

#include <algorithm>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

[[noreturn]] void throwDbError(sqlite3* db)
{
    throw DbError(db ? sqlite3_errmsg(db) : "cannot open the database", db ? sqlite3_extended_errcode(db) : SQLITE_CANTOPEN);
}

// Inserts then deletes of one row cancel out; any other sequence keeps the
// first insert or delete, or else is an update.
std::vector<RowChange> coalesce(const std::vector<RowChange>& changes)
{
    std::vector<RowChange> out;
    for (const auto& change : changes) {
        auto it = std::find_if(out.begin(), out.end(), [&](const RowChange& c) { return c.table == change.table && c.id == change.id; });
        if (it == out.end()) {
            out.push_back(change);
            continue;
        }
        if (change.kind == RowChange::Kind::remove) {
            if (it->kind == RowChange::Kind::insert) out.erase(it);
            else it->kind = RowChange::Kind::remove;
        } else if (change.kind == RowChange::Kind::insert && it->kind == RowChange::Kind::remove) {
            it->kind = RowChange::Kind::update;
        }
    }
    return out;
}

} // namespace

Database::Database(const std::filesystem::path& file) : Database(file, LogLimits{kCheckpointPages, kWriterCheckpointPages}) {}

Database::Database(const std::filesystem::path& file, LogLimits limits) : limits_(limits)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        DbError error(db_ ? sqlite3_errmsg(db_) : "cannot open the database", SQLITE_CANTOPEN);
        sqlite3_close(db_);
        db_ = nullptr;
        throw error;
    }
    ::chmod(file.c_str(), 0600);
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA busy_timeout=5000;");
    // The hook below takes the place of the automatic checkpoint.
    checkpointer_ = std::make_unique<WalCheckpointer>(file);
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int pages) {
            static_cast<Database*>(self)->logGrew(pages);
            return SQLITE_OK;
        },
        this);
}

void Database::logGrew(int pages)
{
    logPages_ = pages;
    if (pages < limits_.checkpointPages) {
        checkpointer_->takeCaughtUp(); // about a log that has started afresh since
        return;
    }
    // The next write starts the log afresh only if, when it begins, every
    // page is back in the file; with writes coming faster than a copy takes,
    // the checkpointer alone never gets there and the log grows until the
    // writer must copy all of it. Copying the few pages written since the
    // checkpointer caught up costs the writer little. Busy while the
    // checkpointer copies again: it reports its next catch-up.
    if (pages >= limits_.writerCheckpointPages || checkpointer_->takeCaughtUp())
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else checkpointer_->request();
}

Database::~Database()
{
    checkpointer_.reset();
    for (auto& cached : recent_) sqlite3_finalize(cached.statement);
    sqlite3_close(db_);
}

void Database::exec(const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "sql error";
        sqlite3_free(message);
        throw DbError(text, sqlite3_extended_errcode(db_));
    }
}

Statement Database::prepare(const std::string& sql)
{
    auto it = cache_.find(sql);
    if (it != cache_.end() && !it->second->busy) {
        recent_.splice(recent_.begin(), recent_, it->second);
        it->second->busy = true;
        return Statement(it->second->statement, &it->second->busy);
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throwDbError(db_);
    }
    if (it != cache_.end()) return Statement(statement, nullptr); // the cached one is lent out
    evictIdle();
    recent_.push_front(Cached{sql, statement, true});
    cache_.emplace(recent_.front().sql, recent_.begin());
    return Statement(statement, &recent_.front().busy);
}

void Database::evictIdle()
{
    auto it = recent_.end();
    while (recent_.size() >= kCachedStatements && it != recent_.begin()) {
        --it;
        if (it->busy) continue;
        sqlite3_finalize(it->statement);
        cache_.erase(it->sql);
        it = recent_.erase(it);
    }
}

int Database::changes() const { return sqlite3_changes(db_); }

void Database::noteChange(RowChange change) { pending_.push_back(std::move(change)); }

void Database::setCommitListener(std::function<void(const std::vector<RowChange>&)> listener) { listener_ = std::move(listener); }

void Database::finishOutermost(bool commit)
{
    std::vector<RowChange> changes;
    changes.swap(pending_);
    const bool innerFailed = failed_;
    failed_ = false;
    if (commit && !innerFailed) {
        exec("COMMIT");
        if (listener_ && !changes.empty()) listener_(coalesce(changes));
        return;
    }
    exec("ROLLBACK");
    if (commit) throw DbError("a part of the transaction failed; nothing was written", SQLITE_ABORT);
}

Database::Transaction::Transaction(Database& db) : db_(db), outermost_(db.depth_ == 0)
{
    if (outermost_) {
        db_.exec("BEGIN IMMEDIATE");
        db_.pending_.clear();
    }
    ++db_.depth_;
}

Database::Transaction::~Transaction()
{
    if (done_) return;
    --db_.depth_;
    if (outermost_) {
        try {
            db_.finishOutermost(false);
        } catch (...) { // nothing more can be done while unwinding
        }
    } else {
        db_.failed_ = true; // an inner part gave up: the whole transaction must not commit
    }
}

void Database::Transaction::commit()
{
    if (done_) return;
    done_ = true;
    --db_.depth_;
    if (outermost_) db_.finishOutermost(true);
}
