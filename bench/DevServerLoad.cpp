// Load on the local backend over loopback: many clients mixing reads and
// writes for a bounded time, then a check that every accepted write is
// stored exactly once and no guarded increment was lost. Prints requests per
// second and latency percentiles, and the median latency under load as a
// ratio to that of the health check, one request at a time, measured on
// the same server in the same run; exits non-zero on any error or mismatch.
// Latency is reported twice: as the clients see it (which includes the wait
// of this program's own threads for a core) and as the server spent it on
// each request of the load, read from the server's per-request log lines.
//
//   zelkor-bench-devserver-load <zelkor-devserver> [--seconds 30] [--clients 50] [--port 0] [--threads N]
//
// The clients share N threads (by default half the cores, at most 4).
//
// With --distinct the clients send only reads, each one a query the server
// has not seen before (new orders and filter sets, so new statements), and
// the server's resident memory is sampled throughout; --max-rss-mb N fails
// the run when it ever goes above N megabytes.
//
//   zelkor-bench-devserver-load <zelkor-devserver> --distinct --seconds 60 --clients 4 --max-rss-mb 64
//
// With --history N,M,... the first user's activity history is seeded up to
// each count in turn (rows of 30 s, back to back), and one time-window read
// of its last hour, the program's, is timed alone at each count against the
// same read when the history is that hour alone; the load then runs with the last count stored,
// the window read joining the mix, and prints reads' and writes' latencies
// apart.
//
//   zelkor-bench-devserver-load <zelkor-devserver> --history 100000,1000000 --seconds 10
#include "Json.h"
#include "auth/CodeMailbox.h"
#include "auth/Crypto.h"
#include "platform/LiveHttpTransport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <ctime>

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kClientsPerUser = 5;
constexpr const char* kKey = "sb_publishable_zelkor_local";

// The seeded history: row i starts at kHistoryStart + i * 30 s and lasts
// 20 to 29 s, all before the rows the load uploads (2026-03-03).
constexpr std::int64_t kHistoryStartMs = 1'600'000'000'000;
constexpr std::int64_t kHistoryStepMs = 30'000;

std::string isoOf(std::int64_t ms)
{
    const std::time_t seconds = std::time_t(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96]; // room for any year the compiler imagines
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
        int(ms % 1000));
    return text;
}

// The program's read of a time window (its fallback when a session has no
// rows of its own): the last hour of a history of `rows` rows.
std::string windowRead(long rows)
{
    const std::int64_t end = kHistoryStartMs + std::int64_t(std::max(rows, 120L)) * kHistoryStepMs;
    return "/rest/v1/activity_events?select=ext_id,started_at,ended_at,app_bundle,app_name,window_title,idle_ms,doc_title,typing_ms,chars_added"
           "&device=eq.mac&started_at=lt."
        + isoOf(end) + "&ended_at=gt." + isoOf(end - 3'600'000) + "&order=started_at.asc&limit=500";
}

struct User {
    std::string id;
    std::string token;
    std::string commitmentId;
    std::set<std::string> uploaded; // ext_ids accepted
    std::set<std::string> events;   // product events accepted
    long increments = 0;            // guarded increments accepted
};

struct Totals {
    std::vector<double> latenciesMs;
    std::vector<double> readMs;
    std::vector<double> writeMs;
    long requests = 0;
    long conflicts = 0;
    long errors = 0;
};

// Waits for a single reply, spinning the event loop: for setting up and checking.
HttpResponse call(LiveHttpTransport& http, HttpRequest request)
{
    std::optional<HttpResult> result;
    http.send(std::move(request), [&](HttpResult r) { result = std::move(r); });
    while (!result) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (!result->ok()) return HttpResponse{};
    return result->value();
}

