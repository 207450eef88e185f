/*
 * Drives LivePowerEvents over a private dbus-daemon that plays both the system and the session
 * bus. A FakeLogind object answers Inhibit and GetSession, and separate connections act as logind,
 * the screen saver and an impostor. Signals are emitted by hand with emitSignal, and the four
 * subscriptions made in SetUp record the program's reactions as words in log. Whether an inhibitor
 * is still held is read from the pipe Inhibit handed out: its read end stays quiet while any copy
 * of the write end is open. SetUp waits for the first inhibitor before each case, and TearDown
 * destroys the LivePowerEvents before closing the named connections.
 */
#include "PrivateBus.h"
#include "SpinEventLoop.h"
#include "TestMainQueue.h"
#include "platform/LivePowerEvents.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Stands in for logind on the test's own bus.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override
    {
        if (held_ >= 0) ::close(held_);
    }
    // Counts Inhibit calls, including any where the pipe could not be made; a wake that takes the
    // inhibitor again brings it from 1 to 2.
    int inhibits = 0;

    // Whether the program still holds the last inhibitor it was given.
    bool inhibiting() const
    {
        if (held_ < 0) return false;
        // A zero timeout makes this a check, not a wait: a result of 0 means no event on the read
        // end, so some copy of the write end is still open.
        pollfd fd{held_, POLLIN, 0};
        return ::poll(&fd, 1, 0) == 0; // the other end closed: readable (end of file)
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString&, const QString&, const QString&, const QString&)
    {
        ++inhibits;
        int ends[2];
        // On failure an invalid descriptor goes back and held_ keeps watching the previous pipe.
        if (::pipe(ends) != 0) return {};
        // Only the newest inhibitor is watched: the previous read end is closed, so inhibiting()
        // no longer tells anything about an older write end.
        if (held_ >= 0) ::close(held_);
        held_ = ends[0];
        QDBusUnixFileDescriptor fd(ends[1]); // duplicates it
        ::close(ends[1]);
        // With ends[1] closed, the copy inside fd is the only write end left in this process, so
        // the pipe reads as released once every copy the program received is closed.
        return fd;
    }
    // Answers every session query with one fixed path; the lock case emits its PropertiesChanged
    // signals on that same path.
    QDBusObjectPath GetSession(const QString&) { return QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/_1")); }

private:
    int held_ = -1;
};

// The signal's sender is the unique name of the given connection, so sending from spoof yields a
// signal whose sender owns neither well-known name.
void emitSignal(QDBusConnection bus, const char* path, const char* interface, const char* name, const QVariantList& args)
{
    auto message = QDBusMessage::createSignal(QString::fromLatin1(path), QString::fromLatin1(interface), QString::fromLatin1(name));
    message.setArguments(args);
    bus.send(message);
}

} // namespace

class LivePowerEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty address means no private bus is running, so every case is skipped.
        if (bus.address().empty()) GTEST_SKIP() << "needs dbus-daemon";
        ASSERT_TRUE(program.isConnected() && logind.isConnected());
        // The login1 name and its object must be in place before LivePowerEvents is made, since
        // the first Inhibit is awaited right after.
        ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(logind.registerObject(QStringLiteral("/org/freedesktop/login1"), &fake, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(screenSaver.registerService(QStringLiteral("org.gnome.ScreenSaver")));
        // The one program connection is passed for both bus arguments.
        events = std::make_unique<LivePowerEvents>(queue, program, program);
        subscriptions.push_back(events->onWillSleep([this](const PowerEvents::SleepHold& hold) {
            log.push_back("sleep");
            // With keepHold set, a copy outlives the callback in kept, so sleep stays held until
            // kept.reset() or the time limit.
            if (keepHold) kept = hold;
        }));
        subscriptions.push_back(events->onDidWake([this] { log.push_back("wake"); }));
        subscriptions.push_back(events->onLocked([this] { log.push_back("locked"); }));
        subscriptions.push_back(events->onUnlocked([this] { log.push_back("unlocked"); }));
        ASSERT_TRUE(settle([&] { return fake.inhibiting(); }));
        // The pipe counts as held once logind has sent it; let the program
        // take the reply and drop the finished call, which shares the
        // descriptor, so that a release closes the last copy.
        drain();
    }

    void TearDown() override
    {
        // Destroyed first, while the connections it was given are still open.
        events.reset();
        // The same names as in the connect calls, so each case starts from new connections.
        for (const char* name : {"program", "fake-logind", "fake-screensaver", "spoof"}) {
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
        }
    }

    bool settle(const std::function<bool()>& done) { return settleWith(queue, done); }
    // Lets the bus deliver what is in flight.
    void drain() { drainWith(queue, 100); }

    QDBusConnection connect(const char* name) { return QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QString::fromLatin1(name)); }

    TestMainQueue queue;
    PrivateBus bus; // stands in for the system bus and the session bus alike
    QDBusConnection program = connect("program");
    QDBusConnection logind = connect("fake-logind");
    QDBusConnection screenSaver = connect("fake-screensaver");
    QDBusConnection spoof = connect("spoof");
    FakeLogind fake;
    std::unique_ptr<LivePowerEvents> events;
    std::vector<Subscription> subscriptions;
    std::vector<std::string> log;
    bool keepHold = false;
    // The sleep hold kept when keepHold is set; resetting it is the release the first case waits
    // for.
    PowerEvents::SleepHold kept;
};

