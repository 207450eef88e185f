/*
 * Carries out commitment edits and the related backend calls. Each document edit takes the guarded
 * road. guardedWrite gets a token; guardedRead fetches the row and its updated_at, applies a
 * Mutation to a copy and sends it with that updated_at; guardedAnswer finishes or, on a conflict,
 * retries. Each caller's done callback turns the shared Result into a sentence or a
 * CoachWriteResult and fires the refresh hooks. Creation, repeat, reorder, reschedule, delete and
 * witness links are single calls through withToken, with their answers wrapped by weakGuard around
 * shared_from_this.
 */
#include "commitments/CommitmentService.h"

#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "commitments/Witness.h"
#include "platform/Utf8Text.h"
#include "platform/Uuid.h"
#include "platform/WeakGuard.h"
#include "session/DayPlanOrder.h"
#include "session/SessionReader.h"

#include <algorithm>
#include <cmath>

using nlohmann::json;

namespace {

// Lets std::visit in coachWrite take one lambda for each alternative of CoachWrite::change.
template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

std::optional<std::string> stringAt(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Floats are accepted only when finite, whole and below 2^53 in size. For example, 45.0 gives 45,
// while 45.5 or 1e300 gives nothing.
std::optional<std::int64_t> wholeNumberAt(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_float()) {
        const double value = it->get<double>();
        if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 0x1p53) return static_cast<std::int64_t>(value);
    }
    return std::nullopt;
}

// A JSON array of texts, or nothing when it is anything else.
std::optional<std::vector<std::string>> textsAt(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& element : *it) {
        if (!element.is_string()) return std::nullopt;
        out.push_back(element.get<std::string>());
    }
    return out;
}

json objectFrom(const std::string& body)
{
    // Parses without exceptions: bad text becomes a discarded value, which is not an object, so
    // the result is null.
    json parsed = json::parse(body, nullptr, false);
    return parsed.is_object() ? parsed : json();
}

// Builds a local schedule entry from a proposal. The title falls back to outcomeStatement and then
// to "". The mode is "contract" only when a witness is named. An empty definitionOfDone is left
// unset.
SessionView::Upcoming upcomingFor(const std::string& id, const CommitmentService::Proposal& proposal, const std::string& witness)
{
    const json& raw = proposal.raw;
    SessionView::Upcoming entry;
    entry.commitmentId = id;
    entry.title = stringAt(raw, "title").value_or(stringAt(raw, "outcomeStatement").value_or(""));
    entry.mode = witness.empty() ? "guard" : "contract";
    entry.plannedAt = stringAt(raw, "plannedAt");
    if (auto dod = stringAt(raw, "definitionOfDone"); dod && !dod->empty()) entry.dod = dod;
    entry.firstAction = stringAt(raw, "firstAction");
    if (!witness.empty()) entry.witness = witness;
    entry.plannedMinutes = wholeNumberAt(raw, "plannedMinutes");
    entry.status = "scheduled";
    return entry;
}

} // namespace

// One guarded read-modify-write in flight: what to change, what the last
// attempt read and wrote, and whom to tell.
struct CommitmentService::Guarded {
    std::string id;
    Mutation mutate;
    std::function<void(Result)> done;
    // Counts conflict answers. More than 0 marks the result as restarted, and more than 1 allows
    // no further write.
    int conflicts = 0;
    json before;                  // the document the last write was made from
    std::optional<json> written;  // the document last sent
};

CommitmentService::CommitmentService(TokenGate& gate, SupabaseClient& supa, GatedCalls& calls, UploadFlush& flush, SessionReader& reader, Witness& witness,
    MainQueue& queue, const Clock& clock)
    : gate_(gate), supa_(supa), calls_(calls), flush_(flush), reader_(reader), witness_(witness), queue_(queue), clock_(clock)
{
}

template <typename Body>
void CommitmentService::withToken(std::function<void()> none, Body body)
{
    // The service is held weakly. If it is gone when the token arrives, the none callback runs
    // instead of the body, when one is given.
    gate_.withToken(none, [weak = weak_from_this(), none, body = std::move(body)](const std::string& token) mutable {
        if (auto self = weak.lock()) return body(*self, token);
        if (none) none();
    });
}

std::string CommitmentService::today() const { return DayPlanOrder::todayKey(clock_.now()); }

