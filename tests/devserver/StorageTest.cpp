/*
 * Exercises the dev server's avatar storage over HTTP: uploads into a per-user folder, the signing
 * of time-limited read links, and fetches through those links. The fixture signs one user in
 * before each test and wraps the three requests, so a test varies only the sender, the object path
 * and the bytes. Tests advance the harness clock to push links past their lifetime without
 * waiting. The second test walks through the rejections an upload can meet and the per-folder
 * limits on objects and total bytes.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "storage/StorageHandler.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Built with an explicit length of 11 so the embedded zero bytes stay in the string; the const
// char* constructor would stop at the first of them.
const std::string kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override { user = client.signIn("la@example.com"); }

    // Upsert defaults to true, so a repeat upload replaces the object; passing false lets a test
    // see the 409 a replacement gets without the header.
    HttpResponse upload(const DevServerClient::User& who, const std::string& path, const std::string& bytes, bool upsert = true)
    {
        HttpHeaders headers{{"Content-Type", "image/jpeg"}};
        if (upsert) headers.emplace_back("x-upsert", "true");
        return client.send("POST", "/storage/v1/object/avatars/" + path, bytes, who.accessToken, headers);
    }
    HttpResponse sign(const DevServerClient::User& who, const std::string& path, int seconds = 900)
    {
        // The lifetime goes as JSON expiresIn in seconds; the default of 900 is what the 901 s
        // clock advance in the first test steps past.
        return client.send("POST", "/storage/v1/object/sign/avatars/" + path, Json{{"expiresIn", seconds}}.dump(), who.accessToken);
    }
    // The signed link is fetched with no headers at all.
    HttpResponse fetch(const std::string& signedUrl) { return client.send("GET", "/storage/v1" + signedUrl, "", "", {{"apikey", ""}, {"Authorization", ""}}); }

    // Declared before client, which is built from it: members initialise in declaration order, so
    // swapping these would hand the client an unconstructed server.
    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
};

} // namespace

TEST_F(StorageTest, AvatarsGoIntoTheOwnersFolderAndComeBackThroughExpiringLinks)
{
    const std::string path = user.id + "/avatar.jpg";
    // Signing a path that holds no object yet gives 404, so no link can be made ahead of an
    // upload.
    EXPECT_EQ(sign(user, path).status, 404) << "no picture yet";
    const auto stored = upload(user, path, kJpeg);
    ASSERT_EQ(stored.status, 200) << stored.body;
    EXPECT_EQ(DevServerClient::json(stored)["Key"], "avatars/" + path);
    // Without x-upsert the existing object is kept (409); the next upload carries the header and
    // replaces it, which the fetch later proves by returning the "v2" bytes.
    EXPECT_EQ(upload(user, path, kJpeg, false).status, 409) << "replacing needs x-upsert";
    EXPECT_EQ(upload(user, path, kJpeg + "v2").status, 200);

    const auto link = sign(user, path);
    ASSERT_EQ(link.status, 200);
    const std::string signedUrl = DevServerClient::json(link)["signedURL"];
    // rfind from position 0 can only match at the start, so this is a prefix check: bucket, exact
    // path, then the token as a query parameter.
    EXPECT_EQ(signedUrl.rfind("/object/sign/avatars/" + path + "?token=", 0), 0u);
    const auto picture = fetch(signedUrl);
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.body, kJpeg + "v2");
    EXPECT_EQ(picture.header("Content-Type").value_or(""), "image/jpeg");

    std::string forged = signedUrl;
    // Always changes the last character ('A' becomes 'B', anything else becomes 'A'), so the
    // token's tail differs and the fetch must fail.
    forged.back() = forged.back() == 'A' ? 'B' : 'A';
    EXPECT_EQ(fetch(forged).status, 400);
    const auto other = client.signIn("lb@example.com");
    EXPECT_EQ(upload(other, other.id + "/avatar.jpg", kJpeg).status, 200);
    std::string elsewhere = signedUrl;
    // The other user's object exists by now, so this 400 comes from the token being bound to the
    // original path, not from a missing object.
    elsewhere.replace(elsewhere.find(user.id), user.id.size(), other.id);
    EXPECT_EQ(fetch(elsewhere).status, 400) << "a token names one object";

    server.advanceClock(901s);
    EXPECT_EQ(fetch(signedUrl).status, 400) << "expired";
    // A day is requested, yet the link is refused 3601 s later, so the lifetime is capped at an
    // hour whatever is asked.
    const std::string longest = DevServerClient::json(sign(user, path, 86400))["signedURL"];
    server.advanceClock(3601s);
    EXPECT_EQ(fetch(longest).status, 400) << "no link outlives an hour";
}

TEST_F(StorageTest, UploadsAreCheckedForOwnerTypeAndSize)
{
    const auto other = client.signIn("lc@example.com");
    struct Case {
        const char* name;
        std::string path;
        std::string bytes;
        int status;
    };
    const std::vector<Case> cases = {
        {"another user's folder", other.id + "/avatar.jpg", kJpeg, 403},
        {"outside any folder", "avatar.jpg", kJpeg, 403},
        {"climbing out", user.id + "/../" + other.id + "/avatar.jpg", kJpeg, 403},
        {"not a JPEG", user.id + "/avatar.jpg", "\x89PNG\r\n", 400},
        {"too large", user.id + "/avatar.jpg", kJpeg + std::string(5 * 1024 * 1024, 'x'), 413},
    };
    // The status tells which check failed: 403 for any path outside the sender's own folder,
    // including one that climbs out with "..", 400 for content that is not a JPEG, 413 for an
    // oversized body.
    for (const auto& c : cases) EXPECT_EQ(upload(user, c.path, c.bytes).status, c.status) << c.name;
    // The other user has uploaded nothing here, so 403 rather than 404 shows ownership is checked
    // before existence.
    EXPECT_EQ(sign(user, other.id + "/avatar.jpg").status, 403);

    // The folder is bounded in objects and in bytes; replacing one counts its new size only.
    const std::string large = kJpeg + std::string(StorageHandler::kMaxAvatarBytes - kJpeg.size(), 'x');
    // Three full-size replacements of one object all succeed, since a replacement counts only its
    // new size instead of adding to the folder's total.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(upload(user, user.id + "/avatar.jpg", large).status, 200) << "replacement " << i;
    EXPECT_EQ(upload(user, user.id + "/second.jpg", large).status, 200);
    // Two objects of kMaxAvatarBytes leave no room for even the 11 bytes of kJpeg; shrinking
    // second.jpg to 11 bytes frees enough for the next upload.
    EXPECT_EQ(upload(user, user.id + "/third.jpg", kJpeg).status, 413) << "past the bytes of a folder";
    EXPECT_EQ(upload(user, user.id + "/second.jpg", kJpeg).status, 200) << "a smaller replacement makes room";
    EXPECT_EQ(upload(user, user.id + "/third.jpg", kJpeg).status, 200);
    EXPECT_EQ(upload(user, user.id + "/fourth.jpg", kJpeg).status, 200);
    // Four objects are stored by now; a fifth is refused although the folder's bytes went down.
    EXPECT_EQ(upload(user, user.id + "/fifth.jpg", kJpeg).status, 413) << "past the objects of a folder";
    // The other user's folder is empty, so a full-size upload fits there: the limits are counted
    // per folder.
    EXPECT_EQ(upload(other, other.id + "/avatar.jpg", large).status, 200) << "each user has a folder of their own";
    EXPECT_EQ(client.send("GET", "/storage/v1/object/avatars/" + user.id + "/avatar.jpg", "", user.accessToken).status, 400) << "no unsigned reads";
}
