/*
 * Turns free text into today's dump items and moves them toward commitments, all over one
 * DayDumpRow per user and day. turn checks the text and the optional minutes, splits the text with
 * piecesOf and hands the pieces to write. write adds unseen items, ticks screen items when none is
 * ticked yet, and saves. shape marks the named items proposed and answers proposals, commit hands
 * picks to CommitmentCreation, and fetch only reads. Open slots are worked out afresh on each call
 * from DayPlan's count of today's plan rows.
 */
#include "functions/DayDumpActions.h"

#include "Ids.h"
#include "JsonRead.h"
#include "functions/Brain.h"
#include "functions/CoachTurns.h"
#include "functions/CommitmentCreation.h"
#include "functions/DayDumpRows.h"
#include "http/ApiError.h"
#include "platform/Utf8Text.h"
#include "session/DayPlan.h"

#include <algorithm>
#include <set>

namespace {

// A leading list marker: "-", "*", "•", or a number followed by "." or ")".
std::string withoutMarker(const std::string& line)
{
    // Only the first marker is removed, then the rest is trimmed, so "- - tea" gives "- tea". The
    // bullet is matched as its UTF-8 bytes.
    for (const std::string marker : {"-", "*", "\u2022"}) {
        if (line.rfind(marker, 0) == 0) return Utf8Text::trimmed(line.substr(marker.size()));
    }
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    // A number counts only when a dot or parenthesis follows it: "12) call" gives "call", while
    // "2024" and "3 pens" stay as written.
    if (digits > 0 && digits < line.size() && (line[digits] == '.' || line[digits] == ')')) return Utf8Text::trimmed(line.substr(digits + 1));
    return line;
}

} // namespace

std::vector<std::string> DayDumpActions::piecesOf(const std::string& raw)
{
    std::vector<std::string> out;
    std::string piece;
    // Each piece is trimmed before and after its marker is stripped. Empty pieces, such as the one
    // between \r and \n, are dropped, and the rest are cut to kItemLength characters.
    const auto flush = [&] {
        auto text = withoutMarker(Utf8Text::trimmed(piece));
        if (!text.empty()) out.push_back(Utf8Text::prefix(text, DayDumpActions::kItemLength));
        piece.clear();
    };
    // Example: "buy milk; 1. call mum\n" gives "buy milk" and "call mum".
    for (const char c : raw) {
        if (c == '\n' || c == '\r' || c == ';') flush();
        else piece += c;
    }
    flush();
    return out;
}

namespace {

bool isErrand(const std::string& text)
{
    const auto lower = Utf8Text::lowercased(text);
    // Matched only at the start, after lower-casing and with the trailing space, so "Buy milk" is
    // an errand but "Buying milk" is not.
    for (const char* word : {"buy ", "call ", "pick up ", "post "}) {
        if (lower.rfind(word, 0) == 0) return true;
    }
    return false;
}

std::vector<std::string> idsOf(const Json& body, const char* key)
{
    const Json* list = JsonRead::array(body, key);
    const auto ids = list ? JsonRead::asStrings(*list) : std::nullopt;
    // A missing key, a non-string entry or more than kMaxIds ids are all refused. An empty list
    // passes here and is left to the caller.
    if (!ids || ids->size() > DayDumpActions::kMaxIds) throw ApiError::badField(key);
    return *ids;
}

} // namespace

void DayDumpActions::registerWith(Brain& brain)
{
    brain.add("day_dump_turn", [this](const BrainCall& call) { return turn(call); });
    brain.add("day_dump_shape", [this](const BrainCall& call) { return shape(call); });
    brain.add("day_dump_commit", [this](const BrainCall& call) { return commit(call); });
    brain.add("get_day_dump", [this](const BrainCall& call) { return fetch(call); });
}

std::size_t DayDumpActions::openSlots(const BrainCall& call) { return DayPlan::slotsLeft(plan_.rows(call.caller.userId, call.today).size()); }

BrainReply DayDumpActions::turn(const BrainCall& call)
{
    const auto raw = JsonRead::string(call.body, "raw");
    if (!raw || Utf8Text::length(*raw) > kRawLength) throw ApiError::badField("raw");
    std::optional<std::int64_t> minutes;
    // minutesAvailable is optional, but when present it must be a whole number of at least 1.
    if (call.body.contains("minutesAvailable")) {
        minutes = JsonRead::integer(call.body, "minutesAvailable");
        if (!minutes || *minutes < 1) throw ApiError::badField("minutesAvailable");
    }
    const auto pieces = piecesOf(*raw);
    // Text made only of separators, markers or spaces yields no pieces and gets 422 before
    // anything is saved.
    if (pieces.empty()) throw ApiError::function(422, "empty_dump", "Nothing in that to keep.");
    auto written = write(call, pieces, minutes);
    Json reply = std::move(written.record);
    reply["slots"] = written.openSlots;
    return {reply, {}};
}

