/*
 * Checks how BackendConfig is loaded and judged. Environment variables beat user defaults, which
 * in turn beat the built-in local backend. The site URL must be a bare https origin. The backend
 * URL must be https, or plain http to this machine, and the realtime websocket URL is derived from
 * it.
 */
#include "FakeUserDefaults.h"
#include "backend/BackendConfig.h"

#include <gtest/gtest.h>
#include <map>

namespace {

struct UrlCase {
    const char* url;
    bool usable;
    const char* realtime; // when usable
};
void PrintTo(const UrlCase& c, std::ostream* out) { *out << c.url; }

class BackendUrlTest : public ::testing::TestWithParam<UrlCase> {};

} // namespace

TEST(BackendConfigTest, EnvironmentThenDefaultsThenTheLocalBackend)
{
    FakeUserDefaults defaults;
    std::map<std::string, std::string> environment;
    // A variable absent from the map reads as unset.
    auto lookup = [&](const std::string& name) -> std::optional<std::string> {
        auto it = environment.find(name);
        if (it == environment.end()) return std::nullopt;
        return it->second;
    };

    BackendConfig local = BackendConfig::load(defaults, lookup);
    EXPECT_EQ(local.baseURL, "http://127.0.0.1:54321");
    EXPECT_EQ(local.publishableKey, "sb_publishable_zelkor_local");

    defaults.set("ZelkorBackendURL", "https://project.example.com/");
    defaults.set("ZelkorPublishableKey", "pk_defaults");
    environment["ZELKOR_PUBLISHABLE_KEY"] = "";
    BackendConfig fromDefaults = BackendConfig::load(defaults, lookup);
    // The trailing slash from defaults is trimmed.
    EXPECT_EQ(fromDefaults.baseURL, "https://project.example.com");
    EXPECT_EQ(fromDefaults.publishableKey, "pk_defaults"); // an empty variable counts as unset

    environment["ZELKOR_BACKEND_URL"] = "http://localhost:9999";
    environment["ZELKOR_PUBLISHABLE_KEY"] = "pk_env";
    BackendConfig fromEnvironment = BackendConfig::load(defaults, lookup);
    EXPECT_EQ(fromEnvironment.baseURL, "http://localhost:9999");
    EXPECT_EQ(fromEnvironment.publishableKey, "pk_env");
}

TEST(BackendConfigTest, TheSiteIsAnHttpsOriginOrTheDefault)
{
    FakeUserDefaults defaults;
    std::optional<std::string> variable;
    auto lookup = [&](const std::string& name) { return name == "ZELKOR_SITE_URL" ? variable : std::nullopt; };
    EXPECT_EQ(BackendConfig::load(defaults, lookup).siteURL, "https://zelkor.app");
    defaults.set("ZelkorSiteURL", "https://site.example.com/");
    EXPECT_EQ(BackendConfig::load(defaults, lookup).siteURL, "https://site.example.com");
    // Plain http, a path, another scheme or no scheme are all refused, and the result is the
    // built-in default, not the valid value held in defaults.
    for (const char* refused : {"http://site.example.com", "https://site.example.com/path", "ftp://x.com", "site.example.com"}) {
        variable = refused;
        EXPECT_EQ(BackendConfig::load(defaults, lookup).siteURL, "https://zelkor.app") << refused;
    }
}

TEST_P(BackendUrlTest, PlainTransportOnlyOnThisMachine)
{
    // problem() explains a refusal in the failure message.
    const BackendConfig config{GetParam().url, "pk"};
    EXPECT_EQ(config.usable(), GetParam().usable) << config.problem().value_or("");
    EXPECT_EQ(config.realtimeURL(), GetParam().realtime);
}

// Plain http passes only for loopback hosts (localhost, [::1] and 127.x); anything else needs
// https. Host case is kept, http maps to ws and https to wss, and the key and protocol version are
// added to the query. A loopback-looking prefix of another host, user info before @, a path, a
// port past 65535 or a missing scheme is refused.
INSTANTIATE_TEST_SUITE_P(Urls, BackendUrlTest,
    ::testing::Values(UrlCase{"http://127.0.0.1:54321", true, "ws://127.0.0.1:54321/realtime/v1/websocket?apikey=pk&vsn=1.0.0"},
        UrlCase{"http://localhost:8000", true, "ws://localhost:8000/realtime/v1/websocket?apikey=pk&vsn=1.0.0"},
        UrlCase{"http://[::1]:8000", true, "ws://[::1]:8000/realtime/v1/websocket?apikey=pk&vsn=1.0.0"},
        UrlCase{"http://127.8.0.1", true, "ws://127.8.0.1/realtime/v1/websocket?apikey=pk&vsn=1.0.0"},
        UrlCase{"https://project.example.com", true, "wss://project.example.com/realtime/v1/websocket?apikey=pk&vsn=1.0.0"},
        UrlCase{"HTTPS://Project.Example.com:443", true, "wss://Project.Example.com:443/realtime/v1/websocket?apikey=pk&vsn=1.0.0"},
        UrlCase{"http://project.example.com", false, ""}, UrlCase{"http://127.0.0.1.example.com", false, ""}, UrlCase{"http://128.0.0.1", false, ""},
        UrlCase{"http://localhost@example.com", false, ""}, UrlCase{"https://example.com/rest", false, ""}, UrlCase{"ftp://127.0.0.1", false, ""},
        UrlCase{"https://example.com:99999", false, ""}, UrlCase{"example.com", false, ""}));
