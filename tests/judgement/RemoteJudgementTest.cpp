/*
 * Tests RemoteJudgement against GateFixture's fake session gate, recorded HTTP client and task
 * queue. Each test signs in or stays signed out, enqueues canned replies in the order its calls
 * will use them, and calls a RemoteJudgement method with a callback. It then drains the queue with
 * runUntilIdle and checks three things: what the callback received, the JSON bodies the client
 * recorded, and the strings the listener heard. The fixture helpers turn the asynchronous
 * callbacks into return values, so each test reads as plain calls and comparisons.
 */
#include "FakeRunningApps.h"
#include "GateFixture.h"
#include "account/GatedCalls.h"
#include "judgement/AlwaysAllowListener.h"
#include "judgement/RemoteJudgement.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using AlwaysAllow::Refusal;
using AlwaysAllow::WriteResult;

namespace {

// Turns each notification into one string, so a whole sequence can be checked with a single
// EXPECT_EQ. For example, subject "firefox", allowed and browser give "answered firefox allowed
// browser"; a decline without browser gives "answered zed declined".
class RecordingListener final : public AlwaysAllowListener {
public:
    // Ordered log of notifications; tests expect it to stay empty whenever nothing should reach
    // the monitor.
    std::vector<std::string> heard;
    void noteAlwaysAnswered(const std::string& subject, bool allowed, bool browser) override
    {
        heard.push_back("answered " + subject + (allowed ? " allowed" : " declined") + (browser ? " browser" : ""));
    }
    void noteAlwaysRemoved(const std::string& subject) override { heard.push_back("removed " + subject); }
};

// Members are built in declaration order, so calls exists before judging takes it by reference.
class RemoteJudgementTest : public GateFixture {
protected:
    std::shared_ptr<GatedCalls> calls = std::make_shared<GatedCalls>(*gate, *supa, queue, queue.clock());
    FakeRunningApps apps;
    RecordingListener listener;
    std::map<std::string, std::string> categories;
    // The category lookup reads the categories map when it is called, not when it is built, so a
    // test can fill categories after construction; an unknown bundle gives nullopt.
    std::shared_ptr<RemoteJudgement> judging = std::make_shared<RemoteJudgement>(*gate, *calls, *supa, apps, queue,
        [this](const std::string& bundle) -> std::optional<std::string> {
            const auto found = categories.find(bundle);
            return found == categories.end() ? std::nullopt : std::optional(found->second);
        },
        listener);

