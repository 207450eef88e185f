/*
 * Runs the day's brain dump: text is written, the backend turns it into items, the user ticks
 * some, the ticked items are shaped into proposals, and the proposals are committed. Every mutator
 * opens a Batch on batchDepth_ with announce as its closing call and writes fields through
 * publish. All backend calls go through ShapingMoves with callbacks guarded by lifetime_, and
 * busy_ turns away a second request while one is out. Ticks the user set against the server are
 * kept in overrides_, alongside serverPicks_, so they survive the next read.
 */
#include "shaping/DayDumpModel.h"

#include "platform/ChangeBatch.h"
#include "platform/Utf8Text.h"
#include "platform/Uuid.h"
#include "records/WorkspaceFingerprint.h"
#include "shaping/ShapeConversationModel.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

// An item counts as undecided when it has no commitment id, or an empty one.
bool dumpItemUndecided(const DayDumpItem& item) { return !item.commitmentId || item.commitmentId->empty(); }

// The list is all or nothing: a missing key or a non-array gives an empty list, and so does any
// entry that is not a string. For example, ["a", 3] gives {}.
std::vector<std::string> dumpRawList(const nlohmann::json& raw, const char* key)
{
    std::vector<std::string> out;
    const auto it = raw.find(key);
    if (it == raw.end() || !it->is_array()) return out;
    for (const auto& entry : *it) {
        if (!entry.is_string()) return {};
        out.push_back(entry.get<std::string>());
    }
    return out;
}

} // namespace

class DayDumpModel::Batch : public ChangeBatch {
public:
    explicit Batch(DayDumpModel& model) : ChangeBatch(model.batchDepth_, [&model] { model.announce(); }) {}
};

DayDumpModel::DayDumpModel() : draftId_(Uuid::random()) {}

void DayDumpModel::announce()
{
    // changed fires only when a write marked the model dirty, and the flag is cleared before it
    // fires.
    if (!dirty_) return;
    dirty_ = false;
    changed.notify();
}

// ----- Derived -----

std::vector<DayDumpItem> DayDumpModel::undecided() const
{
    std::vector<DayDumpItem> out;
    std::copy_if(items_.begin(), items_.end(), std::back_inserter(out), dumpItemUndecided);
    return out;
}

std::vector<DayDumpItem> DayDumpModel::committed() const
{
    std::vector<DayDumpItem> out;
    std::copy_if(items_.begin(), items_.end(), std::back_inserter(out), [](const DayDumpItem& i) { return !dumpItemUndecided(i); });
    return out;
}

std::vector<DayDumpItem> DayDumpModel::pickable() const
{
    auto out = undecided();
    // Items placed "away" are excluded from picking but remain listed by away().
    std::erase_if(out, [](const DayDumpItem& i) { return i.placeKey == "away"; });
    return out;
}

std::vector<DayDumpItem> DayDumpModel::away() const
{
    auto out = undecided();
    std::erase_if(out, [](const DayDumpItem& i) { return i.placeKey != "away"; });
    return out;
}

int DayDumpModel::pickedCount() const
{
    return int(std::count_if(items_.begin(), items_.end(), [](const DayDumpItem& i) { return dumpItemUndecided(i) && i.picked; }));
}

bool DayDumpModel::canConfirm() const
{
    const int picked = pickedCount();
    // For example, with 3 open slots and the model idle, 1 to 3 ticks allow confirming, while 0 or
    // 4 do not.
    return picked >= 1 && picked <= slots_ && !busy_;
}

bool DayDumpModel::anythingEdited() const
{
    return std::any_of(proposals_.begin(), proposals_.end(), [](const ShapedProposal& p) { return !p.editedFields().empty(); });
}

// ----- Taking records in -----

std::map<std::string, bool> DayDumpModel::ticksOf(const std::vector<DayDumpItem>& items)
{
    std::map<std::string, bool> out;
    for (const auto& item : items) out.emplace(item.id, item.picked); // the first of a repeated id counts
    return out;
}

void DayDumpModel::setStage(Stage stage)
{
    Batch batch(*this);
    publish(stage_, stage);
}

void DayDumpModel::setText(std::string text)
{
    Batch batch(*this);
    publish(text_, std::move(text));
}

