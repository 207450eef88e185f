#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "FakeRunningApps.h"
#include "SpinEventLoop.h"
#include "StoredActivityQueue.h"
#include "TrackerRig.h"
#include "backend/SupabaseClient.h"
#include "platform/LiveClock.h"
#include "platform/LiveHttpTransport.h"
#include "platform/LiveMainQueue.h"
#include "sensing/ActivityUploadQueue.h"
#include "store/SessionStore.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using namespace std::chrono_literals;

// Sensing to the local backend: the tracker on virtual time, the upload
// queue on disk, and the program's backend client uploading to an
// in-process local backend. The flush here is the account subsystem's in
// miniature: the signed-in account's batch, one upload at a time, then the
// settle.
class ActivityUploadDevServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        user = client.signIn("sensing@example.com");
        apps.setFrontmost(editor);
        apps.add(editor);
        tracker.userId = [this] { return std::optional<std::string>(user.id); };
        tracker.didFinalize = [this](const QueuedActivity& row) { uploads.enqueue(row); };
    }

    void flushPending()
    {
        if (flushing) return;
        auto batch = uploads.takeBatch(user.id);
        if (batch.rows.empty()) return;
        flushing = true;
        supa->insertEvents(batch.rows, user.accessToken, [this, attempted = batch.attempted](Result<SupabaseClient::StoredEvents, BackendError> result) {
            flushing = false;
            uploads.settle(user.id, attempted, result.ok() ? result.value().stored : std::set<std::string>{}, result.ok());
            ++settled;
        });
    }

    std::string extIdAt(WallTime start) const
    {
        return "mac-TEST-" + std::to_string(duration_cast<milliseconds>(start.time_since_epoch()).count());
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;

    LiveClock liveClock;
    LiveMainQueue liveQueue;
    LiveHttpTransport http;
    std::shared_ptr<SupabaseClient> supa =
        std::make_shared<SupabaseClient>(BackendConfig{server.url(), server.publishableKey()}, http, liveQueue, liveClock);
    bool flushing = false;
    int settled = 0;

    TestMainQueue queue;
    FakeRunningApps apps;
    TrackerRig rig{queue, apps, "mac-TEST"};
    ActivityUploadQueue uploads{rig.store, queue.clock(), queue, rig.files, {[this] { flushPending(); }, nullptr}};
    ActivityTracker& tracker = rig.tracker;
    const AppInstance editor{101, std::string("com.microsoft.VSCode"), "Code", std::nullopt, ActivationPolicy::regular};
    const AppInstance chat{202, std::string("com.tinyspeck.slackmacgap"), "Slack", std::nullopt, ActivationPolicy::regular};
};

TEST_F(ActivityUploadDevServerTest, SwitchingApplicationsLeavesTheirRowsInActivityEvents)
{
    // A row sensed for another account waits in the queue; it never goes
    // up with this account's token.
    QueuedActivity theirs;
    theirs.event = {"mac-TEST-1", "mac", "2026-01-01T08:00:00.000Z", "2026-01-01T08:01:00.000Z"};
    theirs.userId = "someone-else";
    uploads.enqueue(theirs);

    const auto editorStart = queue.now();
    apps.setTitle(editor.pid, "main.cpp - project");
    tracker.start();
    queue.advanceBy(25s);
    apps.activate(chat);
    spinUntil([&] { return settled == 1; });
    ASSERT_EQ(settled, 1);

    const auto chatStart = queue.now();
    queue.advanceBy(40s);
    apps.activate(editor);
    spinUntil([&] { return settled == 2; });
    ASSERT_EQ(settled, 2);

    const auto rows = DevServerClient::json(client.get(user, "/rest/v1/activity_events?select=ext_id,app_bundle,window_title&order=started_at.asc"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["ext_id"], extIdAt(editorStart));
    EXPECT_EQ(rows[0]["app_bundle"], "com.microsoft.VSCode");
    EXPECT_EQ(rows[0]["window_title"], "main.cpp - project");
    EXPECT_EQ(rows[1]["ext_id"], extIdAt(chatStart));
    EXPECT_EQ(rows[1]["window_title"], "Slack");

    const auto left = storedActivityQueue(rig.folder.path()).rows;
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].userId, "someone-else");
}
