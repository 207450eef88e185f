#pragma once

#include "sensing/CalendarReader.h"
#include "sensing/CalendarSpan.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Reads event spans from iCalendar files: every `.ics` file under the
// folders, and the files named. Only start, end and duration are read (with
// the recurrence rules behind them); summaries, places and people never
// leave the parser. A file is parsed again only when its modification time
// or size changes. It blocks on the disk: it belongs to one serial queue,
// never the main thread.
class CalendarFileReader {
public:
    // A larger file is not read: parsing holds several times its size.
    static constexpr std::uintmax_t kMaxFileBytes = 16 * 1024 * 1024;
    // Instances looked at in one file, and spans kept from one reading: a
    // rule that repeats every second stops here.
    static constexpr std::size_t kMaxSpans = 20000;
    // An event whose rule counts more instances is left out.
    static constexpr int kMaxCount = 10000;

    struct Window {
        WallTime from, to;
        bool operator==(const Window&) const = default;
    };

    // What the files held at one moment.
    struct Reading {
        bool readable = false; // at least one file is a calendar
        std::optional<Window> window;
        // The events overlapping the window, in file order, then each
        // file's own order.
        std::vector<CalendarSpan> spans;
        bool operator==(const Reading&) const = default;
    };

    CalendarFileReader(std::vector<std::filesystem::path> folders, std::function<CalendarReader::Zone()> zone);
    ~CalendarFileReader();
    CalendarFileReader(const CalendarFileReader&) = delete;
    CalendarFileReader& operator=(const CalendarFileReader&) = delete;

    // `named`: further absolute paths. Without a window only whether
    // anything is readable.
    Reading read(const std::vector<std::filesystem::path>& named, std::optional<Window> window);
    // Every `.ics` file under the folders and the named files, sorted, once
    // each. Touches no cache, so it may run beside a reading.
    std::vector<std::filesystem::path> files(const std::vector<std::filesystem::path>& named) const;

private:
    struct Parsed;
    Parsed* parsed(const std::filesystem::path& file);

    std::vector<std::filesystem::path> folders_;
    std::function<CalendarReader::Zone()> zone_;
    std::map<std::filesystem::path, std::unique_ptr<Parsed>> cache_;
};
