/*
 * Passes the panel model's published dump and refresh requests into the day dump model. Each
 * counter is stored before the open() check, so a change seen while closed is skipped and not
 * replayed later.
 */
#include "shaping/views/DayDumpFeed.h"

DayDumpFeed::DayDumpFeed(PanelModel& model, DayDumpModel& dump, std::function<bool()> dayDumpOn)
    : model_(model)
    , dump_(dump)
    , dayDumpOn_(std::move(dayDumpOn))
    , revision_(model.dumpRevision())
    , refresh_(model.dumpRefreshRequest())
{
    subscription_ = model_.changed.subscribe([this] { changed(); });
}

bool DayDumpFeed::open() const
{
    // An empty dayDumpOn counts as switched on.
    return (!dayDumpOn_ || dayDumpOn_()) && !dump_.busy() && dump_.stage() != DayDumpModel::Stage::proposing;
}

void DayDumpFeed::appeared()
{
    if (open() && model_.dump()) dump_.adopt(model_.dump());
    // The refresh runs even when closed; only adopting is gated.
    dump_.refresh(model_.actions);
}

void DayDumpFeed::changed()
{
    if (model_.dumpRevision() != revision_) {
        revision_ = model_.dumpRevision();
        if (open()) {
            if (model_.dumpAuthored()) dump_.clearOverrides();
            dump_.adopt(model_.dump());
        }
    }
    if (model_.dumpRefreshRequest() != refresh_) {
        refresh_ = model_.dumpRefreshRequest();
        if (open()) dump_.refresh(model_.actions);
    }
}