HttpRequest request(const std::string& base, const std::string& method, const std::string& path, const std::string& token, std::string body = "",
    std::string prefer = "")
{
    HttpRequest r;
    r.method = method;
    r.url = base + path;
    r.headers = {{"apikey", kKey}, {"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}};
    if (!prefer.empty()) r.headers.emplace_back("Prefer", prefer);
    r.body = std::move(body);
    r.timeout = Seconds(30);
    return r;
}

// One client: one request in flight at a time, a seeded mix of operations.
class LoadClient {
public:
    LoadClient(int index, const std::string& base, User& user, Totals& totals, Steady::time_point deadline, bool distinct, std::string window,
        std::function<void()> onDone)
        : index_(index), base_(base), user_(user), totals_(totals), deadline_(deadline), distinct_(distinct), window_(std::move(window)), onDone_(std::move(onDone)),
          random_(std::uint32_t(index) * 7919u + 1)
    {
    }

    void start() { next(); }

private:
    void next()
    {
        if (Steady::now() >= deadline_) {
            onDone_();
            return;
        }
        if (distinct_) return distinctQuery();
        const int pick = std::uniform_int_distribution<int>(0, 99)(random_);
        if (pick < 10 && !window_.empty()) readWindow();
        else if (pick < 25) readCommitments();
        else if (pick < 40) readSession();
        else if (pick < 60) upload();
        else if (pick < 70) productEvent();
        else if (pick < 90) increment();
        else refreshContext();
    }

    void count(const HttpRequest& r, Steady::time_point started)
    {
        const double ms = std::chrono::duration<double, std::milli>(Steady::now() - started).count();
        totals_.latenciesMs.push_back(ms);
        (r.method == "GET" ? totals_.readMs : totals_.writeMs).push_back(ms);
        ++totals_.requests;
    }

    void send(HttpRequest r, std::function<bool(const HttpResponse&)> check)
    {
        const auto started = Steady::now();
        const HttpRequest sent = r;
        http_.send(std::move(r), [this, started, sent, check = std::move(check)](HttpResult result) {
            count(sent, started);
            if (!result.ok() || !check(result.value())) {
                ++totals_.errors;
                if (totals_.errors <= 5)
                    std::fprintf(stderr, "error: %s\n", result.ok() ? (std::to_string(result.value().status) + " " + result.value().body.substr(0, 200)).c_str()
                                                               : result.error().message.c_str());
            }
            next();
        });
    }

    // A name no other write of the run has. Appended piece by piece: GCC 12
    // warns falsely about "c" + std::string in an optimised build.
    std::string nextTag()
    {
        std::string tag = "c";
        tag += std::to_string(index_);
        tag += '-';
        tag += std::to_string(++sequence_);
        return tag;
    }

    void readCommitments()
    {
        send(request(base_, "GET", "/rest/v1/commitments?select=id,title:data-%3E%3Etitle,status,priority,updated_at&order=priority.asc,updated_at.desc&limit=200",
                 user_.token),
            [](const HttpResponse& r) { return r.status == 200 && Json::parse(r.body, nullptr, false).is_array(); });
    }

    // A read whose SQL is new: a random order of up to 10 terms and up to
    // 50 filters on random columns with random operators.
    void distinctQuery()
    {
        static const std::vector<std::string> columns = {"id", "status", "priority", "updated_at", "created_at"};
        static const std::vector<std::string> operators = {"eq", "neq", "gt", "gte", "lt", "lte"};
        auto pick = [this](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random_); };
        std::string order;
        for (size_t i = 0, terms = 1 + pick(10); i < terms; ++i) {
            order += (i ? "," : "") + columns[pick(columns.size())] + (pick(2) ? ".desc" : ".asc");
            if (pick(2)) order += pick(2) ? ".nullsfirst" : ".nullslast";
        }
        std::string filters;
        for (size_t i = 0, count = pick(51); i < count; ++i) {
            const std::string& column = columns[pick(3)]; // text columns: any value compares
            filters += "&" + column + "=" + (pick(4) == 0 ? "not." : "") + operators[pick(operators.size())] + ".v" + std::to_string(pick(1000));
        }
        send(request(base_, "GET", "/rest/v1/commitments?select=id,status&order=" + order + filters + "&limit=5", user_.token),
            [](const HttpResponse& r) { return r.status == 200; });
    }

    void readWindow()
    {
        send(request(base_, "GET", window_, user_.token), [](const HttpResponse& r) { return r.status == 200 && Json::parse(r.body, nullptr, false).is_array(); });
    }

    void readSession()
    {
        send(request(base_, "GET", "/rest/v1/sessions?select=id,state,pauses:data-%3Epauses&state=in.(active,paused,stuck)&order=updated_at.desc&limit=1", user_.token),
            [](const HttpResponse& r) { return r.status == 200; });
    }

    void upload()
    {
        Json rows = Json::array();
        const int count = std::uniform_int_distribution<int>(1, 3)(random_);
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            ids.push_back(nextTag());
            rows.push_back(Json{{"ext_id", ids.back()}, {"device", "mac"}, {"started_at", "2026-03-03T10:00:00.000Z"}, {"ended_at", "2026-03-03T10:00:30.000Z"},
                {"app_bundle", "org.kde.kate"}, {"app_name", "Kate"}, {"window_title", "notes.txt"}, {"category_hint", nullptr}, {"idle_ms", 0},
                {"session_id", nullptr}, {"doc_title", nullptr}, {"typing_ms", 100}, {"chars_added", 5}});
        }
        send(request(base_, "POST", "/rest/v1/activity_events?on_conflict=user_id,ext_id", user_.token, rows.dump(), "return=minimal,resolution=merge-duplicates"),
            [this, ids](const HttpResponse& r) {
                if (r.status != 201) return false;
                user_.uploaded.insert(ids.begin(), ids.end());
                return true;
            });
    }

    void productEvent()
    {
        const std::string tag = nextTag();
        send(request(base_, "POST", "/rest/v1/events", user_.token, Json::array({Json{{"user_id", user_.id}, {"name", "load_probe"}, {"props", {{"tag", tag}}}}}).dump(),
                 "return=minimal"),
            [this, tag](const HttpResponse& r) {
                if (r.status != 201) return false;
                user_.events.insert(tag);
                return true;
            });
    }

    // Read the document, add one to its counter, write it back under the guard.
    void increment()
    {
        const auto started = Steady::now();
        const HttpRequest get = request(base_, "GET", "/rest/v1/commitments?select=data,updated_at&id=eq." + user_.commitmentId + "&limit=1", user_.token);
        http_.send(HttpRequest(get),
            [this, started, get](HttpResult result) {
                count(get, started);
                const Json rows = result.ok() && result.value().status == 200 ? Json::parse(result.value().body, nullptr, false) : Json();
                if (!rows.is_array() || rows.empty()) {
                    ++totals_.errors;
                    next();
                    return;
                }
                Json data = rows[0]["data"];
                data["counter"] = data.value("counter", 0) + 1;
                std::string guard;
                for (const char c : rows[0]["updated_at"].get<std::string>()) guard += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : (c == ':' ? "%3A" : c == '.' ? "%2E" : c == '-' ? "%2D" : "%2B");
                send(request(base_, "PATCH", "/rest/v1/commitments?id=eq." + user_.commitmentId + "&updated_at=eq." + guard, user_.token,
                         Json{{"data", data}, {"updated_at", "2026-03-03T10:00:00.000Z"}}.dump(), "return=representation"),
                    [this](const HttpResponse& r) {
                        const Json written = Json::parse(r.body, nullptr, false);
                        if (r.status != 200 || !written.is_array()) return false;
                        if (written.empty()) ++totals_.conflicts;
                        else ++user_.increments;
                        return true;
                    });
            });
    }

    void refreshContext()
    {
        send(request(base_, "POST", "/functions/v1/brain", user_.token, R"({"action":"refresh_context","dayKey":"2026-03-03","tzOffsetMinutes":0})"),
            [](const HttpResponse& r) { return r.status == 200; });
    }

    int index_;
    std::string base_;
    User& user_;
    Totals& totals_;
    Steady::time_point deadline_;
    bool distinct_;
    std::string window_; // empty: no window reads in the mix
    std::function<void()> onDone_;
    std::mt19937 random_;
    LiveHttpTransport http_;
    long sequence_ = 0;
};

