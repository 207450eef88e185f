#pragma once

#include "platform/AppFolders.h"
#include "platform/UserDefaults.h"
#include "sensing/CalendarReader.h"
#include "sensing/CalendarSource.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Calendar spans from iCalendar files: the desktop's local calendars and
// any file the user added. Only start, end and duration are read (with
// the recurrence rules behind them); summaries, places and people never
// leave the parser. Access means the user agreed in this program; agreed
// with nothing readable is a denial. Files are parsed again only when they
// change. Main thread.
class LiveCalendarSource final : public CalendarSource {
public:
    // The user agreed that the program may read their calendars (Boolean).
    static constexpr const char* kAgreedKey = "ZelkorCalendarAgreed";
    // Further calendar files the user named, one path per line.
    static constexpr const char* kFilesKey = "ZelkorCalendarFiles";

    LiveCalendarSource(UserDefaults& defaults, std::vector<std::filesystem::path> folders, std::function<CalendarReader::Zone()> zone);
    ~LiveCalendarSource() override;

    // Evolution's local calendars and vdirsyncer's usual folder.
    static std::vector<std::filesystem::path> standardFolders(const AppFolders::Environment& env);

    CalendarAuthorization authorization() const override;
    void requestAccess(std::function<void(bool granted)> completion) override;
    std::vector<CalendarSpan> events(WallTime from, WallTime to) const override;

    struct Parsed;

private:
    std::vector<std::filesystem::path> files() const;
    const Parsed* parsed(const std::filesystem::path& file) const;

    UserDefaults& defaults_;
    std::vector<std::filesystem::path> folders_;
    std::function<CalendarReader::Zone()> zone_;
    mutable std::map<std::filesystem::path, std::unique_ptr<Parsed>> cache_;
};
