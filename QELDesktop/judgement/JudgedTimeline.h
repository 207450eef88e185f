#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class BrowserCatalog;
struct ActivitySegment;

// How the foreground classifier judged each subject during one live
// session: per subject key, the times at which its verdict changed. The
// drift monitor notes the changes while the session runs and closes the
// timeline when it ends; the recap reads it to credit time the classifier
// read as part of the work. Kept in memory only. Times are milliseconds
// since 1970.
struct JudgedTimeline {
    enum class Verdict { relevant, uncertain, distracting };

    struct Mark {
        double at = 0;
        std::optional<Verdict> verdict; // none: no verdict holds from `at`
        bool operator==(const Mark&) const = default;
    };

    struct Piece {
        Verdict verdict = Verdict::uncertain;
        double ms = 0;
        bool operator==(const Piece&) const = default;
    };

    std::map<std::string, std::vector<Mark>> marks;
    std::optional<double> closedAt;

    bool operator==(const JudgedTimeline&) const = default;

    // Records that the subject's verdict is `verdict` from `at` on. Nothing
    // once closed; a list never starts with no verdict, never repeats its
    // last verdict and never goes back in time.
    void note(const std::string& subject, std::optional<Verdict> verdict, double at);

    // The verdicts that held for the subject between `from` and `to` (cut
    // at `closedAt`), with how long each held, in time order.
    std::vector<Piece> pieces(const std::string& subject, double from, double to) const;

    // The subject key of a segment: "site:" and the host for a browser
    // page whose title reads as a host, else the bundle identifier; none
    // without one.
    static std::optional<std::string> subject(const ActivitySegment& segment, const BrowserCatalog& browsers);

    static std::optional<Verdict> verdictFromRaw(std::string_view raw);
};