void DayDumpModel::adopt(const std::optional<DayDumpTurn>& record)
{
    // An absent record, or one with no items, leaves everything as it is, stage included.
    if (!record || record->items.empty()) return;
    Batch batch(*this);
    auto ticks = ticksOf(record->items);
    // An override survives only while the backend keeps the tick it had
    // when the user changed it, and still differs from it.
    std::erase_if(overrides_, [&](const auto& entry) {
        // For example, the user ticked X while the server had it unticked, so overrides X=true and
        // serverPicks X=false. A new record still unticked keeps the override. A record now ticked
        // drops it, because the server has caught up. A record without X drops it too.
        const auto now = ticks.find(entry.first);
        if (now == ticks.end()) return true;
        const auto before = serverPicks_.find(entry.first);
        if (before == serverPicks_.end() || before->second != now->second) return true;
        return entry.second == now->second;
    });
    // serverPicks_ is replaced only after pruning, because pruning compares against the old ticks.
    serverPicks_ = std::move(ticks);
    publish(items_, record->items);
    publish(slots_, record->openSlots);
    applyOverrides();
    publish(say_, std::string());
    // A refresh leaves the writing stage only when no words are being typed; blank text counts as
    // none.
    const bool writingWords = stage_ == Stage::writing && !Utf8Text::trimmed(text_).empty();
    if (!writingWords) publish(stage_, Stage::picking);
}

void DayDumpModel::applyOverrides()
{
    // With no overrides nothing is clamped, so the backend's ticks stand even past the slots.
    if (overrides_.empty()) return;
    auto items = items_;
    for (auto& item : items) {
        if (!dumpItemUndecided(item)) continue;
        if (const auto it = overrides_.find(item.id); it != overrides_.end()) item.picked = it->second;
    }
    publish(items_, std::move(items));
    clampToSlots();
}

void DayDumpModel::clampToSlots()
{
    auto items = items_;
    int budget = slots_;
    // The first picked undecided items, in list order, keep their ticks up to the slot count. The
    // rest are unticked and lose their overrides. For example, with 2 slots and A, B and C ticked,
    // only C is unticked. With 0 slots, every tick goes.
    for (auto& item : items) {
        if (!dumpItemUndecided(item) || !item.picked) continue;
        if (budget > 0) {
            --budget;
            continue;
        }
        item.picked = false;
        overrides_.erase(item.id);
    }
    publish(items_, std::move(items));
}

void DayDumpModel::refresh(const ShapingMoves& moves)
{
    // An unset dayDumpOn counts as on. Nothing is fetched while busy or while proposals are under
    // review.
    if ((dayDumpOn && !dayDumpOn()) || busy_ || stage_ == Stage::proposing) return;
    moves.dayDumpFetch(lifetime_.guard([this](std::optional<DayDumpTurn> record) {
        if (busy_ || stage_ == Stage::proposing) return; // the user moved on while it travelled
        adopt(record);
    }));
}

void DayDumpModel::narrow(const ShapingMoves& moves)
{
    // The trimmed words are what is sent; text that is blank after trimming sends nothing.
    auto words = Utf8Text::trimmed(text_);
    if (words.empty() || busy_) return;
    Batch batch(*this);
    publish(busy_, true);
    publish(error_, std::nullopt);
    publish(justAdded_, 0);
    moves.dayDumpTurn(words, lifetime_.guard([this](std::optional<DayDumpTurn> record, std::optional<std::string> failure) {
        Batch inner(*this);
        publish(busy_, false);
        if (!record) {
            // On failure the text stays in place, so the same words can be sent again.
            publish(error_, std::optional<std::string>(failure.value_or(kUnreadable)));
            return;
        }
        // The backend's ticks stand as sent, even beyond the slots.
        publish(say_, record->say);
        overrides_.clear();
        serverPicks_ = ticksOf(record->items);
        publish(items_, record->items);
        publish(slots_, record->openSlots);
        publish(text_, std::string());
        publish(stage_, Stage::picking);
    }));
}