// Sees only the reader's current view, so a session started elsewhere but not yet read counts as
// not live.
bool CommitmentService::liveOn(const std::string& id) const
{
    const auto& active = reader_.view().active;
    return active && active->commitmentId == id;
}

void CommitmentService::say(const Report& report, const std::string& sentence)
{
    // With no report and no notice hook, the sentence is dropped.
    if (report) return report(CoachWriteResult::failed(sentence));
    if (hooks.notice) hooks.notice(sentence);
}

// ----- The guarded road -----

void CommitmentService::guardedWrite(std::shared_ptr<Guarded> write)
{
    const bool restarted = write->conflicts > 0;
    withToken([write, restarted] { write->done({Outcome::noToken, restarted, {}, {}, {}}); },
        [write](CommitmentService& self, const std::string& token) { self.guardedRead(write, token); });
}

void CommitmentService::guardedRead(std::shared_ptr<Guarded> write, const std::string& token)
{
    supa_.fetchCommitmentRaw(write->id, token,
        weakGuard(shared_from_this(), [write, token](CommitmentService& self, std::optional<json> document, std::optional<std::string> updatedAt) {
            const bool restarted = write->conflicts > 0;
            // Without updated_at the write could not be guarded: a failed read.
            if (!document || !updatedAt) return write->done({Outcome::unread, restarted, {}, {}, {}});
            // A write accepted without its row may have landed all the same.
            if (write->written && CommitmentFieldMerge::same(*document, *write->written))
                return write->done({Outcome::ok, restarted, {}, write->before, *write->written});
            // Reached only after a second conflict. A read that does not show the written document
            // ends the attempt without another write.
            if (write->conflicts > 1) return write->done({Outcome::failed, restarted, {}, {}, {}});
            // The mutation works on a copy, so the document as read can be kept as before.
            json changed = *document;
            if (auto refusal = write->mutate(changed)) return write->done({Outcome::refused, restarted, std::move(*refusal), {}, {}});
            // before and written are remembered so an ok result can carry both for undo, and so a
            // later read can recognise a write that landed.
            write->before = std::move(*document);
            write->written = changed;
            // Sends the updated_at that was read, so a row changed since then answers conflict.
            self.supa_.updateCommitment(write->id, changed, *updatedAt, token,
                weakGuard(self.shared_from_this(), [write, token](CommitmentService& self, SupabaseClient::CommitmentWrite answer) {
                    self.guardedAnswer(write, token, answer);
                }));
        }));
}

void CommitmentService::guardedAnswer(std::shared_ptr<Guarded> write, const std::string& token, SupabaseClient::CommitmentWrite answer)
{
    const bool restarted = write->conflicts > 0;
    switch (answer) {
    case SupabaseClient::CommitmentWrite::ok: return write->done({Outcome::ok, restarted, {}, write->before, *write->written});
    case SupabaseClient::CommitmentWrite::failed: return write->done({Outcome::failed, restarted, {}, {}, {}});
    case SupabaseClient::CommitmentWrite::conflict:
        // Changed elsewhere since it was read, or accepted without the row:
        // the fresh read tells which.
        ++write->conflicts;
        // Trace: on the first conflict conflicts becomes 1, and the code gets a fresh token,
        // reads, mutates and writes again. On a second conflict conflicts becomes 2 and the code
        // only reads: a match with written is ok, anything else is failed. That makes at most two
        // writes.
        if (write->conflicts > 1) return guardedRead(write, token);
        return guardedWrite(write);
    }
}

// ----- Field saves -----

void CommitmentService::saveCommitmentFields(const std::string& id, const CommitmentFieldMerge::Fields& fields, SentenceCompletion completion)
{
    // An invalid id is answered without any network call.
    if (!Uuid::isValid(id)) return completion(std::string(Sentence::readFailed));
    auto write = std::make_shared<Guarded>();
    write->id = id;
    write->mutate = [fields](json& document) -> std::optional<std::string> {
        // The check sits inside the mutation, so it runs only after a token and a read: a
        // signed-out user hears the signed-out sentence, not finishLine.
        if (!CommitmentFieldMerge::isWritable(fields)) return std::string(Sentence::finishLine);
        CommitmentFieldMerge::apply(fields, document);
        return std::nullopt;
    };
    write->done = [weak = weak_from_this(), completion = std::move(completion)](Result result) {
        switch (result.outcome) {
        case Outcome::ok:
            if (auto self = weak.lock()) {
                self->reader_.refreshSoon();
                if (self->hooks.panelRefresh) self->hooks.panelRefresh();
            }
            return completion(std::nullopt);
        case Outcome::noToken: return completion(std::string(GatedCalls::Sentence::signedOutEdit));
        // A failed read on a retried attempt is reported as a failed save, since a write may
        // already have been sent.
        case Outcome::unread: return completion(std::string(result.restarted ? Sentence::save : Sentence::readFailed));
        case Outcome::refused: return completion(result.sentence);
        case Outcome::failed: return completion(std::string(Sentence::save));
        }
    };
    guardedWrite(std::move(write));
}

