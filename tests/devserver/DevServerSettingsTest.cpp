/*
 * Checks DevServerSettings::fromArguments: which of command line, environment and built-in
 * defaults wins, which inputs it refuses, and the exact error text when an option has no value.
 * Each case goes through a helper that fixes HOME and adds a program name.
 */
#include "DevServerSettings.h"

#include <gtest/gtest.h>

namespace {

std::optional<DevServerSettings> parse(const QStringList& args, const std::vector<std::pair<QString, QString>>& env, QString* error)
{
    // Only HOME is set at first, so the default data folder comes from "/home/u" and not from the
    // machine running the test.
    QProcessEnvironment environment;
    environment.insert("HOME", "/home/u");
    for (const auto& [name, value] : env) environment.insert(name, value);
    // The program name is put first because fromArguments reads the list as a full argument
    // vector.
    return DevServerSettings::fromArguments(QStringList{"zelkor-devserver"} + args, environment, error);
}

} // namespace

TEST(DevServerSettingsTest, CommandLineBeatsEnvironmentBeatsDefaults)
{
    QString error;
    auto defaults = parse({}, {}, &error);
    ASSERT_TRUE(defaults) << error.toStdString();
    EXPECT_EQ(defaults->port, 54321);
    EXPECT_EQ(defaults->publishableKey, "sb_publishable_zelkor_local");
    EXPECT_EQ(defaults->dataDir, "/home/u/.local/share/zelkor-devserver");
    EXPECT_TRUE(defaults->jwtSecret.empty());
    EXPECT_TRUE(defaults->adminKey.empty()) << "test controls are off unless asked for";

    // XDG_DATA_HOME, when set, replaces HOME/.local/share as the parent of the data folder, and
    // port 0 is accepted.
    auto fromEnv = parse({}, {{"ZELKOR_DEVSERVER_PORT", "0"}, {"XDG_DATA_HOME", "/xdg"}, {"ZELKOR_DEVSERVER_PUBLISHABLE_KEY", "k1"}}, &error);
    ASSERT_TRUE(fromEnv);
    EXPECT_EQ(fromEnv->port, 0);
    EXPECT_EQ(fromEnv->dataDir, "/xdg/zelkor-devserver");
    EXPECT_EQ(fromEnv->publishableKey, "k1");

    // The environment's port 9 loses to --port 8000 on the command line.
    auto fromArgs = parse({"--port", "8000", "--data-dir", "/d", "--publishable-key", "k2"}, {{"ZELKOR_DEVSERVER_PORT", "9"}}, &error);
    ASSERT_TRUE(fromArgs);
    EXPECT_EQ(fromArgs->port, 8000);
    EXPECT_EQ(fromArgs->dataDir, "/d");
    EXPECT_EQ(fromArgs->publishableKey, "k2");
}

TEST(DevServerSettingsTest, RefusesMalformedSettingsAndShortSecrets)
{
    // Each case must fail and leave an error: a port above 65535, an unknown flag, a port that is
    // not a number, a short JWT secret, an identity-token issuer with no secret, a short admin
    // key, and a key containing a blank.
    const std::vector<std::pair<QStringList, std::vector<std::pair<QString, QString>>>> cases = {
        {{"--port", "70000"}, {}},
        {{"--verbose"}, {}},
        {{}, {{"ZELKOR_DEVSERVER_PORT", "x"}}},
        {{}, {{"ZELKOR_DEVSERVER_JWT_SECRET", "short"}}},
        {{"--id-token-issuer", "https://issuer.test"}, {}},
        {{}, {{"ZELKOR_DEVSERVER_ADMIN_KEY", "short"}}},
        {{"--publishable-key", "has blank"}, {}},
    };
    for (const auto& [args, env] : cases) {
        QString error;
        EXPECT_FALSE(parse(args, env, &error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DevServerSettingsTest, NamesTheOptionThatIsMissingItsValue)
{
    // "--data" is only a prefix of "--data-dir" and must be reported as unknown, not matched to
    // it.
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{"--port"}, "--port needs a value"},
        {{"--port", "1", "--data-dir"}, "--data-dir needs a value"},
        {{"--publishable-key"}, "--publishable-key needs a value"},
        {{"--id-token-issuer"}, "--id-token-issuer needs a value"},
        {{"--data"}, "unknown argument --data"},
    };
    for (const auto& [args, message] : cases) {
        QString error;
        EXPECT_FALSE(parse(args, {}, &error)) << args.join(' ').toStdString();
        EXPECT_EQ(error, message);
    }
}