void DayDumpModel::toggle(const std::string& itemId)
{
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const DayDumpItem& i) { return i.id == itemId; });
    if (it == items_.end() || !dumpItemUndecided(*it)) return;
    // Committed items never toggle. Unticking is always allowed, but ticking stops once the picks
    // fill the slots.
    if (!it->picked && pickedCount() >= slots_) return; // the day is full
    Batch batch(*this);
    auto items = items_;
    auto& item = items[std::size_t(it - items_.begin())];
    item.picked = !item.picked;
    // When the new tick matches the server's, the override is dropped; otherwise it is recorded.
    // For example, unticking an item the server ticked stores false, and ticking it again erases
    // that entry.
    if (const auto server = serverPicks_.find(itemId); server != serverPicks_.end() && server->second == item.picked) overrides_.erase(itemId);
    else overrides_[itemId] = item.picked;
    publish(items_, std::move(items));
}

void DayDumpModel::shapeChosen(const ShapingMoves& moves)
{
    std::vector<std::string> ids;
    for (const auto& item : items_) {
        if (dumpItemUndecided(item) && item.picked) ids.push_back(item.id);
    }
    // With nothing ticked or a request already out, no shaping request is sent.
    if (ids.empty() || busy_) return;
    Batch batch(*this);
    publish(busy_, true);
    publish(error_, std::nullopt);
    moves.dayDumpShape(ids, lifetime_.guard([this](std::optional<DayDumpPicks> picks, std::optional<std::string> failure) {
        Batch inner(*this);
        publish(busy_, false);
        if (!picks) {
            publish(error_, std::optional<std::string>(failure.value_or(kUnreadable)));
            return;
        }
        publish(proposals_, std::move(picks->picks));
        // itemIds_ is paired with proposals_ by position; source and drop both depend on that
        // pairing.
        itemIds_ = std::move(picks->itemIds);
        publish(draftResources_, std::vector<WorkspaceLaunchResource>{});
        // Each set of proposals gets a new draft id, so their resources bind to this draft only.
        draftId_ = Uuid::random();
        publish(stage_, Stage::proposing);
        if (playTap) playTap();
    }));
}

// ----- The proposals -----

void DayDumpModel::editProposal(const std::string& id, const std::function<void(ShapedProposal&)>& edit)
{
    const auto it = std::find_if(proposals_.begin(), proposals_.end(), [&](const ShapedProposal& p) { return p.id == id; });
    // An unknown id changes nothing and opens no batch.
    if (it == proposals_.end()) return;
    auto proposals = proposals_;
    edit(proposals[std::size_t(it - proposals_.begin())]);
    // The batch opens only after the edit has run on the copy, so only the publish falls inside
    // it.
    Batch batch(*this);
    publish(proposals_, std::move(proposals));
}

void DayDumpModel::setMinutes(const std::string& proposalId, std::optional<int> minutes)
{
    editProposal(proposalId, [&](ShapedProposal& p) { p.setPlannedMinutes(minutes); });
}

void DayDumpModel::setField(const std::string& proposalId, ShapedProposal::Field field, const std::string& text)
{
    editProposal(proposalId, [&](ShapedProposal& p) { p.setText(field, text); });
}

void DayDumpModel::setWorkspace(const std::string& proposalId, const std::vector<std::string>& apps, const std::vector<std::string>& sites)
{
    // The id is checked first so an unknown proposal causes neither an edit nor a prune.
    const bool known = std::any_of(proposals_.begin(), proposals_.end(), [&](const ShapedProposal& p) { return p.id == proposalId; });
    if (!known) return;
    Batch batch(*this);
    editProposal(proposalId, [&](ShapedProposal& p) { p.setWorkspace(apps, sites); });
    pruneDraft();
}

void DayDumpModel::addDraftResource(WorkspaceLaunchResource resource)
{
    // Resources are unique by subject; when a subject repeats, the one already held stays.
    const bool held = std::any_of(draftResources_.begin(), draftResources_.end(), [&](const auto& r) { return r.subject == resource.subject; });
    if (held) return;
    Batch batch(*this);
    auto draft = draftResources_;
    draft.push_back(std::move(resource));
    publish(draftResources_, std::move(draft));
}

void DayDumpModel::pruneDraft() { publish(draftResources_, ShapeConversationModel::pruned(draftResources_, proposals_)); }