void CommitmentService::editCommitmentField(const std::string& id, const std::string& key, const std::string& value, SentenceCompletion completion)
{
    if (!Uuid::isValid(id)) return completion(std::string(CommitmentFieldMerge::Sentence::notOneField));
    auto write = std::make_shared<Guarded>();
    write->id = id;
    write->mutate = [key, value](json& document) { return CommitmentFieldMerge::applyOne(key, value, document); };
    write->done = [weak = weak_from_this(), completion = std::move(completion)](Result result) {
        switch (result.outcome) {
        case Outcome::ok:
            if (auto self = weak.lock()) {
                if (self->hooks.reloadCommitments) self->hooks.reloadCommitments();
                if (self->hooks.panelRefresh) self->hooks.panelRefresh();
                self->reader_.refreshSoon();
            }
            return completion(std::nullopt);
        case Outcome::noToken: return completion(std::string(GatedCalls::Sentence::signedOutEdit));
        // A failed read here is reported as the commitment not being found.
        case Outcome::unread: return completion(std::string(CommitmentFieldMerge::Sentence::notOneField));
        case Outcome::refused: return completion(result.sentence);
        case Outcome::failed: return completion(std::string(Sentence::save));
        }
    };
    guardedWrite(std::move(write));
}

// ----- The day's plan -----

void CommitmentService::writeCommitmentDay(const std::string& id, std::string done, std::string failed, Report report, Mutation mutate)
{
    if (!Uuid::isValid(id)) return say(report, failed);
    auto write = std::make_shared<Guarded>();
    write->id = id;
    write->mutate = std::move(mutate);
    write->done = [weak = weak_from_this(), done = std::move(done), failed = std::move(failed), report = std::move(report)](Result result) {
        auto self = weak.lock();
        // If the service is gone, neither the report nor any notice runs.
        if (!self) return;
        switch (result.outcome) {
        case Outcome::ok:
            self->reader_.refreshSoon();
            if (self->hooks.reloadCommitments) self->hooks.reloadCommitments();
            if (self->hooks.reloadLedger) self->hooks.reloadLedger();
            if (self->hooks.panelRefresh) self->hooks.panelRefresh();
            // With a report, success carries the before and after documents and shows no notice.
            // Without one, the done sentence is shown unless it is empty.
            if (report) return report(CoachWriteResult::success(std::move(result.before), std::move(result.after)));
            if (self->hooks.notice && !done.empty()) self->hooks.notice(done);
            return;
        case Outcome::noToken:
            // The caller's own failure sentence goes to the report. Only the notice path uses the
            // signed-out sentence.
            if (report) return report(CoachWriteResult::failed(failed));
            if (self->hooks.notice) self->hooks.notice(GatedCalls::Sentence::signedOutEdit);
            return;
        case Outcome::refused: return self->say(report, result.sentence);
        case Outcome::unread:
        case Outcome::failed: return self->say(report, failed);
        }
    };
    guardedWrite(std::move(write));
}

void CommitmentService::setAsideCommitment(const std::string& id, Report report)
{
    // The live check comes before the id check, so an id with a live session always gets
    // sessionOnThis.
    if (liveOn(id)) return say(report, Sentence::sessionOnThis);
    if (!Uuid::isValid(id)) return say(report, Sentence::setAsideFailed);
    // The pickup is withdrawn before the write and whatever its outcome.
    if (hooks.withdrawPickup) hooks.withdrawPickup(id);
    writeCommitmentDay(id, Sentence::setAsideDone, Sentence::setAsideFailed, std::move(report), [](json& document) -> std::optional<std::string> {
        CommitmentFieldMerge::setAside(document);
        return std::nullopt;
    });
}

