/*
 * Builds the sensing units in dependency order: the input witness, the input clocks over it, the
 * browser table, the active-tab reader and the calendar reader. The focus context and the window
 * text are built only when an accessibility bus exists. The tracker is built lazily by tracker();
 * wireTracker then sends its rows to the account's pending queue, and wireAccount gives the
 * presence beat its input and health reads. watchCalendar keeps the calendar edge as two optional
 * dates, set again on every calendar change.
 */
#include "app/wiring/SensingWiring.h"

#include "account/PresenceBeat.h"
#include "account/TokenGate.h"
#include "app/AppSeams.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "judgement/WindowText.h"
#include "platform/AccessibilityReader.h"
#include "platform/LocalTime.h"
#include "sensing/ActivityHealth.h"
#include "sensing/ActivityTracker.h"
#include "sensing/ActivityUploadQueue.h"
#include "sensing/BrowserRoute.h"
#include "sensing/BrowserTab.h"
#include "sensing/CalendarSource.h"
#include "sensing/FocusContext.h"
#include "sensing/InputClocks.h"
#include "sensing/InputWitness.h"
#include "store/SessionStore.h"

#include <date/tz.h>
#include <unistd.h>

SensingWiring::SensingWiring(AppSeams& seams, BackendWiring& backend)
    : witness(std::make_shared<InputWitness>(seams.clock)),
      inputClocks(std::make_unique<InputClocks>(seams.clock, seams.input, *witness)),
      browsers(std::make_unique<BrowserTab>([] { return BrowserTab::Handlers{}; })),
      tabs(std::make_unique<ActiveTabReader>(*browsers, seams.apps, seams.tabReader, [](std::int32_t, std::optional<WallTime>) { return false; })),
      calendarReader(std::make_unique<CalendarReader>(seams.calendar, seams.queue, localZone)),
      seams_(seams),
      backend_(backend),
      store_(*backend.store)
{
    // Reads over the accessibility bus; nothing is read before it is asked.
    if (seams.accessibility) {
        // One identity, the bundle id and this process's pid, is shared by both readers.
        const WindowText::Self self{seams.ownBundleId, static_cast<std::int32_t>(getpid())};
        focusContext = std::make_unique<FocusContext>(*seams.accessibility, *browsers, seams.clock, self,
            FocusContext::Hooks{
                .appName = [&apps = seams.apps](std::int32_t pid) -> std::optional<std::string> {
                    const auto app = apps.app(pid);
                    return app ? app->name : std::nullopt;
                },
                .categoriesOf = seams.categoriesOf,
            });
        windowText = std::make_unique<WindowText>(*seams.accessibility, seams.clock, self, seams.categoriesOf);
    }
}

SensingWiring::~SensingWiring() = default;

CalendarReader::Zone SensingWiring::localZone()
{
    // locate_zone throws for a name the tz database lacks; any such exception gives UTC instead.
    // Example: an unrecognised identifier yields the UTC zone.
    try {
        return date::locate_zone(LocalTime::zoneIdentifier());
    } catch (const std::exception&) {
        return date::locate_zone("UTC");
    }
}

void SensingWiring::wireTracker(AccountWiring& account)
{
    auto& t = tracker();
    // Each finalized row is queued for upload; the user id is read from the gate on every ask, so
    // it follows sign-in changes.
    t.didFinalize = guard_([&account](const QueuedActivity& row) { account.pending->enqueue(row); });
    t.userId = guard_([this] { return backend_.gate->userId(); });
}

void SensingWiring::wireAccount(AccountWiring& account)
{
    auto& p = account.presence->hooks;
    // The input gap is passed as a plain count of seconds.
    p.secondsSinceAnyInput = guard_([this] { return inputClocks->secondsSinceAnyInput().count(); });
    p.checkAXHealth = guard_([this] {
        // Skipped until the health unit is made at launch.
        if (health) health->checkAXHealth();
    });
}

void SensingWiring::refreshCalendarEdge()
{
    // Both dates are reset first, so no stale date survives an empty or changed edge.
    nextCalendarBoundary_.reset();
    nextCalendarBusyUntil_.reset();
    const auto edge = calendarReader->edge(seams_.clock.now());
    if (!edge) return;
    // A clearUntil edge sets the boundary; any other kind sets busy-until.
    if (edge->kind == CalendarEdge::Kind::clearUntil) nextCalendarBoundary_ = edge->date;
    else nextCalendarBusyUntil_ = edge->date;
}

void SensingWiring::watchCalendar()
{
    // The subscription is kept in a member so it lasts while this unit does; the immediate refresh
    // gives the edge a value before any change arrives.
    calendarChanged_ = seams_.calendar.onChanged(guard_([this] { refreshCalendarEdge(); }));
    refreshCalendarEdge();
}

ActivityTracker& SensingWiring::tracker()
{
    if (!tracker_) {
        // The device id is read from the store when the tracker is made, on the first call.
        tracker_ = std::make_unique<ActivityTracker>(
            ActivityTracker::Services{seams_.clock, seams_.queue, seams_.apps, seams_.power, *inputClocks, seams_.trust, *tabs, store_, seams_.files},
            store_.deviceId(), seams_.ownBundleId);
        // The focus samples read the focused document and field over the
        // accessibility bus; the tracker dies first, so its hook may use `this`.
        if (focusContext) {
            // Set only when a focus context exists; with no bus the tracker gets no focus hook.
            tracker_->focusContext = [this](std::int32_t pid, const std::optional<std::string>& bundle) {
                return focusContext->read(pid, bundle);
            };
        }
    }
    return *tracker_;
}