std::string DayDumpModel::source(const std::string& proposalId) const
{
    const auto it = std::find_if(proposals_.begin(), proposals_.end(), [&](const ShapedProposal& p) { return p.id == proposalId; });
    const auto index = std::size_t(it - proposals_.begin());
    // The answer is empty when the proposal is unknown, has no paired item id, or its item is
    // gone.
    if (it == proposals_.end() || index >= itemIds_.size()) return {};
    const auto item = std::find_if(items_.begin(), items_.end(), [&](const DayDumpItem& i) { return i.id == itemIds_[index]; });
    return item == items_.end() ? std::string() : item->text;
}

void DayDumpModel::drop(const std::string& proposalId)
{
    if (busy_) return;
    const auto it = std::find_if(proposals_.begin(), proposals_.end(), [&](const ShapedProposal& p) { return p.id == proposalId; });
    if (it == proposals_.end()) return;
    Batch batch(*this);
    const auto index = std::size_t(it - proposals_.begin());
    auto proposals = proposals_;
    proposals.erase(proposals.begin() + std::ptrdiff_t(index));
    // The paired item id is removed at the same index, so the pairing stays aligned.
    if (index < itemIds_.size()) itemIds_.erase(itemIds_.begin() + std::ptrdiff_t(index));
    publish(proposals_, std::move(proposals));
    pruneDraft();
    // Dropping the last proposal returns the model to picking.
    if (proposals_.empty()) publish(stage_, Stage::picking);
}

void DayDumpModel::commit(const ShapingMoves& moves, std::function<void()> done)
{
    if (proposals_.empty() || busy_) return;
    Batch batch(*this);
    // What the commit binds is taken now: edits made while it travels must
    // not change which workspace each new commitment gets.
    const auto count = int(proposals_.size());
    const auto draftId = draftId_;
    const auto resources = draftResources_;
    std::vector<std::string> fingerprints;
    // Each fingerprint comes from that proposal's raw expectedApps and expectedWebsites, in
    // proposal order.
    for (const auto& p : proposals_) fingerprints.push_back(WorkspaceFingerprint::of(dumpRawList(p.raw, "expectedApps"), dumpRawList(p.raw, "expectedWebsites")));
    publish(busy_, true);
    publish(error_, std::nullopt);
    // moves is copied into the callback because it is needed again for the later refresh.
    moves.dayDumpCommit(proposals_, itemIds_,
        lifetime_.guard([this, moves = ShapingMoves(moves), count, draftId, resources, fingerprints, done = std::move(done)](
                            std::optional<DayDumpTurn> record, std::vector<std::string> ids, std::optional<std::string> failure) {
            Batch inner(*this);
            publish(busy_, false);
            // The answer is judged on failure alone; when it fails, the proposals stay so the
            // commit can be retried.
            if (failure) {
                publish(error_, failure);
                return;
            }
            std::map<std::string, std::string> bound;
            // New ids pair with fingerprints by position, up to the shorter list; a repeated id
            // keeps its first fingerprint.
            for (std::size_t i = 0; i < std::min(ids.size(), fingerprints.size()); ++i) bound.emplace(ids[i], fingerprints[i]);
            moves.bindWorkspaceDraft(draftId, resources, ids, bound);
            publish(proposals_, std::vector<ShapedProposal>{});
            itemIds_.clear();
            publish(draftResources_, std::vector<WorkspaceLaunchResource>{});
            draftId_ = Uuid::random();
            publish(say_, std::string());
            publish(justAdded_, count);
            overrides_.clear();
            serverPicks_.clear();
            publish(stage_, Stage::picking);
            // busy_ is already false and the stage is picking, so the fallback refresh does go
            // out.
            if (record) adopt(record);
            else refresh(moves);
            // done runs only after a successful commit, after the new state has been adopted or
            // requested.
            if (done) done();
        }));
}

void DayDumpModel::startOver()
{
    // Only the proposals, the text and the messages are cleared; the items and their ticks stay.
    Batch batch(*this);
    publish(proposals_, std::vector<ShapedProposal>{});
    itemIds_.clear();
    publish(say_, std::string());
    publish(text_, std::string());
    publish(justAdded_, 0);
    publish(stage_, Stage::writing);
    publish(error_, std::nullopt);
}
