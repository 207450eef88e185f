/*
 * Starts dev servers against real folders and checks what they leave on disk: permissions on the
 * data folder, secret and database, and the schema version. It then checks that a restart keeps
 * data and accepted tokens. `modeOf` and `schemaVersion` read the filesystem and the database
 * directly, not through the server. The last test starts servers in folders with chosen modes to
 * see which are used, left unchanged or refused.
 */
#include "DevServerClient.h"
#include "DevServer.h"
#include "DevServerHarness.h"
#include "DevServerSettings.h"
#include "TempFolder.h"
#include "db/Migrations.h"
#include "platform/LiveClock.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Returns 0 when `stat` fails, so a missing path fails the mode comparison instead of crashing.
// The mask keeps the permission bits only.
unsigned modeOf(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

// Opens the database read-only and returns -1 if the open, prepare or step fails. Finalize and
// close run on every path; both accept a null handle.
int schemaVersion(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    int version = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            version = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return version;
}

} // namespace

TEST(ServerStartTest, KeepsItsDataAndSecretPrivateAndSurvivesARestart)
{
    DevServerHarness server;
    DevServerClient client(server);
    const auto user = client.signIn("gu@example.com");
    client.seedCommitment(user, Json{{"title", "Kept"}});

    // The data folder is expected to be owner-only (0700), and the secret and database owner
    // read-write (0600).
    EXPECT_EQ(modeOf(server.dataDir()), 0700u);
    EXPECT_EQ(modeOf(server.dataDir() / "jwt-secret"), 0600u);
    EXPECT_EQ(modeOf(server.dataDir() / "zelkor-devserver.sqlite3"), 0600u);
    EXPECT_EQ(schemaVersion(server.dataDir() / "zelkor-devserver.sqlite3"), Migrations::latest());

    // Restarts on the same data folder; the token issued before is reused unchanged.
    server.restart();
    // The same secret signs after a restart, so tokens issued before still work.
    const auto rows = client.get(user, "/rest/v1/commitments?select=title:data->>title");
    ASSERT_EQ(rows.status, 200) << rows.body;
    EXPECT_EQ(DevServerClient::json(rows), Json::parse(R"([{"title":"Kept"}])"));
    EXPECT_EQ(schemaVersion(server.dataDir() / "zelkor-devserver.sqlite3"), Migrations::latest());
}

TEST(ServerStartTest, ServesTheUpdateManifestWithoutCredentials)
{
    DevServerHarness server;
    DevServerClient client(server);
    // Both credential headers are sent present but empty, so the download must need no key or
    // token.
    const auto manifest = client.send("GET", "/storage/v1/object/public/downloads/latest.json", "", "", {{"apikey", ""}, {"Authorization", ""}});
    ASSERT_EQ(manifest.status, 200);
    const Json body = DevServerClient::json(manifest);
    EXPECT_TRUE(body["version"].is_string());
    EXPECT_EQ(client.send("GET", "/storage/v1/object/public/downloads/other.json", "", "").status, 404);
}

TEST(ServerStartTest, MakesANewDataFolderPrivateAndNeverLoosensOrTrustsAnExistingOne)
{
    TempFolder folder;
    LiveClock clock;
    auto startIn = [&](const std::filesystem::path& dataDir) {
        DevServerSettings settings;
        settings.port = 0;
        settings.dataDir = dataDir;
        return std::make_unique<DevServer>(settings, clock);
    };
    // The returned pointer is a temporary, so each server is destroyed at the end of its
    // statement, before its folder's mode is checked.
    EXPECT_NO_THROW(startIn(folder / "new"));
    EXPECT_EQ(modeOf(folder / "new"), 0700u);

    std::filesystem::create_directory(folder / "shared");
    ::chmod((folder / "shared").c_str(), 0750);
    EXPECT_NO_THROW(startIn(folder / "shared"));
    EXPECT_EQ(modeOf(folder / "shared"), 0750u) << "the owner's choice stays";

    std::filesystem::create_directory(folder / "open");
    ::chmod((folder / "open").c_str(), 0777);
    try {
        startIn(folder / "open");
        ADD_FAILURE() << "a folder anyone can write was used";
    } catch (const std::runtime_error& refusal) {
        EXPECT_NE(std::string(refusal.what()).find("other users"), std::string::npos) << refusal.what();
    }
    // The refused folder keeps its 0777 mode and gets no database file.
    EXPECT_EQ(modeOf(folder / "open"), 0777u);
    EXPECT_FALSE(std::filesystem::exists(folder / "open" / "zelkor-devserver.sqlite3"));
}
