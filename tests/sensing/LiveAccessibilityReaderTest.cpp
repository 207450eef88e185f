#include "platform/LiveAccessibilityReader.h"
#include "platform/LiveClock.h"
#include "sensing/FocusContext.h"

#include "ChildProcess.h"
#include "FakeBrowserCatalog.h"
#include "TestWindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <QCoreApplication>

#include <atomic>
#include <cstdlib>
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

constexpr const char* kBundle = "org.example.Notes";

// D-Bus messages handled on this, the test's main thread, which also turns
// the process's default GLib context (as the program's main thread does).
const std::thread::id kMainThread = std::this_thread::get_id();
std::atomic<int> mainThreadDispatches{0};

} // namespace

// Counts, then hands on: every connection's dispatch in this binary comes
// through here (the libraries call it through the dynamic linker).
extern "C" DBusDispatchStatus dbus_connection_dispatch(DBusConnection* connection)
{
    using Dispatch = DBusDispatchStatus (*)(DBusConnection*);
    static const auto library = reinterpret_cast<Dispatch>(dlsym(RTLD_NEXT, "dbus_connection_dispatch"));
    if (std::this_thread::get_id() == kMainThread) ++mainThreadDispatches;
    return library(connection);
}

namespace {

// What a user's "no" or a desktop with accessibility off leaves behind.
bool setBusEnabled(bool on)
{
    auto message = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set");
    message.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(on))});
    return QDBusConnection::sessionBus().call(message).type() == QDBusMessage::ReplyMessage;
}

} // namespace

// The reader against a Qt window of another process on the private
// session's accessibility bus; skipped without a display or that bus.
class LiveAccessibilityReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test-session)";
        if (!reader.enable()) GTEST_SKIP() << "no accessibility bus (at-spi2-core) on this session";
        ASSERT_TRUE(waitFor([this] { return reader.available(); }, 10));
        ASSERT_TRUE(window.readLine(10)) << "the test window did not start";
    }

    void focus(const char* field)
    {
        window.writeLine(std::string("focus ") + field);
        ASSERT_EQ(window.readLine(10), "ok");
    }

    std::optional<FocusContext::Reading> readUntil(const std::function<bool(const std::optional<FocusContext::Reading>&)>& done)
    {
        std::optional<FocusContext::Reading> reading;
        waitFor([&] { return done(reading = context.read(window.pid(), kBundle)); }, 15);
        return reading;
    }

    WindowText::Read windowRead()
    {
        auto read = std::make_shared<WindowText::Read>();
        reader.runAndWait([this, read] { *read = windowText.read(window.pid(), kBundle); }, Seconds(5));
        return *read;
    }

    LiveClock clock;
    LiveAccessibilityReader reader;
    FakeBrowserCatalog browsers;
    FocusContext context{reader, browsers, clock, {"com.halvek.qel.desktop", static_cast<std::int32_t>(getpid())}, {}};
    WindowText windowText{reader, clock, {"com.halvek.qel.desktop", static_cast<std::int32_t>(getpid())}};
    ChildProcess window{{ZELKOR_TEST_TEXT_WINDOW, "Plan \u2014 Notes"}};
};

TEST_F(LiveAccessibilityReaderTest, ALineEditGivesItsLengthAndTheWindowItsText)
{
    focus("plain");
    const auto reading = readUntil([](const auto& r) { return r && r->fieldLength; });
    ASSERT_TRUE(reading && reading->fieldLength) << "no focused field read from the window";
    EXPECT_EQ(reading->fieldLength, 11);
    EXPECT_TRUE(reading->fieldKey->starts_with(std::to_string(window.pid()) + "|AXTextField|")) << *reading->fieldKey;
    EXPECT_EQ(reading->doc, "Plan - Notes");

    const auto read = windowRead();
    ASSERT_TRUE(read.text);
    EXPECT_NE(read.text->find("Visible label text"), std::string::npos) << *read.text;
    EXPECT_NE(read.text->find("hello world"), std::string::npos) << *read.text;
    EXPECT_EQ(read.text->find("hunter2"), std::string::npos) << *read.text;
}

TEST_F(LiveAccessibilityReaderTest, APasswordFieldGivesNothingAndTheBusSwitchedOffReadsNothing)
{
    focus("password");
    testing::internal::CaptureStderr();
    const auto reading = readUntil([](const auto& r) { return r && r->doc && !r->fieldLength; });
    const auto read = windowRead();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(reading) << "nothing read from the window";
    EXPECT_EQ(reading->fieldLength, std::nullopt);
    EXPECT_EQ(reading->fieldKey, std::nullopt);
    ASSERT_TRUE(read.text);
    EXPECT_EQ(read.text->find("hunter2"), std::string::npos) << *read.text;
    EXPECT_EQ(log.find("hunter2"), std::string::npos);

    ASSERT_TRUE(setBusEnabled(false));
    EXPECT_FALSE(reader.available());
    EXPECT_EQ(context.read(window.pid(), kBundle), std::nullopt);
    EXPECT_EQ(windowRead(), WindowText::Read{});
}

#ifdef ZELKOR_TEST_GTK_WINDOW
TEST_F(LiveAccessibilityReaderTest, GtkApplicationsStartedOneAfterAnotherAreReadOnTheReadersOwnThread)
{
    // GTK applications answer the reader on connections of their own; the
    // main thread, turning its event loop meanwhile, must never serve them.
    const int before = mainThreadDispatches.load();
    for (const char* title : {"First \u2014 Notes", "Second \u2014 Notes"}) {
        ChildProcess gtk{{ZELKOR_TEST_GTK_WINDOW, title}};
        ASSERT_EQ(gtk.readLine(10), "up") << title;
        std::optional<FocusContext::Reading> reading;
        const bool read = waitFor(
            [&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                reading = context.read(gtk.pid(), kBundle);
                return reading && reading->fieldLength;
            },
            15);
        ASSERT_TRUE(read) << title << ": the focused entry was never read";
        EXPECT_EQ(reading->fieldLength, 5) << title;
        for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(mainThreadDispatches.load(), before) << "the accessibility library ran on the main thread";
}
#endif
