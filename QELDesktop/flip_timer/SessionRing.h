#pragma once

#include "flip_timer/ProgressRing.h"
#include "records/SessionView.h"

// The live session's ring: the share the caller passes (the live session
// plate passes the share of the planned time that remains), in the over
// colours once past the end; its tool tip names the planned minutes.
class SessionRing final : public ProgressRing {
    Q_OBJECT
public:
    static constexpr double kSize = 46;
    static constexpr double kLineWidth = 5;
    static constexpr double kEntranceDelay = 0.05;

    SessionRing(const SessionView::Active& active, double fraction, bool over, QWidget* parent = nullptr);

    void update(const SessionView::Active& active, double fraction, bool over);

    // The planned span rounded to whole minutes (halves up) when it has a
    // start and a later end; else the session's planned minutes, else 0.
    static int plannedMinutes(const SessionView::Active& active);
    static Tone tintFor(bool over);
    static Tone trackFor(bool over);
};
