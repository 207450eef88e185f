#include "TempFolder.h"
#include "db/Database.h"

#include <gtest/gtest.h>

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
