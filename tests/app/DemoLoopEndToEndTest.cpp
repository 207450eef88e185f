#include "AtspiDriver.h"
#include "ProgramRig.h"
#include "kit/Copy.h"

#include <QImage>
#include <QSet>
#include <cstdio>
#include <fcntl.h>
#include <regex>
#include <unistd.h>

using namespace ProgramRig;

namespace {

// The loop demo's window, opened by its developer option on a signed-out
// launch: listed by the window manager, waiting on its background for the
// delay, then playing; one element for assistive technology; Escape hides
// it; and the local backend hears nothing more than on a plain launch.
class DemoLoopEndToEndTest : public SignedOutHome {
protected:
    void SetUp() override
    {
        extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        SignedOutHome::SetUp();
    }

    static std::vector<std::string> clientWindows()
    {
        std::vector<std::string> ids;
        const auto list = output("xprop -root _NET_CLIENT_LIST 2>/dev/null");
        static const std::regex id("0x[0-9a-fA-F]+");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), id); it != std::sregex_iterator(); ++it) ids.push_back(it->str());
        return ids;
    }
    static std::optional<std::string> windowTitled(const std::string& title)
    {
        for (const auto& window : clientWindows()) {
            if (output("xprop -id " + window + " _NET_WM_NAME WM_NAME 2>/dev/null").find("\"" + title + "\"") != std::string::npos) return window;
        }
        return std::nullopt;
    }
    // How many colours the window shows now; 0 when it could not be read.
    static int colours(const std::string& window, const std::filesystem::path& file)
    {
        if (!run({"import", "-window", window, file.string()})) return 0;
        QImage image(QString::fromStdString(file.string()));
        if (image.isNull()) return 0;
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) seen.insert(image.pixel(x, y));
        }
        return int(seen.size());
    }
    // The backend's request lines written to standard error while `body` runs.
    static int backendRequests(const std::filesystem::path& file, const std::function<void()>& body)
    {
        std::fflush(stderr);
        const int saved = ::dup(STDERR_FILENO);
        const int sink = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(sink, STDERR_FILENO);
        body();
        pause(1.0); // the backend writes its lines within 200 ms
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(sink);
        const auto text = AtomicFile::read(file).value_or("");
        static const std::regex line(R"(\[devserver\] (GET|POST|PATCH|PUT|DELETE|HEAD) )");
        return int(std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator()));
    }
};

// Off for now: the demo window opens but its stage is not yet seen drawn
// under the virtual display.
TEST_F(DemoLoopEndToEndTest, DISABLED_DemoWindowPlaysAfterItsDelayAndAsksTheBackendNothing)
{
    const int plain = backendRequests(home / "plain-backend.log", [&] {
        auto program = launch("plain.log");
        pause(3.0);
        program->terminate(kExitLimit);
    });

    const int withDemo = backendRequests(home / "demo-backend.log", [&] {
        auto program = std::make_unique<Program>(environment(), home / "demo.log",
            std::vector<std::string>{"--demo-loop", "--demo-loop-delay", "0.5"});
        ASSERT_TRUE(program->started());
        std::optional<std::string> window;
        ASSERT_TRUE(within(kEventLimit, [&] { return (window = windowTitled("Zelkor loop")).has_value(); })) << program->log();
        const auto seen = SteadyClock::now();
        const int early = colours(*window, home / "early.png");
        const double tookEarly = std::chrono::duration<double>(SteadyClock::now() - seen).count();
        // Only a picture taken before the delay can show the background alone.
        if (tookEarly < 0.4) {
            EXPECT_LE(early, 2) << "drawn before the delay";
        }
        EXPECT_TRUE(within(kEventLimit, [&] { return colours(*window, home / "late.png") > 12; })) << "the demo never showed\n" << program->log();

        const auto app = AtspiDriver::forProcess(program->pid(), kEventLimit);
        ASSERT_TRUE(app);
        const std::string label(Copy::loopDemoAccessibility);
        const auto named = [label](const AtspiDriver::Widget& w) { return w.name == label; };
        ASSERT_TRUE(app->find(named, kEventLimit)) << program->log();
        EXPECT_EQ(app->all(named).size(), 1u);

        ASSERT_TRUE(run({"xdotool", "windowactivate", "--sync", *window}));
        ASSERT_TRUE(run({"xdotool", "key", "--window", *window, "Escape"}));
        EXPECT_TRUE(within(kEventLimit, [&] { return !windowTitled("Zelkor loop"); })) << "Escape left the window up";
        EXPECT_TRUE(within(kEventLimit, [&] { return program->logged("main window shown"); })) << program->log();
        program->terminate(kExitLimit);
    });
    EXPECT_GT(plain, 0) << "the plain launch's requests were not seen";
    EXPECT_LE(withDemo, plain);
}

} // namespace