TEST_F(LivePowerEventsTest, SleepWaitsForTheObserversHoldThenWakeRetakesTheInhibitor)
{
    keepHold = true;
    // A true argument announces sleep; false announces wake.
    emitSignal(logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", {true});
    ASSERT_TRUE(settle([&] { return !log.empty(); }));
    EXPECT_EQ(log, std::vector<std::string>{"sleep"});
    drain();
    EXPECT_TRUE(fake.inhibiting()); // the observer still holds it

    kept.reset();
    // Once the last hold is gone, the program closes its inhibitor and logind may sleep.
    EXPECT_TRUE(settle([&] { return !fake.inhibiting(); }));

    emitSignal(logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", {false});
    ASSERT_TRUE(settle([&] { return log.size() == 2 && fake.inhibiting(); }));
    EXPECT_EQ(log.back(), "wake");
    // The first inhibitor was taken in SetUp, the second on wake.
    EXPECT_EQ(fake.inhibits, 2);
}

TEST_F(LivePowerEventsTest, AHoldKeptTooLongIsOverruledAfterThreeSeconds)
{
    keepHold = true;
    emitSignal(logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", {true});
    ASSERT_TRUE(settle([&] { return !log.empty(); }));
    // At 2.9 s the hold still wins; the next 0.1 s reaches the three-second limit, and the
    // inhibitor is closed though kept still holds its copy.
    queue.advanceBy(2.9s);
    EXPECT_TRUE(fake.inhibiting());
    queue.advanceBy(0.1s);
    EXPECT_FALSE(fake.inhibiting());
}

TEST_F(LivePowerEventsTest, SignalsFromAnyoneButTheNamesOwnerAreIgnored)
{
    // The same paths and interfaces as the real owners use; only the sender differs.
    emitSignal(spoof, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", {true});
    emitSignal(spoof, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", {true});
    drain();
    EXPECT_TRUE(log.empty());
    // No sleep was started, so the inhibitor from SetUp stays held.
    EXPECT_TRUE(fake.inhibiting());
}

TEST_F(LivePowerEventsTest, LockIsToldOnceWhicheverSourceSaysItFirst)
{
    // The screen saver reports the lock first and logind's LockedHint repeats it; the repeat adds
    // nothing, so log holds a single locked before unlocked.
    emitSignal(screenSaver, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", {true});
    QVariantMap changed{{QStringLiteral("LockedHint"), true}};
    emitSignal(logind, "/org/freedesktop/login1/session/_1", "org.freedesktop.DBus.Properties", "PropertiesChanged",
               {QStringLiteral("org.freedesktop.login1.Session"), changed, QStringList()});
    drain();
    // Only logind says unlocked here, and that alone is enough for one unlocked.
    changed[QStringLiteral("LockedHint")] = false;
    emitSignal(logind, "/org/freedesktop/login1/session/_1", "org.freedesktop.DBus.Properties", "PropertiesChanged",
               {QStringLiteral("org.freedesktop.login1.Session"), changed, QStringList()});
    ASSERT_TRUE(settle([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"locked", "unlocked"}));
}

#include "LivePowerEventsTest.moc"