// The resident memory of a process in megabytes, 0 when it cannot be read.
double residentMb(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * double(values.size())))];
}

void printPercentiles(const char* what, const std::vector<double>& ms)
{
    std::printf("%s: p50 %.2f ms, p99 %.2f ms, p99.9 %.2f ms, max %.2f ms (%zu requests)\n", what, percentile(ms, 0.50), percentile(ms, 0.99), percentile(ms, 0.999),
        percentile(ms, 1.0), ms.size());
}

// Appends history rows [from, to) to the user's activity, 500 to a request
// (the most one write takes). False when any batch is refused.
bool seedHistory(LiveHttpTransport& http, const std::string& base, const User& user, long from, long to)
{
    for (long first = from; first < to; first += 500) {
        Json rows = Json::array();
        for (long i = first; i < std::min(to, first + 500); ++i) {
            const std::int64_t start = kHistoryStartMs + std::int64_t(i) * kHistoryStepMs;
            rows.push_back(Json{{"ext_id", "h" + std::to_string(i)}, {"device", "mac"}, {"started_at", isoOf(start)},
                {"ended_at", isoOf(start + 20'000 + (i % 10) * 1000)}, {"app_bundle", "org.kde.kate"}, {"app_name", "Kate"}, {"window_title", "notes.txt"},
                {"category_hint", nullptr}, {"idle_ms", 0}, {"session_id", "hs" + std::to_string(i / 100)}, {"doc_title", nullptr}, {"typing_ms", 100},
                {"chars_added", 5}});
        }
        if (call(http, request(base, "POST", "/rest/v1/activity_events?on_conflict=user_id,ext_id", user.token, rows.dump(), "return=minimal,resolution=merge-duplicates"))
                .status
            != 201)
            return false;
    }
    return true;
}

// The median of `count` window reads made one at a time, and whether all
// came back with the hour's rows.
struct WindowTiming {
    double p50Ms = 0;
    double p99Ms = 0;
    bool ok = true;
};

WindowTiming timeWindowRead(LiveHttpTransport& http, const std::string& base, const User& user, long rows, int count)
{
    std::vector<double> ms;
    WindowTiming out;
    for (int i = 0; i < count; ++i) {
        const auto sent = Steady::now();
        const auto reply = call(http, request(base, "GET", windowRead(rows), user.token));
        ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - sent).count());
        const Json body = Json::parse(reply.body, nullptr, false);
        // An hour of 30 s rows: 120, or 121 with the one that reaches in.
        if (reply.status != 200 || !body.is_array() || body.size() < 120) out.ok = false;
    }
    out.p50Ms = percentile(ms, 0.50);
    out.p99Ms = percentile(ms, 0.99);
    return out;
}

