// LiveRunningApps alone on a bare queue, the active window written by this
// process with no window manager in the way: what one change costs the
// listener (its thread reads the change, the main thread names the
// application and its policy), against running xprop twice, which is
// how common Linux activity watchers read the active window, with 3 and with
// 33 client windows on the display. Both sides count CPU, not wall time:
// this process (every thread), the xprop children, and the X server (read
// from /proc around each run). Both run in the same process, in the same
// run, on the same display; the ratios, with their spread over repetitions,
// are printed at the end. Needs an X display with a window manager
// (scripts/bench runs it in a private session). The running program's cost
// per change, tracker and judgement included, is bench/wired.sh's figure.
#include "RatioReporter.h"
#include "platform/LiveAppIdentity.h"
#include "platform/LiveRunningApps.h"
#include "platform/X11Desktop.h"

#include <benchmark/benchmark.h>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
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

// A titled, mapped window of this process.
xcb_window_t makeWindow(xcb_connection_t* c, const std::string& title)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
                      nullptr);
    const char wmClass[] = "bench\0Bench";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<uint32_t>(title.size()), title.data());
    xcb_map_window(c, w);
    xcb_flush(c);
    return w;
}

// The pid of the X server of $DISPLAY, for its CPU time: as scripts/test-session
// names it, else an Xvfb or Xorg whose arguments name the display; 0 when
// it cannot be told.
pid_t serverPid()
{
    if (const char* named = std::getenv("ZELKOR_X_SERVER_PID")) return std::atoi(named);
    const char* display = std::getenv("DISPLAY");
    if (!display) return 0;
    std::string name(display);
    name = name.substr(0, name.find('.'));
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    pid_t found = 0;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::string(entry->d_name) + "/cmdline", std::ios::binary);
        std::vector<std::string> args;
        for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
        if (args.empty()) continue;
        const auto program = args[0].substr(args[0].rfind('/') + 1);
        if (program != "Xvfb" && program != "Xorg" && program != "X") continue;
        for (const auto& arg : args)
            if (arg == name) found = pid;
    }
    closedir(proc);
    return found;
}

// CPU seconds used so far by this process (every thread), by its children
// that were waited for, and by the X server.
double cpuSeconds(pid_t server)
{
    const double self = static_cast<double>(std::clock()) / CLOCKS_PER_SEC; // every thread of the process
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    double total = self + seconds(children.ru_utime) + seconds(children.ru_stime);
    if (server > 0) {
        std::ifstream in("/proc/" + std::to_string(server) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = stat.rfind(')');
        if (close != std::string::npos) {
            std::istringstream fields(stat.substr(close + 2));
            std::string field;
            unsigned long long ticks = 0;
            for (int index = 3; fields >> field && index <= 15; ++index)
                if (index == 14 || index == 15) ticks += std::stoull(field);
            total += static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    return total;
}

// A main queue for LiveRunningApps outside an event loop: the benchmark's
// thread runs what the listener posts, waiting for it without spinning.
class BenchQueue final : public MainQueue {
public:
    void post(Work work) override
    {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(work));
        }
        wake_.notify_one();
    }
    TimerHandle after(Seconds, Work) override { return {}; }
    TimerHandle every(Seconds, Work) override { return {}; }

    // Runs posted work until `done`; false after a second without it.
    bool runUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return !items_.empty(); })) return false;
            auto work = std::move(items_.front());
            items_.pop_front();
            lock.unlock();
            work();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Work> items_;
};

std::unique_ptr<X11Desktop> desktop;
std::unique_ptr<LiveAppIdentity> identity;
pid_t server = 0;
std::vector<xcb_window_t> others;

// `count` client windows on the display besides the benchmark's own two.
void showOthers(std::size_t count)
{
    while (others.size() < count) others.push_back(makeWindow(desktop->connection(), "Other window " + std::to_string(others.size())));
    while (others.size() > count) {
        xcb_destroy_window(desktop->connection(), others.back());
        others.pop_back();
    }
    xcb_flush(desktop->connection());
}

xcb_atom_t atom(const char* name)
{
    auto* c = desktop->connection();
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// One activation as the program handles it: the active window changes
// (written on the root as a window manager does), LiveRunningApps' listener
// reads the change and the main thread takes it in, naming the application
// and its policy.
void BM_Activation(benchmark::State& state)
{
    showOthers(static_cast<std::size_t>(state.range(0)) - 2); // the pair below makes up the count
    auto* c = desktop->connection();
    const xcb_window_t pair[] = {makeWindow(c, "Foreground bench A"), makeWindow(c, "Foreground bench B")};
    usleep(300000); // the window manager takes the windows on
    BenchQueue queue;
    X11EventThread events;
    LiveRunningApps apps(queue, events, *identity, -1); // -1: these windows are another application's
    int changes = 0;
    const auto windowChanged = apps.onWindowChanged([&] { ++changes; });
    const auto activated = apps.onActivated([&](const std::optional<AppInstance>&) { ++changes; });
    const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
    std::size_t next = 0;
    const auto activate = [&] {
        const int before = changes;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, desktop->root(), active, XCB_ATOM_WINDOW, 32, 1, &pair[next]);
        xcb_flush(c);
        next = 1 - next;
        return queue.runUntil([&] { return changes > before; });
    };
    activate(); // the listener's first report
    const double start = cpuSeconds(server);
    for (auto _ : state) {
        if (!activate()) {
            state.SkipWithError("the activation was not seen");
            break;
        }
        benchmark::DoNotOptimize(apps.frontmost());
    }
    state.counters["cpu_us"] = benchmark::Counter((cpuSeconds(server) - start) * 1e6, benchmark::Counter::kAvgIterations);
    for (auto w : pair) xcb_destroy_window(c, w);
    xcb_flush(c);
}
BENCHMARK(BM_Activation)->Arg(3)->Arg(33)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The same facts the way shell-based watchers read them.
void BM_XpropTwice(benchmark::State& state)
{
    const double start = cpuSeconds(server);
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
    state.counters["cpu_us"] = benchmark::Counter((cpuSeconds(server) - start) * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_XpropTwice)->Unit(benchmark::kMicrosecond)->Repetitions(5);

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
    server = serverPid();
    if (server <= 0) std::fprintf(stderr, "the X server's process was not found: its CPU is not counted\n");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* windows : {"3", "33"}) {
        reporter.printCounterRatio(std::string("xprop twice against LiveRunningApps alone on a bare queue (not the running program), CPU, ") + windows + " client windows", "BM_XpropTwice",
                                   std::string("BM_Activation/") + windows, "cpu_us");
    }
    benchmark::Shutdown();
    return 0;
}