    // Installs a session whose time value is an hour past now; tests that skip this call exercise
    // the signed-out path.
    void signIn()
    {
        gate->install(AuthSession{"access-1", "refresh-1", nowSeconds() + 3600, "u1", "u1@example.com"});
    }
    // The bodies sent to the planning function.
    std::vector<json> sent() const
    {
        std::vector<json> out;
        // json::parse throws on a body that is not JSON, so every recorded request must carry a
        // JSON body.
        for (const auto& request : http.requests()) out.push_back(json::parse(request.body));
        return out;
    }
    // EXPECT_TRUE flags a callback that did not fire while the queue drained; the ok(true)
    // fallback only keeps the test running after that failure.
    WriteResult write(const std::string& subject, std::optional<std::string> bundle, bool allowed)
    {
        std::optional<WriteResult> result;
        judging->writeAlways(subject, bundle, allowed, [&](WriteResult r) { result = r; });
        queue.runUntilIdle();
        EXPECT_TRUE(result);
        return result.value_or(WriteResult::ok(true));
    }
    // The {"none", -1} fallback matches no real answer in these tests, so a missing callback also
    // fails the caller's comparison.
    std::pair<std::string, double> askPage(const PageJudge::Request& request)
    {
        std::optional<std::pair<std::string, double>> answer;
        judging->askPage(request, [&](const std::string& verdict, double confidence) { answer = {verdict, confidence}; });
        queue.runUntilIdle();
        EXPECT_TRUE(answer);
        return answer.value_or(std::pair{"none", -1.0});
    }
    // Always answers with a relevant verdict and returns the last recorded body, so callers check
    // only what was sent, not the verdict.
    json askForeground(std::optional<std::string> appName, std::optional<std::string> host, std::optional<std::string> title,
        std::optional<std::string> excerpt)
    {
        http.enqueue(200, R"({"verdict":"relevant","confidence":0.9})");
        judging->askForeground(appName, host, title, excerpt, [](const std::string&, double) {});
        queue.runUntilIdle();
        return sent().back();
    }
};

// All five calls are queued before a single runUntilIdle. Each gets its empty answer: null rows,
// false, failed(), and "uncertain" with confidence 0 for both asks, which int(c) turns into
// "uncertain0".
TEST_F(RemoteJudgementTest, SignedOutEveryCallGivesItsEmptyAnswerWithoutARequest)
{
    std::vector<std::string> answers;
    judging->listAlways([&](RemoteJudgement::Rows rows) { answers.push_back(rows ? "rows" : "none"); });
    judging->removeAlways("xcode", [&](bool ok) { answers.push_back(ok ? "removed" : "not removed"); });
    judging->writeAlways("xcode", std::nullopt, true, [&](WriteResult r) { answers.push_back(r == WriteResult::failed() ? "failed" : "other"); });
    judging->askForeground("Xcode", std::nullopt, "main.cpp", std::nullopt, [&](const std::string& v, double c) { answers.push_back(v + std::to_string(int(c))); });
    judging->askPage({"youtube.com", "", DualUse::Page::item, {}, {}, {}}, [&](const std::string& v, double c) { answers.push_back(v + std::to_string(int(c))); });
    queue.runUntilIdle();
    // Answers arrive in the same order as the calls.
    EXPECT_EQ(answers, (std::vector<std::string>{"none", "not removed", "failed", "uncertain0", "uncertain0"}));
    EXPECT_TRUE(http.requests().empty());
    EXPECT_TRUE(listener.heard.empty());
}

// With allowed set to true, subjects are checked locally and no request goes out. A site-like
// subject is refused as site, a blank one fails, and "Netflix" or a bundle in the games category
// is refused as a distractor. With allowed false, the same subjects are sent.
TEST_F(RemoteJudgementTest, AllowedSubjectsAreTestedBeforeSendingAndDeclinesAlwaysGo)
{
    signIn();
    categories["com.example.game"] = "public.app-category.games";
    categories["com.tinyspeck.slackmacgap"] = "public.app-category.entertainment";
    EXPECT_EQ(write("docs.example.com", std::nullopt, true), WriteResult::refused(Refusal::site));
    EXPECT_EQ(write("  ", std::nullopt, true), WriteResult::failed());
    EXPECT_EQ(write("Netflix", std::nullopt, true), WriteResult::refused(Refusal::distractor));
    EXPECT_EQ(write("Puzzle Quest", std::string("com.example.game"), true), WriteResult::refused(Refusal::distractor));
    EXPECT_TRUE(http.requests().empty()) << "refused before sending";
    EXPECT_TRUE(listener.heard.empty());

    http.enqueue(200, R"({"ok":true,"browser":false})");
    http.enqueue(200, R"({"ok":true,"browser":false})");
    http.enqueue(200, R"({"ok":true,"browser":false})");
    EXPECT_EQ(write("docs.example.com", std::nullopt, false), WriteResult::ok(false));
    // The blank subject is trimmed and sent as "", as bodies[1] shows.
    EXPECT_EQ(write("  ", std::nullopt, false), WriteResult::ok(false));
    // A bundle whose category is entertainment is not refused locally; it goes out with its
    // bundle.
    EXPECT_EQ(write("Slack", std::string("com.tinyspeck.slackmacgap"), true), WriteResult::ok(false)) << "work chat stays allowable";
    const auto bodies = sent();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0]["action"], "add_always_allow");
    EXPECT_EQ(bodies[0]["subject"], "docs.example.com");
    EXPECT_EQ(bodies[0]["allowed"], false);
    EXPECT_EQ(bodies[1]["subject"], "");
    EXPECT_EQ(bodies[2]["bundle"], "com.tinyspeck.slackmacgap");
}

