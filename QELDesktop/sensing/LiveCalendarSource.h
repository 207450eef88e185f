#pragma once

#include "platform/AppFolders.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "platform/WeakGuard.h"
#include "sensing/CalendarFileReader.h"
#include "sensing/CalendarSource.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Calendar spans from iCalendar files: the desktop's local calendars and
// any file the user added. Access means the user agreed in this program;
// agreed with nothing readable is a denial. The files are read on `files`
// (a CalendarFileReader owned by that queue); the main thread answers from
// the last reading, which covers days around today (or around the last
// question outside them). Each question asks for a new reading; one asked
// while another runs waits for it, and any number of them make one more.
// A reading that differs from the one before tells onChanged(). Main
// thread.
class LiveCalendarSource final : public CalendarSource {
public:
    // The user agreed that the program may read their calendars (Boolean).
    static constexpr const char* kAgreedKey = "ZelkorCalendarAgreed";
    // Further calendar files the user named, one path per line.
    static constexpr const char* kFilesKey = "ZelkorCalendarFiles";
    // The days read before and after the day asked about.
    static constexpr int kDaysBefore = 2;
    static constexpr int kDaysAfter = 6;

    LiveCalendarSource(UserDefaults& defaults, const Clock& clock, MainQueue& queue, SerialQueue& files,
                       std::vector<std::filesystem::path> folders, std::function<CalendarReader::Zone()> zone);

    // Evolution's local calendars and vdirsyncer's usual folder.
    static std::vector<std::filesystem::path> standardFolders(const AppFolders::Environment& env);

    CalendarAuthorization authorization() override;
    // Answers with the reading that follows the agreement.
    void requestAccess(std::function<void(bool granted)> completion) override;
    std::vector<CalendarSpan> events(WallTime from, WallTime to) override;
    // Listed on the files' queue; answers on the main queue unless this
    // source is gone.
    void listFiles(std::function<void(std::vector<File>)> done) override;
    // An absolute path, once; the next reading takes it in.
    void addFile(const std::string& path) override;

private:
    using Reading = CalendarFileReader::Reading;
    using Window = CalendarFileReader::Window;

    bool agreed() const;
    std::vector<std::filesystem::path> namedFiles() const;
    // Asks for a new reading; `wanted` moves the window when it lies
    // outside it.
    void ask(std::optional<Window> wanted);
    void startReading();
    void arrived(Reading reading);

    UserDefaults& defaults_;
    const Clock& clock_;
    MainQueue& queue_;
    SerialQueue& files_;
    std::shared_ptr<CalendarFileReader> reader_;
    std::optional<Reading> last_;
    std::optional<Window> window_; // what the next reading covers
    bool reading_ = false;
    bool again_ = false;
    std::vector<std::function<void(bool)>> waiting_;   // for the next reading to start
    std::vector<std::function<void(bool)>> answering_; // for the one under way
    LifetimeToken lifetime_; // last: readings come back through it
};
