/*
 * Builds what the client needs to keep a guarded session on task. It produces lists of distracting
 * and allowed apps or sites, keywords from the commitment's text, topic hosts and the message
 * shown on a block. `refresh` merges the profile's lists, the latest guarded session's commitment
 * and the user's stored allows. It writes the result both to `session_context` and back into the
 * profile. `addWorkAllow` upserts per-subject allows in `work_allows`, which `workAllows` and
 * `resolve` read back. Lists are merged with `DistinctList`, which drops repeats that differ only
 * by case.
 */
#include "functions/ContextActions.h"

#include "JsonRead.h"
#include "db/Database.h"
#include "functions/Brain.h"
#include "functions/FunctionBody.h"
#include "functions/WorkTypes.h"
#include "http/ApiError.h"
#include "platform/Utf8Text.h"
#include "session/CommitmentStore.h"
#include "session/ProfileState.h"
#include "session/SessionStore.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_set>

namespace {

// Both the subject and the work type are limited to this many bytes.
constexpr size_t kMaxSubjectLength = 120;

std::string lower(const std::string& text) { return Utf8Text::lowercased(text); }

// Strings in the order first added, each once, compared without case; a
// set of the keys seen keeps adding linear however long the lists grow.
class DistinctList {
public:
    // Each string is deduplicated against the whole list so far, not only against the batch being
    // added.
    void add(const std::vector<std::string>& more)
    {
        for (const auto& item : more) add(item);
    }
    void add(const std::string& item)
    {
        // Empty strings are skipped. The first spelling seen is kept, so "Slack" followed by
        // "slack" leaves only "Slack".
        if (!item.empty() && keys_.insert(lower(item)).second) items_.push_back(item);
    }
    const std::vector<std::string>& items() const { return items_; }

private:
    std::vector<std::string> items_;
    std::unordered_set<std::string> keys_;
};

std::vector<std::string> stringsAt(const Json& data, const char* key)
{
    // A key that is missing, not an array, or holds a non-string entry yields an empty list.
    if (const Json* array = JsonRead::array(data, key)) return JsonRead::asStrings(*array).value_or(std::vector<std::string>{});
    return {};
}

Json toJson(const std::vector<std::string>& list)
{
    Json out = Json::array();
    for (const auto& item : list) out.push_back(item);
    return out;
}

} // namespace

void ContextActions::registerWith(Brain& brain)
{
    brain.add("refresh_context", [this](const BrainCall& call) { return refresh(call); });
    brain.add("add_work_allow", [this](const BrainCall& call) { return addWorkAllow(call); });
    brain.add("resolve_context", [this](const BrainCall& call) { return resolve(call); });
}

std::vector<std::string> ContextActions::terms(const std::vector<std::string>& texts)
{
    // Words are lowercased before this lookup, so "First" and "first" are both dropped.
    static const std::set<std::string> common = {"about", "after", "again", "also", "been", "before", "from", "have", "into", "just", "make",
        "more", "once", "only", "over", "some", "than", "that", "them", "then", "there", "these", "they", "this", "those", "until", "very",
        "want", "were", "what", "when", "where", "which", "while", "with", "will", "without", "would", "your", "done", "finish", "first"};
    std::vector<std::string> out;
    for (const auto& text : texts) {
        std::string word;
        size_t letters = 0;
        // A word is kept only if it has at least four characters, is not common, has not been seen
        // in any earlier text, and the list is under kMaxTerms.
        auto flush = [&] {
            if (letters >= 4 && !common.count(word) && std::find(out.begin(), out.end(), word) == out.end() && out.size() < kMaxTerms)
                out.push_back(word);
            word.clear();
            letters = 0;
        };
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            // Bytes of 0x80 and above count as word characters, so non-ASCII letters stay inside
            // words. Everything else splits words.
            if (std::isalnum(u) || u >= 0x80) {
                word += static_cast<char>(std::tolower(u));
                if ((u & 0xC0) != 0x80) ++letters; // count characters, not UTF-8 bytes
            } else {
                flush();
            }
        }
        // This flushes the last word of each text, and the reset also keeps words from joining
        // across texts.
        flush();
    }
    return out;
}

std::string ContextActions::hostOf(const std::string& site)
{
    std::string host = lower(site);
    if (const auto scheme = host.find("://"); scheme != std::string::npos) host = host.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (host.rfind("www.", 0) == 0) host = host.substr(4);
    return host;
}

std::vector<std::string> ContextActions::workAllows(const std::string& userId)
{
    // Subjects may repeat across work types. `DistinctList` keeps each one once, in order of its
    // oldest allowed row.
    auto statement = db_.prepare("SELECT subject FROM work_allows WHERE user_id = ? AND allowed = 1 ORDER BY updated_at");
    statement.bind(1, userId);
    DistinctList subjects;
    while (statement.step()) subjects.add(statement.text(0));
    return subjects.items();
}

std::vector<std::string> ContextActions::allowedSubjects(const std::string& userId)
{
    DistinctList subjects;
    // Work allows come before always-allows, so a subject in both keeps its work-allow position.
    subjects.add(workAllows(userId));
    // What the user keeps open on every commitment stays open on this one;
    // a removal drops out with the next refresh.
    auto always = db_.prepare("SELECT subject FROM always_allows WHERE user_id = ? AND allowed = 1 ORDER BY updated_at, subject");
    always.bind(1, userId);
    while (always.step()) subjects.add(always.text(0));
    return subjects.items();
}

