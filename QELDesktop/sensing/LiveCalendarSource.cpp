/*
 * Serves calendar spans read from files on a background serial queue, while the main thread
 * answers from the last reading it holds. Every question calls ask, which settles the window of
 * days and either starts a reading or flags one more. startReading hands the waiting completions
 * to that reading. arrived stores the result, starts any flagged follow-up, answers the waiters
 * and notifies when the result changed.
 */
#include "sensing/LiveCalendarSource.h"

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace std::chrono;

LiveCalendarSource::LiveCalendarSource(UserDefaults& defaults, const Clock& clock, MainQueue& queue, SerialQueue& files,
                                       std::vector<std::filesystem::path> folders, std::function<CalendarReader::Zone()> zone)
    : defaults_(defaults), clock_(clock), queue_(queue), files_(files),
      reader_(std::make_shared<CalendarFileReader>(std::move(folders), std::move(zone)))
{
    // The first questions come at launch: have an answer ready.
    if (agreed()) ask(std::nullopt);
}

std::vector<std::filesystem::path> LiveCalendarSource::standardFolders(const AppFolders::Environment& env)
{
    std::vector<std::filesystem::path> out;
    // The data-home folder is added only when AppFolders can derive it from the environment, and
    // HOME is used only when it is set to an absolute path.
    if (auto folders = AppFolders::fromEnvironment(env)) out.push_back(folders->dataHome / "evolution" / "calendar");
    if (auto home = env("HOME"); home && !home->empty() && home->front() == '/') out.push_back(std::filesystem::path(*home) / ".calendars");
    return out;
}

bool LiveCalendarSource::agreed() const { return defaults_.boolReading(std::string(kAgreedKey)); }

std::vector<std::filesystem::path> LiveCalendarSource::namedFiles() const
{
    std::vector<std::filesystem::path> out;
    if (auto named = defaults_.string(kFilesKey)) {
        std::istringstream lines(*named);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.front() == '/') out.emplace_back(line);
        }
    }
    return out;
}

CalendarAuthorization LiveCalendarSource::authorization()
{
    if (!agreed()) return CalendarAuthorization::notDetermined;
    // This answers from the reading already held, and the reading asked for here lands later. So
    // until the first reading arrives, a user who agreed reads as denied.
    ask(std::nullopt);
    return last_ && last_->readable ? CalendarAuthorization::fullAccess : CalendarAuthorization::denied;
}

void LiveCalendarSource::requestAccess(std::function<void(bool granted)> completion)
{
    defaults_.set(kAgreedKey, true);
    waiting_.push_back(std::move(completion));
    ask(std::nullopt);
}

std::vector<CalendarSpan> LiveCalendarSource::events(WallTime from, WallTime to)
{
    std::vector<CalendarSpan> out;
    if (!agreed()) return out;
    ask(Window{from, to});
    if (!last_ || !last_->readable) return out;
    for (const auto& span : last_->spans) {
        if (span.overlaps(from, to)) out.push_back(span);
    }
    return out;
}

void LiveCalendarSource::ask(std::optional<Window> wanted)
{
    const auto around = [](WallTime t) {
        const auto day = floor<days>(t);
        // For a time on day D, the window runs from the start of D−2 to the start of D+7, covering
        // D−2 through D+6.
        return Window{day - days(kDaysBefore), day + days(kDaysAfter + 1)};
    };
    const auto inside = [](const Window& w, const Window& in) { return in.from <= w.from && w.to <= in.to; };
    // The window moves only when a question falls outside it, so readings
    // of unchanged files compare equal.
    const auto today = around(clock_.now());
    // A question outside the current window takes today's window when that window holds it, and
    // otherwise takes a window around the question's start.
    if (wanted && !(window_ && inside(*wanted, *window_))) window_ = inside(*wanted, today) ? today : around(wanted->from);
    else if (!window_) window_ = today;
    // Any number of asks made during a reading collapse into the single follow-up that arrived
    // starts.
    if (reading_) {
        again_ = true;
        return;
    }
    startReading();
}

void LiveCalendarSource::startReading()
{
    reading_ = true;
    again_ = false;
    answering_ = std::move(waiting_);
    waiting_.clear();
    // The file list and window are copied on the main thread. The result is posted back through
    // the lifetime guard, so arrived does not run once this source is gone.
    files_.async([reader = reader_, named = namedFiles(), window = window_, &queue = queue_,
                  done = lifetime_.guard([this](Reading reading) { arrived(std::move(reading)); })] {
        auto reading = reader->read(named, window);
        queue.post([done, reading = std::move(reading)]() mutable { done(std::move(reading)); });
    });
}

void LiveCalendarSource::arrived(Reading reading)
{
    reading_ = false;
    const bool changed = reading != last_;
    last_ = std::move(reading);
    // The completions being answered are taken out before startReading runs, because it replaces
    // answering_ with the new waiters.
    auto answering = std::move(answering_);
    answering_.clear();
    // The follow-up starts before any completion runs, so a completion that asks again only flags
    // another reading.
    if (again_ || !waiting_.empty()) startReading();
    const bool readable = last_->readable;
    for (auto& completion : answering) completion(readable);
    if (changed) notifyChanged();
}

void LiveCalendarSource::listFiles(std::function<void(std::vector<File>)> done)
{
    const auto named = namedFiles();
    files_.async([reader = reader_, named, &queue = queue_, done = lifetime_.guard(std::move(done))] {
        std::vector<File> out;
        for (const auto& path : reader->files(named)) {
            std::ifstream probe(path, std::ios::binary);
            const bool isNamed = std::find(named.begin(), named.end(), path) != named.end();
            // A file counts as readable when it opens and holds at least one byte.
            out.push_back({path.string(), probe.good() && probe.peek() != std::ifstream::traits_type::eof(), isNamed});
        }
        queue.post([done, out = std::move(out)]() mutable { done(std::move(out)); });
    });
}

void LiveCalendarSource::addFile(const std::string& path)
{
    // Relative paths and paths containing a newline are refused, because the stored list holds one
    // absolute path per line.
    if (path.empty() || path.front() != '/' || path.find('\n') != std::string::npos) return;
    auto named = namedFiles();
    if (std::find(named.begin(), named.end(), std::filesystem::path(path)) != named.end()) return;
    std::string lines = defaults_.string(kFilesKey).value_or("");
    if (!lines.empty() && lines.back() != '\n') lines += '\n';
    defaults_.set(kFilesKey, lines + path);
    ask(std::nullopt);
}