void CommitmentService::putBackCommitment(const std::string& id, Report report)
{
    const SessionView& view = reader_.view();
    // Refused while any session runs, or when the upcoming list has already reached
    // SessionReader::kUpcomingLimit.
    if (view.active) return say(report, Sentence::sessionRunning);
    if (view.upcoming.size() >= SessionReader::kUpcomingLimit) return say(report, Sentence::dayFull);
    // Without the ledgerHasSession hook this counts as no sessions.
    const bool hadSessions = hooks.ledgerHasSession && hooks.ledgerHasSession(id);
    writeCommitmentDay(id, Sentence::backOnToday, Sentence::putBackFailed, std::move(report),
        [today = today(), hadSessions](json& document) -> std::optional<std::string> {
            CommitmentFieldMerge::putBack(document, today, hadSessions);
            return std::nullopt;
        });
}

// ----- Coach writes -----

void CommitmentService::narrow(const std::string& id, Mutation mutate, Report report)
{
    // The empty done sentence means a success without a report shows no notice.
    writeCommitmentDay(id, "", Sentence::save, std::move(report), std::move(mutate));
}

CommitmentService::Report CommitmentService::placesChanged(Report report)
{
    // Only a successful result triggers the context refresh, whose answer is ignored, and the
    // drift refresh. Every result is then passed on unchanged.
    return [weak = weak_from_this(), report = std::move(report)](CoachWriteResult result) {
        if (result.ok) {
            if (auto self = weak.lock()) {
                self->calls_.callBrainJSON("refresh_context", json::object(), [](std::optional<json>) {});
                if (self->hooks.driftRefreshSession) self->hooks.driftRefreshSession();
            }
        }
        report(std::move(result));
    };
}

void CommitmentService::coachWrite(const std::string& id, const CoachWrite& write, Report report)
{
    // A missing report becomes a no-op so every branch below can call it.
    if (!report) report = [](CoachWriteResult) {};
    if (!Uuid::isValid(id)) return report(CoachWriteResult::failed(Sentence::save));
    std::visit(Overloaded{
                   [&](const CoachWrite::Field& field) {
                       narrow(id, [field](json& d) { return CommitmentFieldMerge::applyOne(field.key, field.value, d); }, std::move(report));
                   },
                   [&](const CoachWrite::Length& length) {
                       narrow(id,
                           [minutes = length.minutes](json& d) -> std::optional<std::string> {
                               // The bounds are inclusive. A length outside them refuses with
                               // Sentence::length and leaves the document unchanged.
                               if (minutes < kMinCoachMinutes || minutes > kMaxCoachMinutes) return std::string(Sentence::length);
                               d["plannedMinutes"] = minutes;
                               return std::nullopt;
                           },
                           std::move(report));
                   },
                   [&](const CoachWrite::Place& place) {
                       narrow(id, [place](json& d) { return CommitmentFieldMerge::setWhere(place.add, place.remove, d); }, placesChanged(std::move(report)));
                   },
                   [&](const CoachWrite::Restore& restore) {
                       const auto keys = restore.patch.keys();
                       // A restore that touches either workspace list is followed by the same
                       // refreshes as a place change.
                       const bool places = std::any_of(keys.begin(), keys.end(), [](const std::string& key) { return key == "expectedApps" || key == "expectedWebsites"; });
                       narrow(id,
                           [patch = restore.patch](json& d) -> std::optional<std::string> {
                               patch.apply(d);
                               return std::nullopt;
                           },
                           places ? placesChanged(std::move(report)) : std::move(report));
                   },
                   [&](const CoachWrite::SetAside&) { setAsideCommitment(id, std::move(report)); },
                   [&](const CoachWrite::PutBack&) { putBackCommitment(id, std::move(report)); },
                   [&](const CoachWrite::Reopen&) { putBackCommitment(id, std::move(report)); },
                   [&](const CoachWrite::MarkDone&) {
                       if (liveOn(id)) return report(CoachWriteResult::failed(Sentence::sessionOnThis));
                       // The time is taken once here, before the read, and is used again if the
                       // write is retried.
                       const std::int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now().time_since_epoch()).count();
                       narrow(id,
                           [nowMs](json& d) -> std::optional<std::string> {
                               CommitmentFieldMerge::markDone(d, nowMs);
                               return std::nullopt;
                           },
                           std::move(report));
                   },
               },
        write.change);
}

// ----- Creation -----

