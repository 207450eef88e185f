#pragma once

#include "account/GatedCalls.h"
#include "backend/SupabaseClient.h"
#include "commitments/CoachWrite.h"
#include "commitments/CommitmentFieldMerge.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "records/ShapingRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class SessionReader;
class TokenGate;
class UploadFlush;
class Witness;

// Everything done to commitments outside a live session that the main
// window and the coach ask for: guarded edits of the commitment document,
// the coach's writes with the documents before and after, creation from
// proposals, set aside and put back, repeat, reorder, reschedule, delete,
// the titles the coach may speak of, and witness invites.
//
// Every edit is one guarded road: a fresh token, a read of the document and
// its updated_at, the change applied to a copy (a sentence refuses it), and
// a write guarded by the updated_at as read. A write that finds the row
// changed starts once more from a fresh read; a write accepted without the
// row it changed is read back, and counts as saved when the stored
// document is already the one written. Refusals that can be decided here
// (a live session, a full day, an id that is not one) send nothing. After a
// success the views are read again rather than patched; the one optimistic
// change is the insertion of new commitments into today's upcoming list.
//
// Main thread. Every completion runs once on the main thread: at once for
// a refusal decided here, later for everything else. Owned through a
// shared_ptr; work in flight holds it weakly and stops silently once it is
// gone, except that a caller still waiting for a token gets its no-token
// answer (the action slots answer for a service that is gone, see
// CommitmentSlots).
class CommitmentService : public std::enable_shared_from_this<CommitmentService> {
public:
    struct Sentence {
        static constexpr const char* save = GatedCalls::Sentence::save;
        static constexpr const char* readFailed = "Couldn\u2019t read that one. Check your connection and try again.";
        static constexpr const char* finishLine = "A protected session needs a finish line.";
        static constexpr const char* sessionOnThis = "A session is running on this one. Finish it first.";
        static constexpr const char* sessionRunning = "A session is running. Finish it first.";
        static constexpr const char* dayFull = "Today already has three. Finish one or set one aside first.";
        static constexpr const char* length = "A length has to be between 5 and 240 minutes.";
        static constexpr const char* setAsideDone = "Set aside. A slot on today is open.";
        static constexpr const char* setAsideFailed = "Couldn\u2019t set that aside. Check your connection and try again.";
        static constexpr const char* backOnToday = "Back on today.";
        static constexpr const char* putBackFailed = "Couldn\u2019t put that back. Check your connection and try again.";
        static constexpr const char* capReached = "Three results are protected today. Capture this with the rest, or finish one to make room.";
        static constexpr const char* unreachable = "Couldn\u2019t reach Zelkor. Check your connection and try again.";
        static constexpr const char* repeatFailed = "Could not bring it back. Try again in a moment.";
        static constexpr const char* deleteFailed = "Couldn\u2019t delete that. Check your connection and try again.";
        static constexpr const char* linkFailed = "Could not get the link. Check your connection and try again.";
        static constexpr const char* linkCopied = "Link copied. Paste it into your messages.";
    };

    static constexpr std::int64_t kMinCoachMinutes = 5;
    static constexpr std::int64_t kMaxCoachMinutes = 240;

    using SentenceCompletion = std::function<void(std::optional<std::string>)>;
    using Report = std::function<void(CoachWriteResult)>;
    // Changes the document in place; a sentence refuses the change.
    using Mutation = std::function<std::optional<std::string>(nlohmann::json& document)>;

    // A proposal to create, as the shaping conversation hands it over: its
    // own keys, and the fields the user changed against it as first
    // offered (empty when none).
    struct Proposal {
        nlohmann::json raw = nlohmann::json::object();
        nlohmann::json editedFields = nlohmann::json::object();
    };

    // What the operations call elsewhere; each may be left empty.
    struct Hooks {
        // Panel model: the transient notice, the status snapshot, the day's
        // commitments, the ledger and the repeat in flight.
        std::function<void(const std::string&)> notice;
        std::function<void()> panelRefresh;
        std::function<void()> reloadCommitments;
        std::function<void()> reloadLedger;
        // Whether the loaded ledger holds a work session of the commitment
        // (false with no ledger loaded).
        std::function<bool(const std::string& commitmentId)> ledgerHasSession;
        std::function<std::optional<std::string>()> repeatingCommitmentId;
        std::function<void(std::optional<std::string>)> setRepeatingCommitmentId;
        // Today's brain dump after a creation, in its envelope form; the
        // receiver parses and publishes it (not authored by the user).
        std::function<void(const nlohmann::json& dump)> publishDump;
        // Pick-ups: take the commitment's ask back.
        std::function<void(const std::string& commitmentId)> withdrawPickup;
        // Drift monitor: read the live session again.
        std::function<void()> driftRefreshSession;
    };

