#pragma once

#include "visuals/DMark.h"

#include <QImage>
#include <QSizeF>
#include <optional>
#include <string>

// Draws the program's mark. The mark is our own artwork, drawn from shapes
// (a ring broken by a stroke) in a 17 × 17 point square, so no picture file
// is needed. Main thread; each state's image is drawn once per scale and
// kept for the process.
namespace DMark {

// The mark's size in points for a state: 18 high; 18 wide when drifting,
// else the artwork's 17 plus 6.6 for the active dot or 4.6 for the fault
// bar.
QSizeF size(State state);

// The mark in opaque black on transparency, as a template the caller
// tints: `scale` pixels per point. Asking again gives the same image.
QImage image(State state, qreal scale = 2.0);

// What a tray shows: a square icon of `pixels` pixels, the mark drawn light
// on a dark desktop or dark on a light one, with an edge of the other
// colour so it reads on any panel; the mute underline beneath it in the
// drift colour. Trays neither tint nor widen icons, so the countdown goes
// in the tool tip instead.
QImage trayIcon(State state, bool dark, bool muted, int pixels = 44);

} // namespace DMark