BrainReply ContextActions::refresh(const BrainCall& call)
{
    const std::string& userId = call.caller.userId;
    DistinctList restrictedList, allowList, topicSiteList;
    std::vector<std::string> allowTerms;
    // The profile's own lists stay: the session's are added to them.
    Json appState = profiles_.read(userId);
    restrictedList.add(stringsAt(appState, "sessionRestrict"));
    std::optional<std::string> blockCopy = JsonRead::string(appState, "sessionBlockCopy");
    // Without a guarded session, or with a commitment the user does not own, only the profile list
    // and stored allows are used.
    const auto session = sessions_.latestGuarded(userId);
    std::optional<CommitmentStore::Row> commitment;
    if (session && session->commitmentId) commitment = commitments_.find(userId, *session->commitmentId);
    if (commitment) {
        const Json& data = commitment->data;
        restrictedList.add(stringsAt(data, "knownDistractions"));
        allowList.add(stringsAt(data, "expectedApps"));
        allowList.add(stringsAt(data, "expectedWebsites"));
        allowTerms = terms({JsonRead::string(data, "title").value_or(""), JsonRead::string(data, "outcomeStatement").value_or(""),
            JsonRead::string(data, "definitionOfDone").value_or("")});
        for (const auto& site : stringsAt(data, "expectedWebsites")) topicSiteList.add(hostOf(site));
        const std::string outcome = JsonRead::string(data, "outcomeStatement").value_or(JsonRead::string(data, "title").value_or("your work"));
        // The profile's own block copy wins. Otherwise the text falls back from outcome to title
        // to "your work".
        if (!blockCopy) blockCopy = "This isn't part of " + outcome + ". Back to it.";
    }
    // Stored allows are added after the commitment's expected apps and sites.
    allowList.add(allowedSubjects(userId));
    const auto& restricted = restrictedList.items();
    const auto& allow = allowList.items();
    const auto& topicSites = topicSiteList.items();

    // A missing session is returned as null and stored as SQL NULL.
    const Json sessionId = session ? Json(session->id) : Json(nullptr);
    db_.prepare("INSERT INTO session_context (user_id, session_id, restrict_list, allow_list, allow_terms, block_copy, topic_sites, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET session_id = excluded.session_id, "
                "restrict_list = excluded.restrict_list, allow_list = excluded.allow_list, allow_terms = excluded.allow_terms, "
                "block_copy = excluded.block_copy, topic_sites = excluded.topic_sites, updated_at = excluded.updated_at")
        .bindAll({userId, session ? DbValue{session->id} : DbValue{}, toJson(restricted).dump(), toJson(allow).dump(), toJson(allowTerms).dump(),
            blockCopy ? DbValue{*blockCopy} : DbValue{}, toJson(topicSites).dump(), call.nowMs})
        .run();

    // The older readers take the same lists from the profile.
    appState["sessionRestrict"] = toJson(restricted);
    // These lists are replaced in the profile, while an existing sessionBlockCopy is left as it
    // was when none was derived.
    appState["sessionAllow"] = toJson(allow);
    appState["sessionAllowTerms"] = toJson(allowTerms);
    if (blockCopy) appState["sessionBlockCopy"] = *blockCopy;
    // The profile is written after the session_context upsert, so both hold the same lists.
    profiles_.write(userId, appState, call.nowMs);

    return {Json{{"sessionId", sessionId}, {"restrict", toJson(restricted)}, {"allow", toJson(allow)}, {"allowTerms", toJson(allowTerms)},
                {"topicSites", toJson(topicSites)}},
        {}};
}

BrainReply ContextActions::resolve(const BrainCall& call)
{
    // The commitment must belong to the caller, but the reply is the user's work allows only, not
    // the always-allows.
    const std::string commitmentId = FunctionBody::requireId(call.body, "commitmentId");
    if (!commitments_.find(call.caller.userId, commitmentId)) throw ApiError::function(404, "not_found", "No such commitment.");
    return {Json{{"allow", toJson(workAllows(call.caller.userId))}}, {}};
}

BrainReply ContextActions::addWorkAllow(const BrainCall& call)
{
    // The subject is normalized before the empty check. Text that normalizes to nothing is
    // rejected.
    const std::string subject = WorkTypes::normalizedSubject(JsonRead::string(call.body, "subject").value_or(""));
    if (subject.empty() || subject.size() > kMaxSubjectLength) throw ApiError::badField("subject");
    const auto workType = JsonRead::string(call.body, "workType");
    if (!workType || workType->empty() || workType->size() > kMaxSubjectLength) throw ApiError::badField("workType");
    // "allowed" must be a boolean. Sending false keeps the row but hides the subject from
    // `workAllows`.
    const auto allowed = JsonRead::boolean(call.body, "allowed");
    if (!allowed) throw ApiError::badField("allowed");
    // One row is kept per user, subject and work type. A repeat call only flips `allowed` and
    // moves the subject's place in the ordered list.
    db_.prepare("INSERT INTO work_allows (user_id, subject, work_type, allowed, updated_at) VALUES (?, ?, ?, ?, ?) "
                "ON CONFLICT (user_id, subject, work_type) DO UPDATE SET allowed = excluded.allowed, updated_at = excluded.updated_at")
        .bindAll({call.caller.userId, subject, *workType, std::int64_t(*allowed ? 1 : 0), call.nowMs})
        .run();
    return {Json{{"ok", true}}, {}};
}
