#include "app/AppDelegate.h"

#include "coach/ShapingRequests.h"
#include "sensing/ActivityTracker.h"
#include "session/SessionReader.h"

// The main window's shaping and day-dump slots, and the coach's hand-over of
// a dump it changed. The requests live with the delegate, so their hooks may
// reach it directly; the slots hold it weakly and, once it is gone, answer
// at once with nothing.
void AppDelegate::wireShaping()
{
    ShapingRequests::Hooks hooks;
    hooks.context = [this] {
        ShapingRequests::Context c;
        if (nextCalendarBoundary_) c.untilBoundary = std::chrono::duration_cast<Seconds>(*nextCalendarBoundary_ - seams_.clock.now());
        // The tracker is made on first use; a request does not make it.
        if (sensingWiring_.trackerIfMade()) c.focus = sensingWiring_.trackerIfMade()->liveFocus();
        c.progressiveShaping = flags_.progressiveShaping();
        return c;
    };
    hooks.firstSession = [this] { return flags_.guidedFirstSession() && sessionWiring_.sessionReader->firstSession() == FirstSession::Read::never; };
    hooks.publishDump = [this](const DayDumpTurn& dump) { panelModel_.publishDump(dump, false); };
    // The panel keeps no commitment rows yet, so there is no reload to start.
    hooks.committed = [this] {
        sessionWiring_.sessionReader->refreshSoon();
        panelModel_.refresh();
    };
    hooks.playTap = [] {};
    shaping_ = std::make_shared<ShapingRequests>(*backendWiring_.supa, seams_.streams, seams_.queue, seams_.clock, freshToken(), streamLatency(), std::move(hooks));

    auto& a = panelModel_.actions;
    a.shapeDump = [weak = weak_from_this()](nlohmann::json turns, bool oneResult, std::optional<AssistantStreamSink> sink, auto done) {
        auto self = weak.lock();
        if (!self) return done(std::nullopt, std::nullopt);
        self->shaping_->shape(std::move(turns), oneResult, std::move(sink), std::move(done));
    };
    a.dayDumpTurn = [weak = weak_from_this()](const std::string& raw, auto done) {
        auto self = weak.lock();
        if (!self) return done(std::nullopt, std::nullopt);
        self->shaping_->dayDumpTurn(raw, std::move(done));
    };
    a.dayDumpShape = [weak = weak_from_this()](const std::vector<std::string>& itemIds, auto done) {
        auto self = weak.lock();
        if (!self) return done(std::nullopt, std::nullopt);
        self->shaping_->dayDumpShape(itemIds, std::move(done));
    };
    a.dayDumpCommit = [weak = weak_from_this()](const std::vector<ShapedProposal>& picks, const std::vector<std::string>& itemIds, auto done) {
        auto self = weak.lock();
        if (!self) return done(std::nullopt, {}, std::nullopt);
        self->shaping_->dayDumpCommit(picks, itemIds, std::move(done));
    };
    a.dayDumpFetch = [weak = weak_from_this()](auto done) {
        auto self = weak.lock();
        if (!self) return done(std::nullopt);
        self->shaping_->dayDumpFetch(std::move(done));
    };
    assistantActions_.publishDump = weakly([](AppDelegate& self, const DayDumpTurn& dump, bool edited) { self.panelModel_.publishDump(dump, edited); });
}
