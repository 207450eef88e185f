/*
 * Sends the day dump's turn, shape, commit and fetch requests and the shaping turn. Each goes
 * through call, which waits for a token and builds the body from the context read at that moment.
 * It then goes through brain for a plain action or through shapeCall_ for the streamed shaping
 * turn. Replies are parsed on the main queue, published through the hooks and passed to a
 * completion with either a result or a user-facing line.
 */
#include "coach/ShapingRequests.h"

#include "backend/SupabaseClient.h"
#include "coach/AssistantTurnBody.h"
#include "coach/BrainTurnCall.h"
#include "platform/WeakGuard.h"

using json = nlohmann::json;

namespace {

constexpr int kFull = 409; // today's three protected results are taken

} // namespace

// One BrainTurnCall serves every shaping turn; the dump requests go through brain instead.
ShapingRequests::ShapingRequests(SupabaseClient& supa, HttpStream& http, MainQueue& queue, const Clock& clock, FreshToken token,
    BrainStream::LatencySample latency, Hooks hooks)
    : supa_(supa)
    , queue_(queue)
    , token_(std::move(token))
    , hooks_(std::move(hooks))
    , shapeCall_(std::make_shared<BrainTurnCall>(supa, http, queue, clock, std::move(latency), "shape_turn"))
{
}

bool ShapingRequests::shaping() const { return shapeCall_->streaming(); }

// Without a context hook the body sees the default: no boundary, no focus, progressive shaping on.
ShapingRequests::Context ShapingRequests::context() const { return hooks_.context ? hooks_.context() : Context{}; }

// Keys are added only when there is something to say, so firstSession is sent as true or left out,
// never as false.
json ShapingRequests::withContext(json body, const Context& context, bool firstSession, bool focus) const
{
    if (const auto minutes = AssistantTurnBody::minutesAvailable(context.untilBoundary)) body["minutesAvailable"] = *minutes;
    if (focus && context.focus) body["focus"] = *context.focus;
    if (firstSession) body["firstSession"] = true;
    return body;
}

void ShapingRequests::call(std::function<json(const Context&)> body, std::function<void()> signedOut,
    std::function<void(const std::string& token, json body)> send)
{
    // weak_from_this is empty unless a shared_ptr owns this object, and then every request reports
    // signed out.
    token_([weak = weak_from_this(), &queue = queue_, body = std::move(body), signedOut = std::move(signedOut), send = std::move(send)](
               std::optional<std::string> token) {
        auto self = weak.lock();
        // signedOut is posted even when the object is gone, so the caller still hears back once.
        if (!self || !token) {
            queue.post(signedOut);
            return;
        }
        send(*token, body(self->context()));
    });
}

void ShapingRequests::brain(const std::string& action, json body, const std::string& token, std::function<void(std::optional<std::string>, int)> done)
{
    // done runs on the main queue and only while this object lives. Its status is 200 on success,
    // the HTTP status of a server refusal such as 409, and 0 for any other failure.
    supa_.callBrain(action, body, token, [weak = weak_from_this(), &queue = queue_, done = std::move(done)](SupabaseClient::BytesResult reply) {
        queue.post([weak, reply = std::move(reply), done] {
            const auto self = weak.lock();
            if (!self) return;
            if (reply.ok()) return done(reply.value(), 200);
            const auto* refusal = supaError(reply.error());
            done(std::nullopt, refusal && refusal->kind == SupaError::Kind::http ? refusal->status : 0);
        });
    });
}

void ShapingRequests::dayDumpTurn(std::string raw, DumpCompletion completion)
{
    call(
        [this, raw = std::move(raw)](const Context& c) { return withContext(json{{"raw", raw}}, c, false, false); },
        [completion] { completion(std::nullopt, kSignedOut); },
        [this, completion](const std::string& token, json body) {
            // The status is ignored: a failed request and an unreadable reply both give
            // kCouldNotRead, and a parsed dump reaches publishDump before the completion.
            brain("day_dump_turn", std::move(body), token, [this, completion](std::optional<std::string> bytes, int) {
                auto dump = bytes ? DayDumpTurn::parse(*bytes) : std::nullopt;
                if (!dump) return completion(std::nullopt, kCouldNotRead);
                if (hooks_.publishDump) hooks_.publishDump(*dump);
                completion(std::move(dump), std::nullopt);
            });
        });
}