// The load is framed in the server's log by requests for these paths, which
// it answers 404 and logs like any other.
constexpr const char* kLoadStarts = "/load-bench/start";
constexpr const char* kLoadEnds = "/load-bench/end";

// The server's own time for each request logged between the two marks (the
// "<status> <time> ms" that ends each request line), and the slowest line.
struct ServerTimes {
    std::vector<double> ms;
    std::vector<double> readMs;
    std::vector<double> writeMs;
    std::string slowest;
};

ServerTimes serverTimes(const QString& logFile)
{
    QFile log(logFile);
    if (!log.open(QIODevice::ReadOnly)) return {};
    ServerTimes out;
    double slowestMs = -1;
    bool inLoad = false;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.contains(kLoadStarts)) inLoad = true;
        else if (line.contains(kLoadEnds)) break;
        else if (inLoad && line.endsWith(" ms")) {
            const QList<QByteArray> words = line.split(' ');
            bool ok = false;
            const double ms = words.size() >= 2 ? words[words.size() - 2].toDouble(&ok) : 0;
            if (!ok) continue;
            out.ms.push_back(ms);
            (line.contains(" GET ") ? out.readMs : out.writeMs).push_back(ms);
            if (ms > slowestMs) {
                slowestMs = ms;
                out.slowest = line.toStdString();
            }
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <zelkor-devserver> [--seconds N] [--clients N] [--port N] [--threads N]\n", argv[0]);
        return 2;
    }
    int seconds = 30, clients = 50, port = 0;
    int threads = std::clamp(QThread::idealThreadCount() / 2, 1, 4); // fewer than the cores: the server needs some
    bool distinct = false;
    double maxRssMb = 0;
    std::vector<long> history; // row counts to seed the first user's history up to, in turn
    for (qsizetype i = 2; i < args.size(); ++i) {
        if (args[i] == "--distinct") distinct = true;
        else if (i + 1 >= args.size()) break;
        else if (args[i] == "--seconds") seconds = std::clamp(args[++i].toInt(), 1, 600);
        else if (args[i] == "--clients") clients = std::clamp(args[++i].toInt(), 1, 500);
        else if (args[i] == "--port") port = std::clamp(args[++i].toInt(), 0, 65535);
        else if (args[i] == "--threads") threads = std::clamp(args[++i].toInt(), 1, 64);
        else if (args[i] == "--max-rss-mb") maxRssMb = args[++i].toDouble();
        else if (args[i] == "--history") {
            for (const QString& count : args[++i].split(',')) history.push_back(std::clamp(count.toLong(), 0L, 10'000'000L));
            std::sort(history.begin(), history.end());
        }
    }
    // However it goes, the run ends: the whole program has a hard limit.
    const long seeded = history.empty() ? 0 : history.back();
    QTimer::singleShot(std::chrono::seconds(seconds + 120 + seeded / 2000), [] {
        std::fprintf(stderr, "FAIL: the run did not finish in time\n");
        std::_Exit(3);
    });

    QTemporaryDir folder;
    const std::string adminKey = Crypto::base64Url(Crypto::randomBytes(32));
    QProcess server;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("ZELKOR_DEVSERVER_ADMIN_KEY", QString::fromStdString(adminKey));
    server.setProcessEnvironment(env);
    const QString logFile = folder.path() + "/server.log"; // one line per request
    server.setStandardErrorFile(logFile);
    server.start(args[1], {"--port", QString::number(port), "--data-dir", folder.path() + "/data"});
    std::string base;
    const auto waitUntil = Steady::now() + 10s;
    QByteArray banner;
    while (base.empty() && Steady::now() < waitUntil && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(100);
        banner += server.readAllStandardOutput();
        const auto at = banner.indexOf("API URL:");
        const auto end = banner.indexOf('\n', at);
        if (at >= 0 && end > at) base = banner.mid(at + 8, end - at - 8).trimmed().toStdString();
    }
    if (base.empty()) {
        std::fprintf(stderr, "FAIL: the local backend did not start%s\n", port ? " (is the port taken?)" : "");
        return 1;
    }
    const std::filesystem::path codes = folder.path().toStdString() + "/data/one-time-codes.txt";

    LiveHttpTransport setup;
    const int userCount = (clients + kClientsPerUser - 1) / kClientsPerUser;
    std::vector<User> users(static_cast<size_t>(userCount));
    for (int u = 0; u < userCount; ++u) {
        const std::string email = "load" + std::to_string(u) + "@example.com";
        call(setup, request(base, "POST", "/auth/v1/otp", kKey, Json{{"email", email}, {"create_user", true}}.dump()));
        const auto code = CodeMailbox::latestCode(codes, email);
        const Json session = Json::parse(call(setup, request(base, "POST", "/auth/v1/verify", kKey, Json{{"type", "email"}, {"email", email}, {"token", code.value_or("")}}.dump())).body, nullptr, false);
        auto& user = users[size_t(u)];
        user.id = session.value("user", Json::object()).value("id", "");
        user.token = session.value("access_token", "");
        HttpRequest seed = request(base, "POST", "/admin/v1/rows/commitments", "",
            Json{{"user_id", user.id}, {"rows", Json::array({Json{{"data", {{"title", "Load"}, {"status", "scheduled"}, {"counter", 0}}}}})}}.dump());
        seed.headers.emplace_back("x-admin-key", adminKey);
        const Json seeded = Json::parse(call(setup, seed).body, nullptr, false);
        if (user.token.empty() || !seeded.is_array() || seeded.empty()) {
            std::fprintf(stderr, "FAIL: could not sign in and seed user %d\n", u);
            return 1;
        }
        user.commitmentId = seeded[0]["id"];
    }

    // The reference: the cheapest call the server answers, with nothing else going on.
    std::vector<double> healthMs;
    for (int i = 0; i < 200; ++i) {
        const auto sent = Steady::now();
        call(setup, request(base, "GET", "/health", ""));
        healthMs.push_back(std::chrono::duration<double, std::milli>(Steady::now() - sent).count());
    }

    // The history: one window read alone at each count, against the same
    // read when the stored rows are the hour's alone.
    bool historyOk = true;
    if (!history.empty()) {
        constexpr long kHourRows = 120;
        if (!seedHistory(setup, base, users[0], 0, kHourRows)) {
            std::fprintf(stderr, "FAIL: the history could not be seeded\n");
            return 1;
        }
        const WindowTiming none = timeWindowRead(setup, base, users[0], kHourRows, 200);
        historyOk = none.ok;
        std::printf("one window read with only the hour's %ld rows stored: p50 %.2f ms, p99 %.2f ms\n", kHourRows, none.p50Ms, none.p99Ms);
        long stored = kHourRows;
        for (const long count : history) {
            const auto seedStarted = Steady::now();
            if (!seedHistory(setup, base, users[0], stored, count)) {
                std::fprintf(stderr, "FAIL: the history could not be seeded to %ld rows\n", count);
                return 1;
            }
            const double seedSeconds = std::chrono::duration<double>(Steady::now() - seedStarted).count();
            stored = count;
            const WindowTiming at = timeWindowRead(setup, base, users[0], count, 200);
            historyOk = historyOk && at.ok;
            std::printf("one window read with %ld rows stored (seeded in %.1f s): p50 %.2f ms, p99 %.2f ms; against the hour alone: %.3g%s\n", count, seedSeconds,
                at.p50Ms, at.p99Ms, none.p50Ms > 0 ? at.p50Ms / none.p50Ms : 0.0, at.ok ? "" : " (WRONG ROWS)");
        }
    }

    const double startRssMb = residentMb(server.processId());
    double peakRssMb = startRssMb;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peakRssMb = std::max(peakRssMb, residentMb(server.processId())); });
    sampler.start(250);
    const auto started = Steady::now();
    const auto deadline = started + std::chrono::seconds(seconds);
    // The clients run on a few threads, each with its own event loop and
    // the clients of whole users (whose tallies only they touch), so that
    // the clients' own work does not become the queue being measured.
    std::vector<Totals> totalsOf(size_t(std::min(threads, userCount)));
    std::vector<std::unique_ptr<QThread>> workers;
    call(setup, request(base, "GET", kLoadStarts, ""));
    for (size_t t = 0; t < totalsOf.size(); ++t) {
        workers.emplace_back(QThread::create([&, t] {
            QEventLoop loop;
            int running = 0;
            std::vector<std::unique_ptr<LoadClient>> load;
            for (int c = 0; c < clients; ++c) {
                if (size_t(c / kClientsPerUser) % totalsOf.size() != t) continue;
                ++running;
                load.push_back(std::make_unique<LoadClient>(c, base, users[size_t(c / kClientsPerUser)], totalsOf[t], deadline, distinct,
                    history.empty() ? std::string() : windowRead(seeded), [&] {
                    if (--running == 0) loop.quit();
                }));
            }
            for (auto& client : load) client->start();
            if (running > 0) loop.exec();
        }));
        workers.back()->start();
    }
    for (auto& worker : workers) {
        while (!worker->wait(QDeadlineTimer(50))) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const double elapsed = std::chrono::duration<double>(Steady::now() - started).count();
    call(setup, request(base, "GET", kLoadEnds, ""));
    Totals totals;
    for (auto& part : totalsOf) {
        totals.latenciesMs.insert(totals.latenciesMs.end(), part.latenciesMs.begin(), part.latenciesMs.end());
        totals.readMs.insert(totals.readMs.end(), part.readMs.begin(), part.readMs.end());
        totals.writeMs.insert(totals.writeMs.end(), part.writeMs.begin(), part.writeMs.end());
        totals.requests += part.requests;
        totals.conflicts += part.conflicts;
        totals.errors += part.errors;
    }
    sampler.stop();
    const double endRssMb = residentMb(server.processId());
    peakRssMb = std::max(peakRssMb, endRssMb);

    // Every accepted write is stored exactly once; no increment was lost.
    long mismatches = 0;
    for (auto& user : users) {
        std::multiset<std::string> stored;
        for (int offset = 0;; offset += 2000) {
            const Json rows = Json::parse(call(setup, request(base, "GET", "/rest/v1/activity_events?select=ext_id&started_at=gte.2026-01-01T00:00:00Z&order=ext_id.asc&limit=2000&offset=" + std::to_string(offset), user.token)).body, nullptr, false);
            for (const auto& row : rows) stored.insert(row["ext_id"].get<std::string>());
            if (!rows.is_array() || rows.size() < 2000) break;
        }
        const std::set<std::string> distinct(stored.begin(), stored.end());
        if (stored.size() != user.uploaded.size() || distinct != user.uploaded) ++mismatches;

        std::multiset<std::string> events;
        for (int offset = 0;; offset += 2000) {
            const Json rows = Json::parse(call(setup, request(base, "GET", "/rest/v1/events?select=tag:props-%3E%3Etag&name=eq.load_probe&order=at.asc&limit=2000&offset=" + std::to_string(offset), user.token)).body, nullptr, false);
            for (const auto& row : rows) events.insert(row["tag"].get<std::string>());
            if (!rows.is_array() || rows.size() < 2000) break;
        }
        if (events.size() != user.events.size() || std::set<std::string>(events.begin(), events.end()) != user.events) ++mismatches;

        const Json counter = Json::parse(call(setup, request(base, "GET", "/rest/v1/commitments?select=counter:data-%3E%3Ecounter&id=eq." + user.commitmentId, user.token)).body, nullptr, false);
        if (!counter.is_array() || counter.empty() || counter[0]["counter"] != std::to_string(user.increments)) ++mismatches;
    }

    server.terminate();
    if (!server.waitForFinished(5000)) server.kill();

    std::printf("clients %d on %zu threads, %.1f s: %ld requests, %.0f requests/s\n", clients, totalsOf.size(), elapsed, totals.requests, double(totals.requests) / elapsed);
    std::printf("latency at the clients: p50 %.2f ms, p99 %.2f ms, p99.9 %.2f ms, max %.2f ms\n", percentile(totals.latenciesMs, 0.50),
        percentile(totals.latenciesMs, 0.99), percentile(totals.latenciesMs, 0.999), percentile(totals.latenciesMs, 1.0));
    printPercentiles("reads at the clients", totals.readMs);
    printPercentiles("writes at the clients", totals.writeMs);
    const auto handled = serverTimes(logFile);
    std::printf("time in the server's handler: p50 %.2f ms, p99 %.2f ms, p99.9 %.2f ms, max %.2f ms (%zu requests logged; slowest: %s)\n",
        percentile(handled.ms, 0.50), percentile(handled.ms, 0.99), percentile(handled.ms, 0.999), percentile(handled.ms, 1.0), handled.ms.size(),
        handled.slowest.c_str());
    printPercentiles("reads in the server's handler", handled.readMs);
    printPercentiles("writes in the server's handler", handled.writeMs);
    const double healthP50 = percentile(healthMs, 0.50);
    std::printf("p50 under load against a lone health check: %.2f ms / %.2f ms = %.3g\n", percentile(totals.latenciesMs, 0.50), healthP50,
        healthP50 > 0 ? percentile(totals.latenciesMs, 0.50) / healthP50 : 0.0);
    std::printf("guarded increments: %ld applied, %ld lost races (retried later)\n",
        std::accumulate(users.begin(), users.end(), 0L, [](long sum, const User& u) { return sum + u.increments; }), totals.conflicts);
    std::printf("errors %ld, users whose stored writes differ from the accepted ones %ld\n", totals.errors, mismatches);
    std::printf("server memory: %.1f MB at the start, %.1f MB at most, %.1f MB at the end\n", startRssMb, peakRssMb, endRssMb);
    const bool withinMemory = maxRssMb <= 0 || peakRssMb <= maxRssMb;
    if (!withinMemory) std::printf("FAIL: the server went above %.0f MB\n", maxRssMb);
    return totals.errors == 0 && mismatches == 0 && withinMemory && historyOk ? 0 : 1;
}
