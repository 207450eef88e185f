#include "TempFolder.h"
#include "db/Database.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

TEST(DatabaseTest, TheStatementCacheStaysBoundedAndNeverDropsALentStatement)
{
    TempFolder folder;
    Database db(folder / "db.sqlite3");
    db.exec("CREATE TABLE t (v INTEGER)");
    db.exec("INSERT INTO t VALUES (7)");
    Statement held = db.prepare("SELECT v FROM t");
    for (size_t i = 0; i < 3 * Database::kCachedStatements; ++i) {
        Statement s = db.prepare("SELECT v + " + std::to_string(i) + " FROM t");
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.integer(0), 7 + std::int64_t(i));
    }
    EXPECT_LE(db.cachedStatements(), Database::kCachedStatements);
    ASSERT_TRUE(held.step()) << "the statement lent out before the churn still works";
    EXPECT_EQ(held.integer(0), 7);
}

TEST(DatabaseTest, TheLogStartsAfreshWhileWritesKeepComing)
{
    using namespace std::chrono_literals;
    TempFolder folder;
    // The writer never copies a whole log here: only the checkpointer, and
    // the writer's copy of the last pages once it has caught up, start the
    // log afresh.
    Database db(folder / "db.sqlite3", Database::LogLimits{50, std::numeric_limits<int>::max()});
    db.exec("CREATE TABLE t (v TEXT)");
    int largest = 0;
    bool restarted = false;
    for (int i = 0; i < 10000 && !restarted; ++i) {
        Database::Transaction write(db);
        db.prepare("INSERT INTO t VALUES (?)").bind(1, std::string(100, 'x')).run();
        write.commit();
        restarted = db.logPages() < largest;
        largest = std::max(largest, db.logPages());
        // A checkpointer starved of a core still gets its turn, at a bounded log size.
        if (largest > 2000) std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(restarted) << "the log grew to " << largest << " pages";
}
