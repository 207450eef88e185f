#include "db/WalCheckpointer.h"

#include "platform/Log.h"

#include <sqlite3.h>

WalCheckpointer::WalCheckpointer(const std::filesystem::path& file)
{
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return; // the writer's own fallback copies the log instead
    }
    sqlite3_busy_timeout(db_, 5000);
    // A connection that has read nothing yet does not know the file keeps a
    // log, and its checkpoints do nothing at all.
    sqlite3_exec(db_, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
    thread_ = std::thread([this] { run(); });
}

WalCheckpointer::~WalCheckpointer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    sqlite3_close(db_);
}

void WalCheckpointer::request()
{
    {
        std::lock_guard lock(mutex_);
        wanted_ = true;
    }
    wake_.notify_one();
}

void WalCheckpointer::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return wanted_ || stopping_; });
        if (stopping_) return;
        wanted_ = false;
        lock.unlock();
        int logPages = 0, copiedPages = 0;
        const int status = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copiedPages);
        if (status == SQLITE_OK && logPages > 0 && copiedPages == logPages) caughtUp_ = true;
        if (status != SQLITE_OK && status != SQLITE_BUSY) Log::line("devserver", std::string("cannot copy the write-ahead log: ") + sqlite3_errmsg(db_));
        lock.lock();
    }
}
