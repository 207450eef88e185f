#include "FakeAccessibilityReader.h"
#include "FakeRunningApps.h"
#include "FakeUserDefaults.h"
#include "InlineSerialQueue.h"
#include "TestMainQueue.h"
#include "sensing/LiveBrowserTabReader.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A remote-debugging endpoint on the loopback interface answering canned
// bodies by path, on a thread of its own.
class FakeDevTools {
public:
    explicit FakeDevTools(std::map<std::string, std::string> replies) : replies_(std::move(replies))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeDevTools()
    {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    std::vector<std::string> paths()
    {
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    void serve()
    {
        while (!stop_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            const auto start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            {
                std::lock_guard lock(mutex_);
                paths_.push_back(path);
            }
            const auto it = replies_.find(path);
            const std::string body = it == replies_.end() ? "not found" : it->second;
            const std::string reply = std::string(it == replies_.end() ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK")
                + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    std::map<std::string, std::string> replies_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> paths_;
};

const std::string kVersion = R"({"Browser":"Chrome/120.0.6099.109"})";
const std::string kList = R"([{"id":"A1","type":"page","title":"Inbox","url":"https://mail.example.com/"},
                              {"id":"../x","type":"page","title":"Odd","url":"https://odd.example/"}])";

} // namespace

class LiveBrowserTabReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apps.add({77, std::string("com.google.Chrome"), "Google Chrome", std::nullopt, ActivationPolicy::regular});
        defaults.set(LiveBrowserTabReader::kPortKey, endpoint.port());
    }

    TestMainQueue queue;
    InlineSerialQueue requests; // the endpoint answers from its own thread
    FakeDevTools endpoint{{{"/json/version", kVersion}, {"/json/list", kList}, {"/json/close/A1", "Target is closing"}}};
    FakeRunningApps apps;
    FakeUserDefaults defaults;
    LiveBrowserTabReader reader{apps, defaults, queue, requests};
};

TEST_F(LiveBrowserTabReaderTest, TheActiveTabIsThePageTitledAsTheFrontWindow)
{
    apps.setTitle(77, "Inbox - Google Chrome");
    EXPECT_EQ(reader.readActiveTab(77), std::nullopt) << "the first read only asks for the list";
    queue.runUntilIdle(); // the list comes back
    EXPECT_EQ(reader.readActiveTab(77), (BrowserTab::Tab{"https://mail.example.com/", "Inbox"}));
    EXPECT_EQ(reader.activeByName("com.google.Chrome"), (BrowserTab::Tab{"https://mail.example.com/", "Inbox"}));
    EXPECT_FALSE(reader.closeActiveTab(77, "https://other.example.com/")) << "the tab in front is no longer the caught one";
    EXPECT_NE(endpoint.paths().back(), "/json/close/A1");
    EXPECT_TRUE(reader.closeActiveTab(77, "https://mail.example.com/"));
    EXPECT_EQ(endpoint.paths().back(), "/json/close/A1");
    EXPECT_EQ(reader.readActiveTab(77), std::nullopt) << "a closed tab is not read again";
}

TEST_F(LiveBrowserTabReaderTest, APrivateWindowIsNeverAskedAbout)
{
    apps.setTitle(77, "Inbox - Google Chrome (Incognito)");
    EXPECT_EQ(reader.readActiveTab(77), std::nullopt);
    EXPECT_FALSE(reader.closeActiveTab(77, "https://mail.example.com/"));
    EXPECT_TRUE(endpoint.paths().empty());
}

TEST_F(LiveBrowserTabReaderTest, NothingIsReadWithoutTheUsersPortOrFromAHeadlessBrowser)
{
    apps.setTitle(77, "Inbox - Google Chrome");
    defaults.remove(LiveBrowserTabReader::kPortKey);
    EXPECT_EQ(reader.readActiveTab(77), std::nullopt);
    EXPECT_TRUE(endpoint.paths().empty());

    FakeDevTools headless{{{"/json/version", R"({"Browser":"HeadlessChrome/120.0"})"}, {"/json/list", kList}}};
    defaults.set(LiveBrowserTabReader::kPortKey, headless.port());
    EXPECT_EQ(reader.readActiveTab(77), std::nullopt);
    EXPECT_EQ(headless.paths(), std::vector<std::string>{"/json/version"});
}

TEST_F(LiveBrowserTabReaderTest, AnIdThatIsNotAPlainTokenIsNeverPutInARequest)
{
    apps.setTitle(77, "Odd - Google Chrome");
    EXPECT_FALSE(reader.closeActiveTab(77, "https://odd.example/"));
    queue.runUntilIdle();
    EXPECT_FALSE(reader.closeActiveTab(77, "https://odd.example/"));
    EXPECT_EQ(endpoint.paths(), (std::vector<std::string>{"/json/version", "/json/list", "/json/version", "/json/list"}));
}

TEST_F(LiveBrowserTabReaderTest, AClosedPortGivesNoTab)
{
    int free = 0;
    {
        FakeDevTools gone{{}};
        free = gone.port();
    }
    defaults.set(LiveBrowserTabReader::kPortKey, free);
    apps.setTitle(77, "Inbox - Google Chrome");
    EXPECT_EQ(reader.readActiveTab(77), std::nullopt);
    queue.runUntilIdle();
    EXPECT_EQ(reader.readActiveTab(77), std::nullopt);
}

