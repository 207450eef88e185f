/*
 * Tests LiveDisplayOptions against a fake settings portal that each test registers on the session
 * bus under the portal's well-known name, then feeds through Read replies and SettingChanged
 * signals. It also checks the ranges that LiveLocaleFormats answers for. SetUp exports the fake,
 * queues for the name and waits until it holds it, so any LiveDisplayOptions built inside a test
 * body finds the fake. Bus traffic is delivered only while an event loop runs, so the tests spin
 * one before checking a result.
 */
#include "kit/LiveDisplayOptions.h"
#include "kit/LiveLocaleFormats.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEventLoop>
#include <QMap>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// Polls every 2 ms and quits once done holds or the limit passes; it does not report which, so
// callers check the condition again afterwards.
void spinUntil(const std::function<bool()>& done, int limitMs = 3000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop for a fixed time so that queued bus messages get delivered, even though
// there is no condition to wait for.
void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// A settings portal of our own on the test session's bus, answering Read
// the way Debian 12's portal does: the value inside a second variant.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keys are "group/key", so Read for "org.freedesktop.appearance" and "color-scheme" looks up
    // "org.freedesktop.appearance/color-scheme".
    QMap<QString, QVariant> values;

public slots:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        // A key that was never set answers 0u instead of an error.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(values.value(group + "/" + key, QVariant(0u)))));
    }
};

class LiveDisplayOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips rather than fails, so the suite still passes on machines without a session bus.
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus (run under scripts/test-session)";
        // A separate named connection gives the fake portal a unique name of its own, which the
        // stranger test relies on to tell its signals from other senders.
        portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        ASSERT_TRUE(portalBus.registerObject(kPath, &portal, QDBusConnection::ExportAllSlots));
        // Test processes run side by side on one bus: wait in line for the name.
        portalBus.interface()->registerService(kService, QDBusConnectionInterface::QueueService,
                                               QDBusConnectionInterface::DontAllowReplacement);
        // Queued registration may not take effect at once: the name counts as ours only when its
        // owner is this connection's unique name.
        auto owned = [this] { return portalBus.interface()->serviceOwner(kService).value() == portalBus.baseService(); };
        spinUntil(owned, 20000);
        ASSERT_TRUE(owned());
    }

    void TearDown() override
    {
        // Closing the named connections releases the portal name for the next process waiting in
        // line.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    }

    // Builds a SettingChanged signal as the portal would emit it, from the portal's path and
    // interface, with the value wrapped in a variant.
    static QDBusMessage change(const QString& group, const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        return signal;
    }

    FakePortal portal;
    // Starts as an empty, unconnected connection until SetUp opens the real one.
    QDBusConnection portalBus{QString()};
};

TEST_F(LiveDisplayOptionsTest, ReadsThePortalAndFollowsItsChanges)
{
    // Values are set before the options object exists, so its first reads see them; 1u for
    // color-scheme is read as dark, and 2u below as not dark.
    portal.values["org.freedesktop.appearance/color-scheme"] = 1u;
    portal.values["org.gnome.desktop.interface/enable-animations"] = false;
    LiveDisplayOptions options;
    int changes = 0;
    // The subscription is kept in a local so the callback stays registered for the whole test.
    auto subscription = options.onChanged([&] { ++changes; });
    spinUntil([&] { return options.prefersDark() && options.reduceMotion(); });
    EXPECT_TRUE(options.prefersDark());
    EXPECT_TRUE(options.reduceMotion());
    EXPECT_FALSE(options.increaseContrast());
    EXPECT_GE(changes, 1);

    // Changes arrive as signals from the portal's connection, not by editing values, so these
    // exercise the change path and not Read.
    portalBus.send(change("org.gnome.desktop.a11y.interface", "high-contrast", true));
    portalBus.send(change("org.freedesktop.appearance", "color-scheme", 2u));
    spinUntil([&] { return options.increaseContrast() && !options.prefersDark(); });
    EXPECT_TRUE(options.increaseContrast());
    EXPECT_FALSE(options.prefersDark());
}

TEST_F(LiveDisplayOptionsTest, IgnoresChangesSentByAnyoneButThePortal)
{
    LiveDisplayOptions options;
    // Gives the options time to finish their first reads before the stranger speaks.
    spinFor(100);
    auto stranger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stranger"));
    stranger.send(change("org.freedesktop.appearance", "color-scheme", 1u));
    // Long enough for the stranger's signal to have arrived, had it been accepted.
    spinFor(150);
    EXPECT_FALSE(options.prefersDark());
    // The same signal sent from the portal's connection is taken.
    portalBus.send(change("org.freedesktop.appearance", "color-scheme", 1u));
    spinUntil([&] { return options.prefersDark(); });
    EXPECT_TRUE(options.prefersDark());
}

TEST(LiveDisplayOptionsWithoutPortalTest, EverythingStaysOff)
{
    // A bus that is not connected stands for a desktop without a portal.
    LiveDisplayOptions options(QDBusConnection(QStringLiteral("nowhere")));
    EXPECT_FALSE(options.prefersDark());
    EXPECT_FALSE(options.increaseContrast());
    EXPECT_FALSE(options.reduceMotion());
    EXPECT_FALSE(options.reduceTransparency());
}

TEST(LiveLocaleFormatsTest, AnswersForEveryValidInputAndNothingElse)
{
    LiveLocaleFormats locale;
    // Only checks that the minutes appear, whatever hour style the locale uses.
    EXPECT_NE(locale.shortTime(14, 30).find("30"), std::string::npos);
    EXPECT_FALSE(locale.monthName(3).empty());
    // Months are valid from 1 to 12 and weekdays from 1 to 7; anything outside gives an empty
    // string.
    EXPECT_TRUE(locale.monthName(13).empty());
    EXPECT_FALSE(locale.weekdayName(7).empty());
    EXPECT_TRUE(locale.weekdayName(0).empty());
    EXPECT_FALSE(locale.shortWeekdayName(2).empty());
    EXPECT_TRUE(locale.shortWeekdayName(8).empty());
    EXPECT_EQ(locale.dayKey(std::chrono::system_clock::now()).size(), 10u);
}

#include "LiveDisplayOptionsTest.moc"
