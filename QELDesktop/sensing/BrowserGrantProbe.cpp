/*
 * Turns one asynchronous tab probe of the first readable running browser into a BrowserGrant held
 * as the last answer; with no such browser it settles at once without reading.
 */
#include "sensing/BrowserGrantProbe.h"

#include "sensing/BrowserProbes.h"
#include "sensing/BrowserRoute.h"

void BrowserGrantProbe::probe()
{
    if (reading_) return; // the answer on its way is fresh enough
    auto browser = BrowserTab::runningBrowserBundle(apps_);
    if (!browser) {
        settle(BrowserGrant::of(BrowserGrant::Kind::noBrowser));
        return;
    }
    reading_ = true;
    // The guard drops the callback once the probe is destroyed, so `reading_` and `last_` are only
    // touched while it lives.
    tabs_.probe(*browser, lifetime_.guard([this, browser](BrowserTabReader::TabProbe found, bool unreadableRoute) {
        reading_ = false;
        settle(BrowserProbes::grant({browser, found.switchedOn, unreadableRoute, std::move(found.tab)}));
    }));
}

void BrowserGrantProbe::settle(BrowserGrant grant)
{
    last_ = std::move(grant);
    if (onAnswer) onAnswer(last_);
}