void CommitmentService::addShaped(const std::vector<Proposal>& proposals, const std::string& witnessName, std::optional<bool> awaited, const json& provenance,
    const std::vector<std::string>& itemIds, std::function<void(std::optional<std::string>, std::vector<std::string>)> completion)
{
    // Even the empty case answers through the queue, so completion never runs before this call
    // returns.
    if (proposals.empty()) {
        queue_.post([completion = std::move(completion)] { completion(std::nullopt, {}); });
        return;
    }
    const std::string witness = Utf8Text::trimmed(witnessName);
    json objects = json::array();
    for (const auto& proposal : proposals) {
        // A non-object proposal is sent as an empty object plus the added keys.
        json object = proposal.raw.is_object() ? proposal.raw : json::object();
        if (awaited) object["awaited"] = *awaited;
        if (proposal.editedFields.is_object() && !proposal.editedFields.empty()) object["editedFields"] = proposal.editedFields;
        objects.push_back(std::move(object));
    }
    json extra = json::object();
    // A single proposal is sent as "proposal" and several are sent as "plan".
    if (objects.size() == 1) extra["proposal"] = objects.front();
    else extra["plan"] = objects;
    if (!witness.empty()) extra["witnessName"] = witness;
    // Item ids name rows of the day's dump; only well-formed ones are sent.
    std::vector<std::string> items;
    std::copy_if(itemIds.begin(), itemIds.end(), std::back_inserter(items), [](const std::string& id) { return Uuid::isValid(id); });
    if (!items.empty()) extra["itemIds"] = items;
    if (provenance.is_object()) {
        // Provenance is merged last, so its keys overwrite the same names set above, such as
        // witnessName or itemIds.
        for (const auto& item : provenance.items()) extra[item.key()] = item.value();
    }

    auto noToken = [completion] { completion(std::string(GatedCalls::Sentence::signedOutAdd), {}); };
    withToken(noToken, [extra = std::move(extra), proposals, witness, completion](CommitmentService& self, const std::string& token) {
        self.supa_.callBrain("create_commitment", extra, token,
            weakGuard(self.shared_from_this(), [proposals, witness, completion](CommitmentService& self, SupabaseClient::BytesResult result) {
                if (!result.ok()) {
                    const SupaError* refusal = supaError(result.error());
                    // Only an HTTP 409 reads as the cap being reached. Every other failure reads
                    // as unreachable.
                    const bool full = refusal && refusal->kind == SupaError::Kind::http && refusal->status == 409;
                    return completion(std::string(full ? Sentence::capReached : Sentence::unreachable), {});
                }
                const json reply = objectFrom(result.value());
                // A reply without a valid "ids" string array gives no ids, yet still ends in
                // success below.
                const std::vector<std::string> ids = reply.is_object() ? textsAt(reply, "ids").value_or(std::vector<std::string>{}) : std::vector<std::string>{};

                if (!ids.empty() && self.gate_.userId())
                    self.flush_.reportMilestone("mac_first_commitment", json{{"count", static_cast<std::int64_t>(ids.size())}}, true);
                std::vector<SessionView::Upcoming> seeded;
                // Ids and proposals are paired by position. For example, 3 proposals and 2 ids
                // seed 2 entries.
                for (std::size_t i = 0; i < std::min(ids.size(), proposals.size()); ++i) seeded.push_back(upcomingFor(ids[i], proposals[i], witness));
                if (!seeded.empty()) self.reader_.seedUpcoming(seeded);
                self.reader_.refresh();
                self.reader_.refreshSoon();
                if (self.hooks.reloadCommitments) self.hooks.reloadCommitments();
                if (self.hooks.panelRefresh) self.hooks.panelRefresh();
                if (reply.is_object()) {
                    const auto dump = reply.find("dump");
                    if (dump != reply.end() && dump->is_object() && self.hooks.publishDump) self.hooks.publishDump(*dump);
                }
                completion(std::nullopt, ids);
            }));
    });
}

void CommitmentService::recordShaping(ShapingRecord record)
{
    // A record with no turns and no source text is not sent.
    if (record.turns.empty() && record.sourceText.empty()) return;
    if (record.dayKey.empty()) record.dayKey = today();
    // Fire-and-forget: with no token nothing happens, and the answer is ignored.
    withToken({}, [payload = record.payload()](CommitmentService& self, const std::string& token) {
        self.supa_.callBrain("record_shaping", payload, token, [](SupabaseClient::BytesResult) {});
    });
}

// ----- Repeat, reorder, reschedule -----

