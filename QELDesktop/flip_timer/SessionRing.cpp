/*
 * A fixed-size ProgressRing whose tones follow whether the session is over. update restyles the
 * ring, passes the fraction on, where it eases once the ring has grown, and rewrites the tool tip
 * from the planned minutes.
 */
#include "flip_timer/SessionRing.h"

#include "kit/Copy.h"

#include <chrono>
#include <cmath>

SessionRing::SessionRing(const SessionView::Active& active, double fraction, bool over, QWidget* parent)
    : ProgressRing(fraction, tintFor(over), trackFor(over), kSize, kLineWidth, kEntranceDelay, nullptr, parent)
{
    // The base class already holds these tones and this value; this call mainly sets the tool tip.
    update(active, fraction, over);
}

void SessionRing::update(const SessionView::Active& active, double fraction, bool over)
{
    setTones(tintFor(over), trackFor(over));
    setValue(fraction);
    setToolTip(QString::fromStdString(Copy::sessionPlannedHelp(plannedMinutes(active))));
}

int SessionRing::plannedMinutes(const SessionView::Active& active)
{
    if (active.plannedStart && active.plannedEnd && *active.plannedEnd > *active.plannedStart) {
        // The span in seconds is divided by 60 and rounded: 25 min 30 s gives 25.5, which rounds
        // to 26.
        const double seconds = std::chrono::duration<double>(*active.plannedEnd - *active.plannedStart).count();
        return static_cast<int>(std::round(seconds / 60));
    }
    // The stored planned minutes are truncated toward zero by the cast, not rounded.
    return active.plannedMinutes ? static_cast<int>(*active.plannedMinutes) : 0;
}

ProgressRing::Tone SessionRing::tintFor(bool over) { return over ? Tone{Palette::Color::over, 1.0} : Tone{Palette::Color::primary, 1.0}; }

ProgressRing::Tone SessionRing::trackFor(bool over)
{
    return over ? Tone{Palette::Color::over, 0.45} : Tone{Palette::Color::text4, 0.22};
}
