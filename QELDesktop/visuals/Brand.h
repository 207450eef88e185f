#pragma once

#include <QImage>

// The brand pictures, drawn from the program's own wordmark artwork: the
// lockup (the notched ring with the name) and the wordmark (the name
// alone), white for a dark appearance and ink for a light one. Each is
// drawn once per appearance and kept for the process; a picture that
// cannot be drawn is a null image, and is tried again at the next call.
// Main thread.
namespace Brand {

// Pixels per point of the kept pictures, so they stay sharp when scaled.
inline constexpr qreal kPixelRatio = 4;

QImage lockup(bool forDark);
QImage wordmark(bool forDark);

} // namespace Brand
