/*
 * Turns a DayDumpModel's state into a DayDumpLook value. It fills only the card for the model's
 * stage and copies stage, busy and error across. Every wording choice is made here, so the pane
 * only compares looks and lays out what is set.
 */
#include "shaping/views/DayDumpLook.h"

#include "kit/Copy.h"
#include "platform/Utf8Text.h"

#include <algorithm>

namespace {

DayDumpLook::Row dumpLookRow(const DayDumpItem& item)
{
    // The why text is kept only for picked items with a non-empty reason; unpicked rows always
    // carry nullopt.
    DayDumpLook::Row row{item.id, item.text, item.picked, std::nullopt};
    if (item.picked && !item.why.empty()) row.why = item.why;
    return row;
}

} // namespace

double DayDumpLook::laidOutWidth(double offered)
{
    return std::min(kMaxWidth, offered);
}

std::string DayDumpLook::pickWord(int slots)
{
    // Any count other than 1 or 2, including 0 and 3, yields "three".
    return slots == 2 ? "two" : slots == 1 ? "one" : "three";
}

DayDumpLook DayDumpLook::of(const DayDumpModel& dump)
{
    DayDumpLook look;
    look.stage = dump.stage();
    look.busy = dump.busy();
    look.error = dump.error();
    const int slots = dump.openSlots();
    const auto undecided = dump.undecided();
    std::vector<std::string> committed;
    for (const auto& item : dump.committed()) committed.push_back(item.text);

    switch (dump.stage()) {
    case DayDumpModel::Stage::writing: {
        Writing w;
        // With no open slot the button is retitled to capture instead of narrow.
        w.narrowTitle = slots == 0 ? "Capture it" : "Narrow it down";
        w.narrowEnabled = !Utf8Text::trimmed(dump.text()).empty();
        w.backToList = !dump.items().empty();
        w.committed = committed;
        w.illustration = dump.items().empty();
        look.writing = std::move(w);
        break;
    }
    case DayDumpModel::Stage::picking: {
        Picking p;
        if (dump.justAdded() > 0) p.added = Copy::dayDumpAdded(dump.justAdded());
        if (!dump.say().empty()) p.say = dump.say();
        // The cases are exclusive and ordered: nothing undecided wins over a full day. Only with
        // undecided items and a free slot do the header, count and open line appear.
        if (undecided.empty()) {
            p.nothingLeft = kNothingLeft;
        } else if (slots == 0) {
            p.limit = kLimit;
        } else {
            p.pickHeader = "Pick " + pickWord(slots);
            p.count = std::to_string(dump.pickedCount()) + " of " + std::to_string(slots) + " chosen";
            // Slots are read against a day of three: slots 2 gives open 1 and its line, and slots
            // 1 gives open 2. Slots 3 gives open 0 and no line.
            const int open = 3 - slots;
            if (open == 1) p.openLine = "One is already open. Two more is all today holds.";
            if (open == 2) p.openLine = "Two are already open. One more is all today holds.";
        }
        for (const auto& item : dump.pickable()) p.rows.push_back(dumpLookRow(item));
        for (const auto& item : dump.away()) p.away.push_back(dumpLookRow(item));
        p.committed = committed;
        if (slots > 0 && !undecided.empty())
            p.hint = dump.pickedCount() < slots ? Copy::dayDumpPickHint(slots) : Copy::dayDumpSwap(slots);
        p.restGoes = !undecided.empty();
        p.narrow = slots > 0 && !undecided.empty();
        p.narrowEnabled = dump.canConfirm();
        look.picking = std::move(p);
        break;
    }
    case DayDumpModel::Stage::proposing: {
        Proposing p;
        for (const auto& proposal : dump.proposals()) {
            p.proposalIds.push_back(proposal.id);
            if (!proposal.expected().empty()) p.watched = true;
        }
        p.clickAny = !dump.anythingEdited();
        p.buttonsEnabled = !dump.busy();
        p.progress = dump.busy();
        look.proposing = std::move(p);
        look.busy = false; // proposing keeps its buttons, disabled
        break;
    }
    }
    return look;
}
