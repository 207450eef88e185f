/*
 * Owns the close-out window and feeds it. wire replaces the finish road's showCloseOut hook, so a
 * finished session presents the window with the drift monitor's series, the panel's learned
 * close-out and two loaders. loadCloseOutRead chains two panel loads, first the drifts since the
 * actual start and then the recap over that span, and folds them into a verdict and a momentum
 * reading. Callbacks that may come back after teardown check guard_.alive() and deliver an empty
 * read.
 */
#include "app/wiring/CloseOutWiring.h"

#include "app/AppSeams.h"
#include "app/CloseOutWindow.h"
#include "app/PanelWindow.h"
#include "app/wiring/DriftWiring.h"
#include "app/wiring/KitWiring.h"
#include "app/wiring/PanelWiring.h"
#include "app/wiring/PutBackWiring.h"
#include "app/wiring/SessionWiring.h"
#include "drift/DriftMonitor.h"
#include "panel/PanelModel.h"
#include "platform/ScreenInfo.h"
#include "session/FinishRoad.h"
#include "session/SessionUI.h"
#include "start_closeout/CloseOutVerdict.h"
#include "start_closeout/SessionReadWire.h"

#include <cmath>

namespace {

// Gives milliseconds since the epoch as a double, for the panel's range arguments: 1.5 s after the
// epoch gives 1500.0.
double closeOutWiringMs(WallTime t) { return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count(); }

} // namespace

// The window's hooks read parts_ and seams_ only when they are called, although those members are
// set after closeOut in this list.
CloseOutWiring::CloseOutWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts)
    : closeOut(std::make_unique<CloseOutWindow>(std::make_shared<CloseOutModel>(seams.queue, seams.clock, flags), *parts.putBack.card,
          parts.kit.textScale, parts.kit.appearance,
          CloseOutWindow::Hooks{
              .mainWindow = [this]() -> QWidget* { return parts_.panel.window.get(); },
              .applicationActive = nullptr,
              .playCue = [this](const std::string& cue) {
                  if (parts_.sessions.finishRoad->hooks.playCue) parts_.sessions.finishRoad->hooks.playCue(cue);
              },
              .visibleHeight = [this]() -> std::optional<int> {
                  // Uses the first listed screen's visible height, rounded: 899.6 gives 900, and
                  // no screens gives nothing.
                  const auto screens = seams_.screens.screens();
                  if (screens.empty()) return std::nullopt;
                  return static_cast<int>(std::lround(screens.front().visibleFrame.height));
              },
              .now = [this] { return seams_.clock.now(); },
          })),
      seams_(seams), parts_(parts)
{
}

CloseOutWiring::~CloseOutWiring() = default;

void CloseOutWiring::wire()
{
    parts_.sessions.finishRoad->hooks.showCloseOut = guard_([this](const SessionView::Active& active, const FinishPlace& place, FinishRoad::CloseOutActions actions) {
        auto sessionRead = [send = actions.sessionRead, sessionId = active.sessionId](const MomentumInput& input, const std::optional<std::string>& recapLine,
                               const std::optional<SessionReadWire::Candidate>& off, const std::optional<SessionReadWire::Candidate>& judged,
                               std::function<void(SessionReadReply)> reply) {
            // With no send action, the session read answers at once with an empty reply.
            if (!send) return reply({});
            send(SessionReadWire::body(sessionId, input, recapLine, off, judged),
                [reply = std::move(reply)](std::optional<nlohmann::json> answer) { reply(SessionReadWire::reply(answer)); });
        };
        // The weak alive handle lets a load requested after teardown deliver an empty read instead
        // of calling into a destroyed unit.
        auto loadRead = [this, alive = guard_.alive(), active](std::function<void(CloseOutRead)> deliver) {
            if (alive.expired()) return deliver({});
            loadCloseOutRead(active, std::move(deliver));
        };
        closeOut->present(active, parts_.drift.monitor->sessionSeries(), parts_.panelModel.learnedCloseout(), std::move(actions.complete),
            std::move(loadRead), std::move(sessionRead), std::move(actions.answerAllow), std::nullopt, place, std::move(actions.onClosed));
    });
}

void CloseOutWiring::loadCloseOutRead(const SessionView::Active& active, std::function<void(CloseOutRead)> deliver)
{
    auto withDrifts = guard_([this, active, deliver](PanelLoaders::DriftSummary drifts) {
        const WallTime now = seams_.clock.now();
        // Without an actual start the range is empty, running from now to now.
        const double fromMs = closeOutWiringMs(active.actualStart.value_or(now));
        const double toMs = closeOutWiringMs(now);
        parts_.panel.loadRecapData(active, drifts.subjects, fromMs, toMs,
            [this, alive = guard_.alive(), active, drifts, deliver](PanelLoaders::RecapData data) {
                if (alive.expired()) return deliver({});
                const double elapsedMs = SessionUI::activeElapsedMs(active, seams_.clock.now());
                CloseOutRead r;
                r.recap = data.result;
                r.trajectory = data.trajectory;
                r.read = CloseOut::Verdict::read({data.result, elapsedMs, active.plannedMinutes, drifts.count});
                MomentumInput input;
                // Without a recap result, the on-context percent stays unset and the active time
                // falls back to the session's own elapsed time. Judged and neutral time are set
                // only from a result.
                input.onContextPct = data.result ? data.result->pct : std::nullopt;
                input.activeMs = data.result ? data.result->activeMs : elapsedMs;
                input.plannedMinutes = active.plannedMinutes;
                input.driftCount = drifts.count;
                input.fastRecoveries = drifts.fast;
                input.medianRecoverySec = drifts.medianSec;
                input.overrideUsed = active.overridden;
                // concluded is always true here, since this read is for a session that has already
                // finished.
                input.concluded = true;
                if (data.result) {
                    input.judgedMs = data.result->judgedActiveMs;
                    input.neutralMs = data.result->neutralActiveMs;
                }
                r.momentum = Momentum::read(input);
                r.momentumInput = input;
                deliver(std::move(r));
            });
    });
    // A session with no actual start skips the drift load and goes straight on with an empty
    // summary.
    if (!active.actualStart) return withDrifts(PanelLoaders::DriftSummary{});
    parts_.panel.driftsIn(active.actualStart, std::nullopt, std::move(withDrifts));
}