TEST_F(LiveBrowserTabReaderTest, AListThatComesBackAfterTheReaderIsGoneIsDropped)
{
    std::vector<std::function<void()>> held;
    struct HeldQueue final : SerialQueue {
        std::vector<std::function<void()>>& items;
        explicit HeldQueue(std::vector<std::function<void()>>& items) : items(items) {}
        void async(std::function<void()> work) override { items.push_back(std::move(work)); }
    } later{held};
    apps.setTitle(77, "Inbox - Google Chrome");
    {
        LiveBrowserTabReader gone{apps, defaults, queue, later};
        EXPECT_EQ(gone.readActiveTab(77), std::nullopt);
        EXPECT_EQ(gone.readActiveTab(77), std::nullopt);
    }
    ASSERT_EQ(held.size(), 1u) << "one request at a time";
    held.front()();
    queue.runUntilIdle(); // nothing to touch any more
    EXPECT_EQ(endpoint.paths(), (std::vector<std::string>{"/json/version", "/json/list"}));
}

// ---- The accessibility route: no debugging port, the bus on.

namespace {

using Ax = FakeAccessibilityReader;

} // namespace

class LiveBrowserTabReaderAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apps.add({77, std::string("com.google.Chrome"), "Google Chrome", std::nullopt, ActivationPolicy::regular});
        apps.setTitle(77, "Issues - Google Chrome");
    }

    // A browser window: its toolbar with the address field, then the page,
    // whose own field comes first in no search.
    void browserWindow(std::optional<std::string> address, Ax::NodePtr beforeToolbar = nullptr)
    {
        auto toolbar = Ax::node("AXGroup", std::nullopt, {Ax::node("AXGroup"), Ax::node("AXTextField", std::move(address))});
        auto page = Ax::node("AXWebArea", std::nullopt, {Ax::node("AXTextField", std::string("typed into the page"))});
        std::vector<Ax::NodePtr> children{toolbar, page};
        if (beforeToolbar) children.insert(children.begin(), beforeToolbar);
        auto window = Ax::node("AXWindow", std::nullopt, std::move(children));
        auto& app = accessibility.addApp(77);
        app.root->children = {window};
        app.focusedWindow = window;
    }

    FakeRunningApps apps;
    FakeUserDefaults defaults; // no debugging port
    Ax accessibility;
    TestMainQueue queue;
    InlineSerialQueue requests;
    LiveBrowserTabReader reader{apps, defaults, queue, requests, &accessibility};
};

TEST_F(LiveBrowserTabReaderAccessibilityTest, TheAddressFieldGivesTheAddressAndTheWindowTheTitle)
{
    browserWindow("github.com/zelkor/issues?q=open");
    EXPECT_EQ(reader.readActiveTab(77), (BrowserTab::Tab{"https://github.com/", "Issues"}));
    browserWindow("http://127.0.0.1:8080/admin");
    EXPECT_EQ(reader.activeByName("com.google.Chrome"), (BrowserTab::Tab{"http://127.0.0.1:8080/admin", "Issues"}));
    EXPECT_FALSE(reader.closeActiveTab(77, "http://127.0.0.1:8080/admin")) << "no tab is closed this way";
}

TEST_F(LiveBrowserTabReaderAccessibilityTest, NothingIsReadFromAPrivateWindowWithTheBusOffOrWithoutAnAddressField)
{
    browserWindow("github.com");
    apps.setTitle(77, "Issues - Google Chrome (Incognito)");
    EXPECT_EQ(reader.readActiveTab(77), std::nullopt);
    EXPECT_EQ(accessibility.messages, 0) << "a private window is never asked about";

    apps.setTitle(77, "Issues - Google Chrome");
    accessibility.enabled = false;
    EXPECT_EQ(reader.readActiveTab(77), std::nullopt);
    EXPECT_EQ(accessibility.messages, 0);
    accessibility.enabled = true;

    browserWindow(std::nullopt); // only the page's own field has text
    EXPECT_EQ(reader.readActiveTab(77), std::nullopt);

    auto secret = Ax::with(Ax::node("AXTextField", std::string("hunter2.example")), AXAttribute::subrole, "AXSecureTextField");
    browserWindow(std::nullopt, secret);
    const int valueReadsBefore = accessibility.valueReads;
    EXPECT_EQ(reader.readActiveTab(77), std::nullopt);
    EXPECT_EQ(accessibility.valueReads, valueReadsBefore + 1) << "only the empty address field is asked, never the secret one";
}

TEST(LiveBrowserTabReaderAddressTest, AnAddressFieldsTextNamesAnAddressOnlyWhenItNamesAHost)
{
    struct Case {
        const char* text;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {"https://mail.example.com/inbox", "https://mail.example.com/inbox"},
        {"  chrome://settings/  ", "chrome://settings/"},
        {"news.example.org/world/today", "https://news.example.org/"},
        {"example.com?q=1", "https://example.com/"},
        {"localhost:3000/app", "https://localhost:3000/"},
        {"how to focus", std::nullopt},
        {"focus", std::nullopt},
        {"", std::nullopt},
        {"://nothing", std::nullopt},
        {"ex ample.com", std::nullopt},
        {"exa\"mple.com/", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LiveBrowserTabReader::addressOf(c.text), c.address) << c.text;
}