void CommitmentService::repeatCommitment(const std::string& id)
{
    if (hooks.repeatingCommitmentId && hooks.repeatingCommitmentId()) return; // one repeat at a time, for any commitment
    if (!Uuid::isValid(id)) {
        if (hooks.notice) hooks.notice(Sentence::repeatFailed);
        return;
    }
    auto setRepeating = [weak = weak_from_this()](std::optional<std::string> value) {
        auto self = weak.lock();
        if (self && self->hooks.setRepeatingCommitmentId) self->hooks.setRepeatingCommitmentId(std::move(value));
    };
    // The marker is set before the token is fetched and cleared both when there is no token and
    // when any answer arrives.
    setRepeating(id);
    auto noToken = [weak = weak_from_this(), setRepeating] {
        setRepeating(std::nullopt);
        auto self = weak.lock();
        if (self && self->hooks.notice) self->hooks.notice(GatedCalls::Sentence::signedOutUse);
    };
    withToken(noToken, [id, setRepeating](CommitmentService& self, const std::string& token) {
        self.supa_.callBrain("repeat_commitment", json{{"commitmentId", id}, {"dayKey", self.today()}}, token,
            weakGuard(self.shared_from_this(), [setRepeating](CommitmentService& self, SupabaseClient::BytesResult result) {
                setRepeating(std::nullopt);
                if (!result.ok()) {
                    // Unlike addShaped, the cap is detected by "cap_reached" appearing in the
                    // error description.
                    const bool full = errorDescription(result.error()).find("cap_reached") != std::string::npos;
                    if (self.hooks.notice) self.hooks.notice(full ? Sentence::capReached : Sentence::repeatFailed);
                    return;
                }
                if (self.hooks.reloadCommitments) self.hooks.reloadCommitments();
                if (self.hooks.panelRefresh) self.hooks.panelRefresh();
                if (self.hooks.notice) self.hooks.notice(Sentence::backOnToday);
            }));
    });
}

void CommitmentService::reorderCommitment(const std::string& id, std::optional<std::int64_t> position, std::optional<std::string> direction,
    std::function<void(std::optional<std::string>, std::optional<std::int64_t>)> completion)
{
    auto failed = [completion] { completion(std::string(Sentence::save), std::nullopt); };
    if (!Uuid::isValid(id)) return failed();
    // When both are given only direction is sent. With neither, only the id and day go out.
    json extra = {{"commitmentId", id}, {"dayKey", today()}};
    if (direction) extra["direction"] = *direction;
    else if (position) extra["position"] = *position;
    withToken(failed, [id, extra = std::move(extra), completion, failed](CommitmentService& self, const std::string& token) {
        self.supa_.callBrain("reorder_commitment", extra, token,
            weakGuard(self.shared_from_this(), [id, completion, failed](CommitmentService& self, SupabaseClient::BytesResult result) {
                // The backend's order is shown again whatever the answer.
                if (self.hooks.reloadCommitments) self.hooks.reloadCommitments();
                self.reader_.refresh();
                if (!result.ok()) return failed();
                const json reply = objectFrom(result.value());
                const auto plan = reply.is_object() ? textsAt(reply, "plan") : std::nullopt;
                if (!plan) return completion(std::nullopt, std::nullopt);
                // The position is the index in the backend's returned plan. An id missing from
                // that plan gives no position but still no error.
                const auto at = std::find(plan->begin(), plan->end(), id);
                if (at == plan->end()) return completion(std::nullopt, std::nullopt);
                completion(std::nullopt, static_cast<std::int64_t>(at - plan->begin()));
            }));
    });
}

void CommitmentService::rescheduleCommitment(const std::string& id, std::optional<std::string> plannedAt,
    std::function<void(std::optional<std::string>, std::optional<std::string>)> completion)
{
    auto failed = [completion] { completion(std::string(Sentence::save), std::nullopt); };
    if (!Uuid::isValid(id)) return failed();
    // A missing plannedAt is sent as an empty string.
    const json extra = {{"commitmentId", id}, {"plannedAt", plannedAt.value_or("")}};
    withToken(failed, [extra, completion, failed](CommitmentService& self, const std::string& token) {
        self.supa_.callBrain("reschedule_commitment", extra, token,
            weakGuard(self.shared_from_this(), [completion, failed](CommitmentService& self, SupabaseClient::BytesResult result) {
                // The refreshes run before the result is checked, so they also happen on failure.
                self.reader_.refreshSoon();
                if (self.hooks.reloadCommitments) self.hooks.reloadCommitments();
                if (!result.ok()) return failed();
                const json reply = objectFrom(result.value());
                completion(std::nullopt, reply.is_object() ? stringAt(reply, "plannedAt") : std::nullopt);
            }));
    });
}