// With no bundle given, a running app whose name matches the subject after trimming and ignoring
// case supplies one: " Visual Studio Code " matches "visual studio code". "Zed" matches no running
// app, so its body has no bundle key at all.
TEST_F(RemoteJudgementTest, AWriteWithoutABundleSendsTheRunningApplications)
{
    signIn();
    apps.add(AppInstance{.pid = 7, .bundleId = std::string("com.microsoft.VSCode"), .name = std::string(" Visual Studio Code ")});
    http.enqueue(200, R"({"ok":true,"browser":false})");
    http.enqueue(200, R"({"ok":true,"browser":false})");
    write("visual studio code", std::nullopt, true);
    write("Zed", std::nullopt, true);
    const auto bodies = sent();
    EXPECT_EQ(bodies[0]["bundle"], "com.microsoft.VSCode");
    EXPECT_FALSE(bodies[1].contains("bundle"));
}

// Maps replies to results. A 200 with ok and browser true gives ok(true). A 422 always_refused
// with reason "site" gives refused(site); without a reason it gives refused(distractor). A 422
// with another error, a 500 even with ok true, and a 200 lacking ok all give failed().
TEST_F(RemoteJudgementTest, TheReplyDecidesWhatTheMonitorHears)
{
    signIn();
    http.enqueue(200, R"({"ok":true,"browser":true})");
    http.enqueue(422, R"({"error":"always_refused","reason":"site"})");
    http.enqueue(422, R"({"error":"always_refused"})");
    http.enqueue(422, R"({"error":"other"})");
    http.enqueue(500, R"({"ok":true})");
    http.enqueue(200, R"({"browser":true})");
    EXPECT_EQ(write("Firefox", std::nullopt, true), WriteResult::ok(true));
    EXPECT_EQ(write("Zed", std::nullopt, true), WriteResult::refused(Refusal::site));
    EXPECT_EQ(write("Mail", std::nullopt, true), WriteResult::refused(Refusal::distractor));
    EXPECT_EQ(write("Notes", std::nullopt, true), WriteResult::failed());
    EXPECT_EQ(write("Notes", std::nullopt, true), WriteResult::failed());
    EXPECT_EQ(write("Notes", std::nullopt, true), WriteResult::failed());
    // Only the first three replies reach the listener, with the subject lowercased; both refusals
    // are heard as declined.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"answered firefox allowed browser", "answered zed declined", "answered mail declined"}));
}

// A list reply without an "allows" key gives null rows. Here the two entries "Xcode" and " xcode "
// come back as one row. A removal reply of {"done":true} counts as kept and {"ok":true} as
// removed; only the removal that succeeded is heard.
TEST_F(RemoteJudgementTest, ListAndRemovalCountOnlyClearAnswers)
{
    signIn();
    std::vector<std::string> answers;
    const auto list = [&] {
        judging->listAlways([&](RemoteJudgement::Rows rows) { answers.push_back(rows ? std::to_string(rows->size()) + " rows" : "none"); });
        queue.runUntilIdle();
    };
    const auto remove = [&](const std::string& subject) {
        judging->removeAlways(subject, [&](bool ok) { answers.push_back(ok ? "removed" : "kept"); });
        queue.runUntilIdle();
    };
    http.enqueue(200, R"({"alwaysCandidates":["xcode"]})");
    list();
    http.enqueue(200, R"({"allows":[{"subject":"Xcode","browser":false},{"subject":" xcode ","browser":true}]})");
    list();
    http.enqueue(200, R"({"done":true})");
    remove("Xcode");
    http.enqueue(200, R"({"ok":true})");
    remove(" Xcode ");
    EXPECT_EQ(answers, (std::vector<std::string>{"none", "1 rows", "kept", "removed"}));
    // The second removal's body carries " Xcode " trimmed and lowercased, while the listener gets
    // the subject exactly as passed.
    EXPECT_EQ(sent().back()["subject"], "xcode");
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"removed  Xcode "})) << "the monitor normalises it itself";
}

// The verdict and the confidence are read independently of each other. A reply with only a
// confidence keeps 0.9 under "uncertain", and a missing or non-numeric confidence gives 0. A
// non-object body, a non-JSON body or a non-200 status each give ("uncertain", 0), and unknown
// keys such as "more" are ignored.
TEST_F(RemoteJudgementTest, AnAskIsAnsweredFromTheReplyOrUncertainOnAnyFailure)
{
    signIn();
    const PageJudge::Request request{"youtube.com", "Kalman filter", DualUse::Page::item, std::nullopt, std::nullopt, std::nullopt};
    struct Case {
        int status;
        const char* body;
        std::pair<std::string, double> answer;
    };
    const Case cases[] = {
        {200, R"({"verdict":"relevant","confidence":0.8,"more":1})", {"relevant", 0.8}},
        {200, R"({"verdict":"distracting"})", {"distracting", 0}},
        {200, R"({"confidence":0.9})", {"uncertain", 0.9}},
        {200, R"({"verdict":7,"confidence":"high"})", {"uncertain", 0}},
        {200, R"([1,2])", {"uncertain", 0}},
        {200, "not json", {"uncertain", 0}},
        {500, R"({"verdict":"relevant","confidence":1})", {"uncertain", 0}},
    };
    for (const auto& c : cases) {
        http.enqueue(c.status, c.body);
        EXPECT_EQ(askPage(request), c.answer) << c.body;
    }
}

