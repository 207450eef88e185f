/*
 * Times how long the workspace system takes to build its installed-application catalogue from 500
 * generated desktop entries, and compares that with only reading the same files, then prints the
 * ratio. A temporary folder is filled once with the entries and shared by both benchmarks. The
 * catalogue benchmark runs the live system with a clock whose uptime jumps on every call and with
 * window and identity fakes that report nothing. The read benchmark walks the same folder file by
 * file.
 */
#include "RatioReporter.h"
#include "platform/AppIdentity.h"
#include "platform/AtomicFile.h"
#include "platform/WindowControl.h"
#include "workspace/launch/LiveWorkspaceSystem.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

// Building the installed-application catalogue from 500 desktop entries,
// against only reading those files, measured in the same run: the ratio
// shows what parsing and sorting add to the disk reads.

namespace {

// Every call sees the cache expired.
class AgingClock final : public Clock {
public:
    WallTime now() const override { return WallTime{}; }
    MonoTime uptime() const override
    {
        // Each call moves the uptime on by 301 s, so the first call returns 301 s and the second
        // 602 s; at_ is mutable because uptime is const.
        at_ += std::chrono::seconds(301);
        return at_;
    }

private:
    mutable MonoTime at_{};
};

// The window and identity fakes answer every query with false, nothing or an empty value, so the
// only input the benchmark sets up is the folder of desktop files.
class NoWindows final : public WindowControl {
public:
    bool available() override { return false; }
    std::vector<WindowInfo> stacking() override { return {}; }
    std::optional<Window> activeWindow() override { return std::nullopt; }
    bool iconify(Window) override { return false; }
    bool activate(Window) override { return false; }
    bool isHidden(Window) override { return false; }
    bool setFullScreen(Window, bool) override { return false; }
    bool close(Window) override { return false; }
    std::optional<std::int32_t> ownerPid(Window) override { return std::nullopt; }
};

class NoIdentity final : public AppIdentity {
public:
    Identity identify(std::int32_t, const WindowClues&) const override { return {}; }
    std::optional<WallTime> launchDate(std::int32_t) const override { return std::nullopt; }
    std::optional<std::vector<std::string>> arguments(std::int32_t) const override { return std::nullopt; }
};

struct Fixture {
    std::filesystem::path folder;

    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelkor-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern becomes the new folder's path; on
        // failure the program aborts, because neither benchmark can run without the folder.
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        for (int i = 0; i < 500; ++i) {
            const auto id = "org.example.App" + std::to_string(i);
            // Entry i is written as org.example.App<i>.desktop with a default name and a German
            // name, categories, MIME types, a window class and one extra action section; for
            // example, i = 7 gives App 7 / Programm 7 with Exec=app7 --new-window %U.
            AtomicFile::write(folder / (id + ".desktop"),
                "[Desktop Entry]\nType=Application\nName=App " + std::to_string(i) + "\nName[de]=Programm " + std::to_string(i)
                    + "\nComment=An application of the fixture\nIcon=app\nExec=app" + std::to_string(i) + " --new-window %U\n"
                    + "Categories=Office;Utility;\nMimeType=text/plain;x-scheme-handler/https;\nStartupWMClass=App" + std::to_string(i)
                    + "\n\n[Desktop Action new]\nName=New\nExec=app --new\n");
        }
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture()
{
    // The fixture is built on first use and shared by both benchmarks; its destructor removes the
    // folder when the program exits.
    static Fixture instance;
    return instance;
}

void BM_Catalogue(benchmark::State& state)
{
    AgingClock clock;
    NoWindows windows;
    NoIdentity identity;
    LiveWorkspaceSystem::Options options;
    options.applicationFolders = {fixture().folder};
    // A German locale, which matches the Name[de] line that each entry carries.
    options.locale = "de_DE.UTF-8";
    LiveWorkspaceSystem system(options, identity, windows, clock);
    for (auto _ : state) benchmark::DoNotOptimize(system.installedApps());
}
// Reported in milliseconds, since one pass covers all 500 files.
BENCHMARK(BM_Catalogue)->Unit(benchmark::kMillisecond);

void BM_ReadFiles(benchmark::State& state)
{
    for (auto _ : state) {
        for (const auto& file : std::filesystem::directory_iterator(fixture().folder))
            benchmark::DoNotOptimize(AtomicFile::read(file.path()));
    }
}
BENCHMARK(BM_ReadFiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("catalogue of 500 entries / reading them", "BM_Catalogue", "BM_ReadFiles");
    benchmark::Shutdown();
    return 0;
}
