#include "panel/PanelModel.h"

#include "platform/ISO.h"

void PanelModel::refresh()
{
    if (!snapshot) return;
    MacStatus fresh = snapshot();
    if (fresh == status_) return;
    const bool trustGranted = !status_.axTrusted && fresh.axTrusted;
    status_ = std::move(fresh);
    changed.notify();
    if (trustGranted && axJustGranted) axJustGranted();
}

void PanelModel::setStartingCommitmentId(std::optional<std::string> commitmentId)
{
    publish(startingCommitmentId_, std::move(commitmentId));
}

void PanelModel::refreshPresence()
{
    if (!settings.loadPresence) return;
    settings.loadPresence(lifetime_.guard([this](std::vector<SupabaseClient::PresenceRow> rows) {
        const WallTime now = clock_.now();
        bool online = false;
        bool seen = false;
        for (const auto& row : rows) {
            if (row.device != "phone") continue;
            seen = true;
            if (!row.online_at) continue;
            const auto at = ISO::date(*row.online_at);
            if (at && now - *at < kPhoneOnline) online = true;
        }
        publish(phoneOnline_, online);
        if (seen) publish(phoneEverSeen_, true); // never set back
    }));
}

void PanelModel::setActive(bool active)
{
    publish(active_, active);
    if (active) refresh();
}

void PanelModel::publishDump(DayDumpTurn dump, bool authored)
{
    dump_ = std::move(dump);
    dumpAuthored_ = authored;
    ++dumpRevision_;
    changed.notify();
}

void PanelModel::reset()
{
    publish(displayName_, std::string());
    publish(startingCommitmentId_, std::nullopt);
    publish(phoneOnline_, false);
    publish(signInRequested_, false);
}

void PanelModel::pressUpdateRow()
{
    const auto row = UpdateRow::state(updatePhase_, status_.session.active.has_value());
    if (!row) return;
    auto& hook = row->kind == UpdateRow::Kind::restart ? installUpdate : openDownloadPage;
    if (hook) hook();
}

std::optional<std::string> PanelModel::workspaceNote() const
{
    if (!workspaceNote_ || clock_.now() - workspaceNote_->second >= kWorkspaceNoteFor) return std::nullopt;
    return workspaceNote_->first;
}

void PanelModel::setWorkspaceNote(std::string note)
{
    workspaceNote_ = std::pair{std::move(note), clock_.now()};
    changed.notify();
}