    CommitmentService(TokenGate& gate, SupabaseClient& supa, GatedCalls& calls, UploadFlush& flush, SessionReader& reader, Witness& witness,
        MainQueue& queue, const Clock& clock);

    Hooks hooks;

    // ----- Field saves -----

    // The editor's seven fields at once.
    void saveCommitmentFields(const std::string& id, const CommitmentFieldMerge::Fields& fields, SentenceCompletion completion);
    // The coach's one field.
    void editCommitmentField(const std::string& id, const std::string& key, const std::string& value, SentenceCompletion completion);

    // ----- Coach writes: ok with the documents before and after, or the sentence -----

    void coachWrite(const std::string& id, const CoachWrite& write, Report report);

    // ----- The day's plan. Without a report the outcome goes to the notice. -----

    void setAsideCommitment(const std::string& id, Report report = {});
    void putBackCommitment(const std::string& id, Report report = {});
    // The guarded road shared by the day moves and the coach's writes.
    void writeCommitmentDay(const std::string& id, std::string done, std::string failed, Report report, Mutation mutate);

    // ----- Creation -----

    // One commitment per proposal, in order. The completion gets no
    // sentence and the new ids, or a sentence and no ids.
    void addShaped(const std::vector<Proposal>& proposals, const std::string& witnessName, std::optional<bool> awaited, const nlohmann::json& provenance,
        const std::vector<std::string>& itemIds, std::function<void(std::optional<std::string>, std::vector<std::string>)> completion);
    // Sends a finished shaping conversation's record, its empty day filled
    // with today; silent. A record with no turns and no source text is not
    // worth sending.
    void recordShaping(ShapingRecord record);

    // ----- Repeat, reorder, reschedule -----

    // One repeat at a time; the outcome goes to the notice.
    void repeatCommitment(const std::string& id);
    // A direction wins over a position; with neither, to the top.
    void reorderCommitment(const std::string& id, std::optional<std::int64_t> position, std::optional<std::string> direction,
        std::function<void(std::optional<std::string>, std::optional<std::int64_t>)> completion);
    void rescheduleCommitment(const std::string& id, std::optional<std::string> plannedAt,
        std::function<void(std::optional<std::string>, std::optional<std::string>)> completion);

    // ----- Delete and the coach's titles -----

    // Refused at once while the session view shows a session on it.
    void deleteCommitment(const std::string& id, SentenceCompletion completion);
    // From the session view only, at once.
    std::vector<std::string> commitmentTitles() const;
    std::optional<std::string> titleForCommitment(const std::string& id) const;

    // ----- Witness links -----

    // A blank name answers nothing at once.
    void witnessInvite(const std::string& name, const std::optional<std::string>& title, SentenceCompletion completion);
    void witnessList(std::function<void(std::optional<std::vector<SupabaseClient::WitnessLinkRow>>)> completion);
    void witnessRevoke(const std::string& id, std::function<void(bool)> completion);

private:
    struct Guarded;
    enum class Outcome { ok, noToken, unread, refused, failed };
    struct Result {
        Outcome outcome = Outcome::failed;
        bool restarted = false; // a fresh start after a conflict
        std::string sentence;   // with refused
        nlohmann::json before;
        nlohmann::json after;
    };

    void guardedWrite(std::shared_ptr<Guarded> write);
    void guardedRead(std::shared_ptr<Guarded> write, const std::string& token);
    void guardedAnswer(std::shared_ptr<Guarded> write, const std::string& token, SupabaseClient::CommitmentWrite answer);
    void narrow(const std::string& id, Mutation mutate, Report report);
    Report placesChanged(Report report);
    void say(const Report& report, const std::string& sentence);
    bool liveOn(const std::string& id) const;
    std::string today() const;
    template <typename Body>
    void withToken(std::function<void()> none, Body body);

    TokenGate& gate_;
    SupabaseClient& supa_;
    GatedCalls& calls_;
    UploadFlush& flush_;
    SessionReader& reader_;
    Witness& witness_;
    MainQueue& queue_;
    const Clock& clock_;
};
