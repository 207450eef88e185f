/*
 * Checks the brain's `classify_foreground` verdicts against the live session's commitment, and
 * checks that excerpts sent for classification never reach the server's log or data files. SetUp
 * seeds a commitment with a title, an expected app and an expected site, then starts a session on
 * it, since the verdicts depend on that live commitment. `classify` reduces each reply to a
 * verdict and confidence pair so cases compare in one step.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

class ClassifyForegroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        user = client.signIn("cf@example.com");
        const std::string commitmentId = client.seedCommitment(user, Json{{"title", "Kalman filter notes"}, {"expectedApps", {"Visual Studio Code"}},
            {"expectedWebsites", {"https://github.com/org/repo"}}})["id"];
        ASSERT_EQ(client.brain(user, "start_session", Json{{"commitmentId", commitmentId}, {"device", "mac"}}).status, 200);
    }

    std::pair<std::string, double> classify(const Json& body)
    {
        const Json reply = DevServerClient::json(client.brain(user, "classify_foreground", body));
        // The defaults "?" and -1.0 fill in missing fields, so a reply without a verdict fails the
        // comparison instead of throwing.
        return {reply.value("verdict", "?"), reply.value("confidence", -1.0)};
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
};

TEST_F(ClassifyForegroundTest, TheLiveCommitmentDecidesWhatBelongs)
{
    struct Case {
        const char* name;
        Json body;
        std::pair<std::string, double> answer;
    };
    // Outcomes pinned here: a subdomain of an expected site counts as relevant; so does a
    // workspace name. A video page whose search words share a word with the title ("kalman") is
    // relevant at 0.8. A feed page is distracting, and an unknown app is uncertain at 0.3.
    const Case cases[] = {
        {"an expected app", Json{{"foreground", {{"appName", "Visual Studio Code"}}}}, {"relevant", 0.85}},
        {"under an expected site", Json{{"foreground", {{"host", "gist.github.com"}}}}, {"relevant", 0.85}},
        {"a workspace name", Json{{"foreground", {{"appName", "Figma"}}}, {"workspace", {"Figma"}}}, {"relevant", 0.85}},
        {"the catalogue", Json{{"foreground", {{"appName", "Netflix"}}}}, {"distracting", 0.85}},
        {"nothing known", Json{{"foreground", {{"appName", "Calculator"}}}}, {"uncertain", 0.3}},
        {"a video found by the work's words",
            Json{{"foreground", {{"host", "youtube.com"}, {"title", "Intro"}, {"page", {{"kind", "item"}, {"searchedFor", "kalman tutorial"}}}}}},
            {"relevant", 0.8}},
        {"a feed", Json{{"foreground", {{"host", "youtube.com"}, {"title", ""}, {"page", {{"kind", "feed"}}}}}}, {"distracting", 0.8}},
    };
    for (const auto& c : cases) EXPECT_EQ(classify(c.body), c.answer) << c.name;
}

TEST_F(ClassifyForegroundTest, AnExcerptLeavesNoTraceOnTheServer)
{
    const std::string marker = "zqx-marker-5521";
    // Captures stderr from here on, so the server's log output for these calls can be searched for
    // the marker.
    testing::internal::CaptureStderr();
    classify(Json{{"foreground", {{"appName", "Calculator"}}}, {"excerpt", "private words " + marker}});
    classify(Json{{"foreground", {{"host", "youtube.com"}, {"title", "x"}, {"page", {{"kind", "item"}, {"excerpt", marker}}}}}});
    // A non-object foreground must still keep the excerpt out of the log.
    client.brain(user, "classify_foreground", Json{{"foreground", 5}, {"excerpt", marker}}); // odd input, same care
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find(marker), std::string::npos);
    // Confirms the request was logged, so the marker's absence above is not just an empty capture.
    EXPECT_NE(log.find("/functions/v1/brain"), std::string::npos) << "the log was captured";
    // Reads every regular file under the data directory as raw bytes and requires that the marker
    // appears in none of them.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(server.dataDir())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        EXPECT_EQ(bytes.str().find(marker), std::string::npos) << entry.path();
    }
}

} // namespace
