#pragma once

#include "db/RowChange.h"
#include "db/Statement.h"
#include "db/WalCheckpointer.h"

#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;

// The one SQLite file that holds all of the backend's data, used from one
// thread. Prepared statements are kept in a cache of the most recently used
// few hundred, so callers sending endless distinct queries cost bounded
// memory; one lent out is never evicted. Writes run inside a
// Transaction; the changes of realtime rows noted during it are handed to
// the commit listener once it has committed, in the order noted, each row
// once with its net kind. Commits do not wait for the disk: the log they
// append to is copied back into the file by a WalCheckpointer; the writer
// copies only the last few pages, once the checkpointer has caught up, so
// that the log starts afresh even while writes never pause (and, as a last
// resort, a log grown far beyond its usual size).
class Database {
public:
    // Log sizes in pages, counted after each commit.
    struct LogLimits {
        int checkpointPages;       // the checkpointer is asked to copy the log
        int writerCheckpointPages; // the writer copies it itself, whatever it costs
    };
    static constexpr int kCheckpointPages = 1000;
    static constexpr int kWriterCheckpointPages = 20 * kCheckpointPages;

    // Opens or creates the file (mode 0600). Throws DbError.
    explicit Database(const std::filesystem::path& file);
    Database(const std::filesystem::path& file, LogLimits limits);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Statements without parameters or results, several separated by ';'.
    void exec(const std::string& sql);
    Statement prepare(const std::string& sql);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    static constexpr size_t kCachedStatements = 256;
    size_t cachedStatements() const { return cache_.size(); }
    // Pages in the log after the last commit.
    int logPages() const { return logPages_; }

    void noteChange(RowChange change);
    void setCommitListener(std::function<void(const std::vector<RowChange>&)> listener);

    // Begins a write transaction, or joins the one already open; only the
    // outermost one commits. Destroying it uncommitted rolls everything back.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        Database& db_;
        bool outermost_;
        bool done_ = false;
    };

private:
    void finishOutermost(bool commit);
    void logGrew(int pages);

    LogLimits limits_;
    int logPages_ = 0;
    sqlite3* db_ = nullptr;
    std::unique_ptr<WalCheckpointer> checkpointer_;
    void evictIdle();

    struct Cached {
        std::string sql;
        struct sqlite3_stmt* statement = nullptr;
        bool busy = false;
    };
    // Most recently used first; list nodes stay put, so a lent statement's
    // busy flag keeps its address.
    std::list<Cached> recent_;
    std::unordered_map<std::string_view, std::list<Cached>::iterator> cache_;
    int depth_ = 0;
    bool failed_ = false;
    std::vector<RowChange> pending_;
    std::function<void(const std::vector<RowChange>&)> listener_;
};