void ShapingRequests::dayDumpShape(std::vector<std::string> itemIds, PicksCompletion completion)
{
    // firstSession is read now, while the context waits for the token.
    const bool first = hooks_.firstSession && hooks_.firstSession();
    call(
        [this, ids = std::move(itemIds), first](const Context& c) { return withContext(json{{"ids", ids}}, c, first, true); },
        [completion] { completion(std::nullopt, kSignedOut); },
        [this, completion](const std::string& token, json body) {
            brain("day_dump_shape", std::move(body), token, [completion](std::optional<std::string> bytes, int status) {
                // Only a 409 refusal becomes the three-results line; other failures and unreadable
                // replies read as kCouldNotRead.
                if (!bytes) return completion(std::nullopt, status == kFull ? kThreeResults : kCouldNotRead);
                auto picks = DayDumpPicks::parse(*bytes);
                if (!picks) return completion(std::nullopt, kCouldNotRead);
                completion(std::move(picks), std::nullopt);
            });
        });
}

void ShapingRequests::dayDumpCommit(std::vector<ShapedProposal> picks, std::vector<std::string> itemIds, CommitCompletion completion)
{
    // With no picks nothing is sent, yet the completion still runs later on the main queue with no
    // dump, no ids and no line.
    if (picks.empty()) {
        queue_.post([completion = std::move(completion)] { completion(std::nullopt, {}, std::nullopt); });
        return;
    }
    auto raws = json::array();
    for (const auto& pick : picks) raws.push_back(pick.raw);
    call(
        [raws = std::move(raws), ids = std::move(itemIds)](const Context&) { return json{{"picks", raws}, {"itemIds", ids}}; },
        [completion] { completion(std::nullopt, {}, kSignedOutCommit); },
        [this, completion](const std::string& token, json body) {
            brain("day_dump_commit", std::move(body), token, [this, completion](std::optional<std::string> bytes, int status) {
                if (!bytes) return completion(std::nullopt, {}, status == kFull ? kThreeResults : kCouldNotReach);
                // committed runs for any successful reply, even when the envelope doesn't parse;
                // the completion then has no dump but still gets the listed ids and no line.
                if (hooks_.committed) hooks_.committed();
                auto dump = DayDumpTurn::parseEnvelope(*bytes);
                if (dump && hooks_.publishDump) hooks_.publishDump(*dump);
                completion(std::move(dump), idsOf(*bytes), std::nullopt);
            });
        });
}

void ShapingRequests::dayDumpFetch(FetchCompletion completion)
{
    // A fetch never reports a line: signed out, failure and an unreadable envelope all complete
    // with nothing.
    call(
        [](const Context&) { return json::object(); }, [completion] { completion(std::nullopt); },
        [this, completion](const std::string& token, json body) {
            brain("get_day_dump", std::move(body), token, [this, completion](std::optional<std::string> bytes, int) {
                auto dump = bytes ? DayDumpTurn::parseEnvelope(*bytes) : std::nullopt;
                if (dump && hooks_.publishDump) hooks_.publishDump(*dump);
                completion(std::move(dump));
            });
        });
}

void ShapingRequests::shape(json turns, bool oneResult, std::optional<AssistantStreamSink> sink, ShapeCompletion completion)
{
    const bool first = hooks_.firstSession && hooks_.firstSession();
    call(
        [this, turns = std::move(turns), oneResult, first](const Context& c) {
            json body{{"turns", turns}, {"scope", oneResult ? "one_result" : "free"}};
            // The shape.v2 capability is declared only while progressive shaping is on.
            if (c.progressiveShaping) body["capabilities"] = json::array({"shape.v2"});
            return withContext(std::move(body), c, first, true);
        },
        [completion] { completion(std::nullopt, kSignedOutShape); },
        [this, sink = std::move(sink), completion](const std::string& token, json body) {
            // Every done frame would finish again; a shaping turn answers once.
            auto answered = std::make_shared<bool>(false);
            shapeCall_->send(std::move(body), token, sink,
                weakGuard(shared_from_this(), [completion, answered](ShapingRequests& self, std::optional<std::string> bytes) {
                    // answered belongs to one shape call, so repeated done frames for its turn are
                    // ignored.
                    if (*answered) return;
                    *answered = true;
                    auto result = bytes ? ShapeTurnResult::parse(*bytes) : std::nullopt;
                    if (!result) return completion(std::nullopt, kCouldNotShape);
                    // The tap plays only when the turn proposes something.
                    if (!result->proposals.empty() && self.hooks_.playTap) self.hooks_.playTap();
                    completion(std::move(result), std::nullopt);
                }));
        });
}

std::vector<std::string> ShapingRequests::idsOf(const std::string& reply)
{
    std::vector<std::string> out;
    // With exceptions off, malformed text parses to a discarded value and fails the object check.
    // Example: {"ids":["a",3,"b"]} gives a and b, and a reply with no ids array gives none.
    const auto object = json::parse(reply, nullptr, false);
    if (!object.is_object()) return out;
    const auto ids = object.find("ids");
    if (ids == object.end() || !ids->is_array()) return out;
    for (const auto& id : *ids) {
        if (id.is_string()) out.push_back(id.get<std::string>());
    }
    return out;
}
