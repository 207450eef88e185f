#pragma once

#include "records/AssistantStreamSink.h"
#include "coach/BrainStream.h"
#include "shaping/DayDumpPicks.h"
#include "shaping/DayDumpTurn.h"
#include "shaping/ShapeTurnResult.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class BrainTurnCall;
class SupabaseClient;

// The day dump's four requests and the shaping turn, as the main window's
// shaping and dump views ask for them. Each passes the token gate first and
// answers its own signed-out line without one; every completion runs once,
// on the main queue. A shaping turn with a sink streams (falling back once
// to a plain request when nothing was said), and a newer one supersedes it.
// Nothing is kept here: the server holds the dump and the panel the last
// published copy.
class ShapingRequests : public std::enable_shared_from_this<ShapingRequests> {
public:
    using FreshToken = std::function<void(std::function<void(std::optional<std::string>)>)>;
    using Line = std::optional<std::string>;
    using DumpCompletion = std::function<void(std::optional<DayDumpTurn>, Line)>;
    using PicksCompletion = std::function<void(std::optional<DayDumpPicks>, Line)>;
    using CommitCompletion = std::function<void(std::optional<DayDumpTurn>, std::vector<std::string> ids, Line)>;
    using FetchCompletion = std::function<void(std::optional<DayDumpTurn>)>;
    using ShapeCompletion = std::function<void(std::optional<ShapeTurnResult>, Line)>;

    static constexpr const char* kSignedOut = "You\u2019re signed out. Sign in to use this.";
    static constexpr const char* kSignedOutCommit = "You\u2019re signed out. Sign in to add a commitment.";
    static constexpr const char* kSignedOutShape = "You\u2019re signed out. Sign in to shape work.";
    static constexpr const char* kCouldNotRead = "Couldn\u2019t read that back. Try again in a moment.";
    static constexpr const char* kThreeResults = "Three results are protected today. Capture this with the rest, or finish one to make room.";
    static constexpr const char* kCouldNotReach = "Couldn\u2019t reach Zelkor. Check your connection and try again.";
    static constexpr const char* kCouldNotShape = "Couldn\u2019t shape that. Try saying it another way.";

    // Read when a body is built.
    struct Context {
        std::optional<Seconds> untilBoundary; // to the next calendar boundary
        std::optional<nlohmann::json> focus; // the tracker's live focus
        bool progressiveShaping = true;
    };

    struct Hooks {
        std::function<Context()> context;
        // Read when the call is made: the guided first session is on and
        // the account has never run a session.
        std::function<bool()> firstSession;
        // Hands a dump to the panel (authored: the coach's own edit).
        std::function<void(const DayDumpTurn&)> publishDump;
        // After commitments were made: the session reader re-reads soon,
        // the panel reloads its commitments and refreshes.
        std::function<void()> committed;
        // The cue of a reply that proposes commitments.
        std::function<void()> playTap;
    };

    ShapingRequests(SupabaseClient& supa, HttpStream& http, MainQueue& queue, const Clock& clock, FreshToken token,
        BrainStream::LatencySample latency, Hooks hooks);

    void dayDumpTurn(std::string raw, DumpCompletion completion);
    void dayDumpShape(std::vector<std::string> itemIds, PicksCompletion completion);
    void dayDumpCommit(std::vector<ShapedProposal> picks, std::vector<std::string> itemIds, CommitCompletion completion);
    void dayDumpFetch(FetchCompletion completion);
    void shape(nlohmann::json turns, bool oneResult, std::optional<AssistantStreamSink> sink, ShapeCompletion completion);

    bool shaping() const;

    // The ids a commit reply lists; entries that are not text are skipped.
    static std::vector<std::string> idsOf(const std::string& reply);

private:
    // Passes the token gate, then builds the body and hands it on;
    // without a token, `signedOut` runs on the main queue.
    void call(std::function<nlohmann::json(const Context&)> body, std::function<void()> signedOut,
        std::function<void(const std::string& token, nlohmann::json body)> send);
    void brain(const std::string& action, nlohmann::json body, const std::string& token,
        std::function<void(std::optional<std::string> bytes, int status)> done);
    Context context() const;
    nlohmann::json withContext(nlohmann::json body, const Context& context, bool firstSession, bool focus) const;

    SupabaseClient& supa_;
    MainQueue& queue_;
    FreshToken token_;
    Hooks hooks_;
    std::shared_ptr<BrainTurnCall> shapeCall_;
};