TEST_F(RemoteJudgementTest, ForegroundBodiesCarryWhatIsGivenAndTheCommitmentsWorkspace)
{
    signIn();
    // With nothing given, "foreground" is an empty object rather than absent.
    EXPECT_EQ(askForeground(std::nullopt, std::nullopt, std::nullopt, std::nullopt)["foreground"], json::object());
    // The empty app name and the whitespace-only excerpt are both dropped; the title is kept.
    const json titled = askForeground(std::string(""), std::nullopt, std::string("main.cpp"), std::string(" \n\t "));
    EXPECT_EQ(titled["foreground"], (json{{"title", "main.cpp"}}));
    EXPECT_FALSE(titled.contains("excerpt")) << "blank excerpts are not sent";
    EXPECT_FALSE(titled.contains("workspace"));
    EXPECT_EQ(titled["action"], "classify_foreground");

    ActiveWorkspaceSession planned;
    planned.commitmentId = "c1";
    // Fifteen planned subjects; the body carries only the first twelve, sent as "Tool 1" through
    // "Tool 12".
    for (int i = 1; i <= 15; ++i) planned.plannedSubjects.push_back({WorkspaceSubject::Kind::app, "tool " + std::to_string(i)});
    ActiveWorkspaceSession other;
    other.commitmentId = "c2";
    other.sessionAddedSubjects.push_back({WorkspaceSubject::Kind::website, "elsewhere.com"});
    std::optional<std::string> commitment = "c1";
    // The hooks are called at each ask, and they capture commitment by reference, so changing it
    // later changes the next body.
    judging->hooks.liveCommitmentId = [&] { return commitment; };
    judging->hooks.plannedWorkspace = [&] { return std::optional(planned); };
    judging->hooks.dynamicWorkspace = [&] { return std::optional(other); };
    // The excerpt is 5 + 900 = 905 characters, and 800 of them are sent.
    const json named = askForeground(std::string("Tool 3"), std::nullopt, std::nullopt, std::string("word ") + std::string(900, 'x'));
    ASSERT_EQ(named["workspace"].size(), 12u);
    EXPECT_EQ(named["workspace"][0], "Tool 1");
    EXPECT_EQ(named["workspace"][11], "Tool 12");
    EXPECT_EQ(named["excerpt"].get<std::string>().size(), 800u) << "the newest 800 characters";

    // Under c2, the planned workspace (c1) contributes no names; only the dynamic session's added
    // website is sent.
    commitment = "c2";
    const json theirs = askForeground(std::string("Tool 3"), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(theirs["workspace"], (json{"elsewhere.com"})) << "another commitment's plan gives no names";
}

// pageBody keeps empty strings such as title "" and query "", and omits every nullopt. The fourth
// request value becomes "query", the fifth "searchedFor" and the sixth "excerpt", and kind is
// written as "search" or "item".
TEST_F(RemoteJudgementTest, PageBodiesSendEveryValueThatExists)
{
    EXPECT_EQ(RemoteJudgement::pageBody({"youtube.com", "", DualUse::Page::search, std::string(""), std::nullopt, std::nullopt}),
        json::parse(R"({"foreground":{"host":"youtube.com","title":"","page":{"kind":"search","query":""}}})"));
    EXPECT_EQ(RemoteJudgement::pageBody({"youtube.com", "Kalman", DualUse::Page::item, std::nullopt, std::string("kalman filter"), std::string("text")}),
        json::parse(R"({"foreground":{"host":"youtube.com","title":"Kalman","page":{"kind":"item","searchedFor":"kalman filter","excerpt":"text"}}})"));
}

} // namespace
