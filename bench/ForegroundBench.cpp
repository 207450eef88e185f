// Everything one change of the active window costs the program (reading the
// active window and its facts, naming its application, its launch date and
// the policy scan over every client window) against running xprop twice,
// which is how common Linux activity watchers read the active window. Both
// run in the same process, in the same run, on the same display; the ratio
// is printed at the end. Needs an X display with a window manager
// (scripts/bench runs it in a private session).
#include "RatioReporter.h"
#include "platform/LiveAppIdentity.h"
#include "platform/X11Desktop.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

// Runs a program (no shell) and answers what it printed.
std::string output(std::vector<std::string> args)
{
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    return text;
}

// A titled window of this process, made active, so there is a foreground,
// behind it `others` more, so the policy scan has a desktop's worth of
// client windows to go through.
xcb_window_t showWindow(xcb_connection_t* c, int others)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    for (int i = 0; i < others; ++i) {
        const xcb_window_t other = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, other, screen->root, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const std::string name = "Other window " + std::to_string(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, other, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<uint32_t>(name.size()), name.data());
        xcb_map_window(c, other);
    }
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      0, nullptr);
    const char wmClass[] = "bench\0Bench";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    const char title[] = "Foreground bench";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
    xcb_map_window(c, w);
    xcb_flush(c);
    output({"xdotool", "windowactivate", "--sync", std::to_string(w)});
    return w;
}

std::unique_ptr<X11Desktop> desktop;
std::unique_ptr<LiveAppIdentity> identity;

// What the program does on each change of the active window: the listener
// reads the active window and its facts, then the main thread names the
// application, reads its launch date and scans the client windows for its
// activation policy, as LiveRunningApps does.
void BM_Activation(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(desktop->activeWindow());
        auto front = desktop->foreground();
        if (!front) {
            state.SkipWithError("no active window");
            break;
        }
        benchmark::DoNotOptimize(identity->identify(front->pid, front->clues));
        benchmark::DoNotOptimize(identity->launchDate(front->pid));
        bool regular = false;
        for (const auto& f : desktop->facts(desktop->clients())) regular = regular || (f.pid == front->pid && f.taskbarWindow);
        benchmark::DoNotOptimize(regular);
    }
}
BENCHMARK(BM_Activation)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same facts the way shell-based watchers read them.
void BM_XpropTwice(benchmark::State& state)
{
    for (auto _ : state) {
        const std::string root = output({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
        const auto hash = root.find("# ");
        if (hash == std::string::npos) {
            state.SkipWithError("xprop found no active window");
            break;
        }
        const std::string window = root.substr(hash + 2, root.find_first_of(",\n", hash + 2) - hash - 2);
        benchmark::DoNotOptimize(output({"xprop", "-id", window, "_NET_WM_PID", "WM_CLASS", "_NET_WM_NAME", "WM_NAME"}));
    }
}
BENCHMARK(BM_XpropTwice)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    desktop = X11Desktop::connect();
    if (!desktop || !desktop->hasWindowManager()) {
        std::fprintf(stderr, "needs an X display with a window manager (run under scripts/test-session)\n");
        return 1;
    }
    identity = std::make_unique<LiveAppIdentity>(DesktopEntries::load(DesktopEntries::standardFolders([](const char* name) -> std::optional<std::string> {
                                                     const char* value = std::getenv(name);
                                                     return value ? std::optional<std::string>(value) : std::nullopt;
                                                 })),
                                                 -1);
    const auto window = showWindow(desktop->connection(), 15);
    for (int i = 0; i < 500 && desktop->activeWindow() != window; ++i) usleep(10000); // the window manager takes a moment
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("one activation against xprop twice", "BM_Activation/real_time", "BM_XpropTwice/real_time");
    benchmark::Shutdown();
    return 0;
}