// ----- Delete and the coach's titles -----

void CommitmentService::deleteCommitment(const std::string& id, SentenceCompletion completion)
{
    // The local view is checked first, and the backend is asked below for a session the view may
    // not have yet.
    if (liveOn(id)) return completion(std::string(Sentence::sessionOnThis));
    if (!Uuid::isValid(id)) return completion(std::string(Sentence::deleteFailed));
    withToken([completion] { completion(std::string(GatedCalls::Sentence::signedOutDelete)); },
        [id, completion](CommitmentService& self, const std::string& token) {
            // A session started on the phone may not be in the view yet.
            self.supa_.checkLiveSession(token,
                weakGuard(self.shared_from_this(),
                    [id, token, completion](CommitmentService& self, std::optional<std::optional<SupabaseClient::LiveSession>> live) {
                        // The outer empty value means the check itself failed. An inner empty
                        // value means no session is live.
                        if (!live) return completion(std::string(Sentence::deleteFailed));
                        if (*live && (*live)->commitment_id == id) return completion(std::string(Sentence::sessionOnThis));
                        self.supa_.deleteCommitment(id, token, weakGuard(self.shared_from_this(), [id, completion](CommitmentService& self, bool deleted) {
                            if (!deleted) return completion(std::string(Sentence::deleteFailed));
                            // The pickup is withdrawn only after the row is deleted.
                            if (self.hooks.withdrawPickup) self.hooks.withdrawPickup(id);
                            self.reader_.refreshSoon();
                            if (self.hooks.panelRefresh) self.hooks.panelRefresh();
                            completion(std::nullopt);
                        }));
                    }));
        });
}

std::vector<std::string> CommitmentService::commitmentTitles() const
{
    const SessionView& view = reader_.view();
    std::vector<std::string> titles;
    // The active session's outcome is listed first, even when empty, followed by the upcoming
    // titles in order.
    if (view.active) titles.push_back(view.active->outcome);
    for (const auto& entry : view.upcoming) titles.push_back(entry.title);
    return titles;
}

std::optional<std::string> CommitmentService::titleForCommitment(const std::string& id) const
{
    const SessionView& view = reader_.view();
    // An empty active outcome falls through to the upcoming search, which can still match the same
    // id.
    if (view.active && view.active->commitmentId == id && !view.active->outcome.empty()) return view.active->outcome;
    for (const auto& entry : view.upcoming) {
        if (entry.commitmentId == id) return entry.title;
    }
    return std::nullopt;
}

// ----- Witness links -----

void CommitmentService::witnessInvite(const std::string& name, const std::optional<std::string>& title, SentenceCompletion completion)
{
    const std::string trimmed = Utf8Text::trimmed(name);
    // An empty name is treated as nothing to do and answered as success without a call.
    if (trimmed.empty()) return completion(std::nullopt);
    withToken([completion] { completion(std::string(GatedCalls::Sentence::signedOutInvite)); },
        [trimmed, title, completion](CommitmentService& self, const std::string& token) {
            self.supa_.witnessLink(trimmed, token,
                weakGuard(self.shared_from_this(), [title, completion](CommitmentService& self, std::optional<SupabaseClient::WitnessLinkRow> row) {
                    if (!row || row->token.empty()) return completion(std::string(Sentence::linkFailed));
                    const bool picker = self.witness_.share(title, row->token);
                    // A linkCopied sentence is reported only when share returns false.
                    completion(picker ? std::nullopt : std::optional<std::string>(Sentence::linkCopied));
                }));
        });
}

void CommitmentService::witnessList(std::function<void(std::optional<std::vector<SupabaseClient::WitnessLinkRow>>)> completion)
{
    // No token gives an empty optional, which is distinct from an empty list of links.
    withToken([completion] { completion(std::nullopt); },
        [completion](CommitmentService& self, const std::string& token) { self.supa_.witnessLinks(token, completion); });
}

void CommitmentService::witnessRevoke(const std::string& id, std::function<void(bool)> completion)
{
    withToken([completion] { completion(false); },
        [id, completion](CommitmentService& self, const std::string& token) { self.supa_.witnessRevoke(id, token, completion); });
}
