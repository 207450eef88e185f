#pragma once

#include "flip_timer/FlipFit.h"
#include "flip_timer/FlipMoments.h"
#include "records/FlipReading.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>
#include <string>

class FlipTextMeasure;
class QPainter;

// Draws the clock: one split-flap card, the shelf with its pieces, and the
// moment card. Stateless; every frame of a flip or shine is drawn from the
// values passed in.
namespace FlipClockPainter {

using Cards = std::array<std::string, 4>;

// One card at `topLeft`, `unit` high.
void paintCard(QPainter& painter, QPointF topLeft, const std::string& oldText, const std::string& newText, std::optional<double> phaseMs,
    bool reduceMotion, const QColor& ink, bool sign, double unit);

// One frame of the shelf.
struct Shelf {
    FlipReading reading;
    std::optional<Cards> from; // the cards before the flip, while it runs
    double flipMs = 0;
    bool reduceMotion = false;
    std::optional<double> notchWidth;
    double band = 24;
    std::optional<FlipFit::Layout> layout;
    double open = 1;           // 0 closed into the notch (or faded pill), 1 grown
    double contentOpacity = 1; // the pieces, which fade after the shelf opens
    double hover = 0;          // 0…1: the glow and the drop
    bool pressed = false;
    std::optional<double> shine; // 0…1 along the outline
    double textFactor = 1;
};
// The layout the shelf draws: the published one, else one against
// unlimited room.
FlipFit::Layout layoutOf(const Shelf& shelf, const FlipTextMeasure& measure);
// Draws within (0, 0, W, band + drop); answers the shelf's outline.
QPainterPath paintShelf(QPainter& painter, const Shelf& shelf, const FlipTextMeasure& measure);

// The moment card, `width` wide, its top-left at `topLeft`; answers its height.
double momentHeight(FlipMoments::Moment moment, double width, double textFactor);
void paintMoment(QPainter& painter, QPointF topLeft, FlipMoments::Moment moment, double width, double textFactor);

} // namespace FlipClockPainter