DayDumpActions::Written DayDumpActions::write(const BrainCall& call, const std::vector<std::string>& pieces, std::optional<std::int64_t> minutes)
{
    const auto& userId = call.caller.userId;
    // Without a row for today, a fresh DayDumpRow with an empty id is used, so the first save
    // inserts.
    auto row = DayDumpRow::read(db_, userId, call.today).value_or(DayDumpRow{});
    Json& items = row.record["items"];
    std::set<std::string> seen;
    for (const auto& item : items) seen.insert(Utf8Text::lowercased(JsonRead::string(item, "text").value_or("")));
    Written out;
    for (const auto& text : pieces) {
        if (items.size() >= kMaxItems) break;
        // The same set also catches repeats within this text, ignoring case, so "Tea; tea" adds
        // one item. Once kMaxItems items exist, the remaining pieces are dropped.
        if (!seen.insert(Utf8Text::lowercased(text)).second) continue;
        items.push_back({{"id", Ids::make()}, {"text", text}, {"picked", false}, {"proposed", false}, {"why", ""}, {"origin", "dump"},
            {"where", isErrand(text) ? "away" : "screen"}});
        ++out.added;
    }

    out.openSlots = openSlots(call);
    const bool anyPicked = std::any_of(items.begin(), items.end(), [](const Json& item) { return JsonRead::boolean(item, "picked") == true; });
    // Ticking happens only while nothing in the dump is picked, so picks the user already made are
    // left as they are.
    if (!anyPicked) {
        auto room = out.openSlots;
        // Minutes cap the ticks at one per kMinutesPerItem, never below one. With 3 open slots, 50
        // minutes ticks 2 and 10 minutes ticks 1. With no slots open, room is 0 and nothing is
        // ticked.
        if (minutes) room = std::min<std::size_t>(room, std::size_t(std::max<std::int64_t>(1, *minutes / kMinutesPerItem)));
        for (auto& item : items) {
            if (out.ticked == room) break;
            // Items already made commitments and errands marked away are passed over. Earlier
            // items are ticked before the ones just added.
            if (item.contains("commitmentId") || JsonRead::string(item, "where") != "screen") continue;
            item["picked"] = true;
            ++out.ticked;
        }
    }
    row.record["say"] = "Dump rule: " + std::to_string(out.added) + (out.added == 1 ? " new item" : " new items") + ", "
        + std::to_string(out.ticked) + " ticked for today.";
    row.save(db_, userId, call.today, call.nowMs);
    out.record = row.record;
    return out;
}

std::optional<Json> DayDumpActions::pick(const BrainCall& call, std::int64_t place)
{
    auto row = DayDumpRow::read(db_, call.caller.userId, call.today);
    // place counts from 1. Zero, negatives and places past the end answer nothing and save
    // nothing.
    if (!row || place < 1 || std::size_t(place) > row->record["items"].size()) return std::nullopt;
    row->record["items"][std::size_t(place - 1)]["picked"] = true;
    row->save(db_, call.caller.userId, call.today, call.nowMs);
    return row->record;
}

BrainReply DayDumpActions::shape(const BrainCall& call)
{
    const auto ids = idsOf(call.body, "ids");
    if (ids.empty()) throw ApiError::badField("ids");
    const auto& userId = call.caller.userId;
    auto row = DayDumpRow::read(db_, userId, call.today);
    // Only items of the caller's own dump of today can be named.
    for (const auto& id : ids) {
        // Every id is checked before anything changes, so one unknown id leaves the whole dump
        // untouched.
        if (!row || !row->item(id)) throw ApiError::function(400, "not_found", "No such item in today's list.");
    }
    const auto open = openSlots(call);
    if (open == 0) throw ApiError::function(409, "cap_reached", "Three results are already protected today.");

    Json picks = Json::array();
    Json itemIds = Json::array();
    for (const auto& id : ids) {
        // Ids beyond the open slots are ignored: with 2 slots and 3 ids, only the first two are
        // proposed, marked and returned.
        if (picks.size() == open) break;
        Json* item = row->item(id);
        const auto text = JsonRead::string(*item, "text").value_or("");
        picks.push_back(CoachTurns::proposalFrom(text));
        itemIds.push_back(id);
        (*item)["proposed"] = true;
    }
    if (row) row->save(db_, userId, call.today, call.nowMs);
    return {Json{{"picks", picks}, {"itemIds", itemIds}}, {}};
}

BrainReply DayDumpActions::commit(const BrainCall& call)
{
    const Json* picks = JsonRead::array(call.body, "picks");
    if (!picks || picks->empty() || picks->size() > DayPlan::kCap) throw ApiError::badField("picks");
    std::vector<Json> proposals;
    for (const auto& pick : *picks) {
        if (!pick.is_object()) throw ApiError::badField("picks");
        proposals.push_back(pick);
    }
    std::vector<std::string> itemIds;
    if (call.body.contains("itemIds")) itemIds = idsOf(call.body, "itemIds");

    // itemIds stays empty when the key is absent. creation_ makes the commitments and reports the
    // slots left.
    const auto made = creation_.make(call, proposals, itemIds);
    Json record = made.dump ? *made.dump : Json(nullptr);
    // When creation_ gives back no dump, today's row is read again. record stays null if the
    // caller has no row.
    if (!made.dump) {
        if (auto row = DayDumpRow::read(db_, call.caller.userId, call.today)) record = row->record;
    }
    return {Json{{"record", record}, {"slots", made.slotsLeft}, {"ids", made.ids}}, {}};
}

BrainReply DayDumpActions::fetch(const BrainCall& call)
{
    const auto row = DayDumpRow::read(db_, call.caller.userId, call.today);
    return {Json{{"record", row ? row->record : Json(nullptr)}, {"slots", openSlots(call)}}, {}};
}
