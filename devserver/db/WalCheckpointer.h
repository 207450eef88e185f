#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

struct sqlite3;

// Copies the database's write-ahead log back into the file on a thread of
// its own, over a connection of its own, so that no request waits for the
// copy and its disk flushes. A passive copy: it never blocks the writer and
// takes what readers allow. request() is cheap and may be called after every
// commit; copies do not pile up. A copy that reached the end of the log is
// reported once through takeCaughtUp(): while writes keep coming, the log
// only starts afresh once its writer has copied the few pages written since.
class WalCheckpointer {
public:
    explicit WalCheckpointer(const std::filesystem::path& file);
    ~WalCheckpointer(); // finishes the copy under way, then stops
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    void request();
    // True once after each copy that reached the end of the log as it was.
    bool takeCaughtUp() { return caughtUp_.exchange(false); }

private:
    void run();

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::atomic<bool> caughtUp_{false};
    std::thread thread_; // last: starts once the rest is ready
};
