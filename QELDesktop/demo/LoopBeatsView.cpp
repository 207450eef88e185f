/*
 * Draws the beat rail as four entries, each a thin track with an uppercase title under it and,
 * when captions are on, a wrapped caption below that, laid out in one row or in a column. Each
 * paint asks progressNow for the current beat and its fraction, so only that entry's track fills
 * and its texts take the lit colours. arm keeps a repeating repaint on the main queue only while
 * the widget is visible and LoopDemo::runs agrees; setOptions and showEvent re-check it, and
 * hideEvent stops it. heightForWidth and paintEvent share entryWidth and entryHeight, so measured
 * and drawn sizes agree.
 */
#include "demo/LoopBeatsView.h"

#include "demo/LoopDemo.h"
#include "kit/Copy.h"
#include "kit/KitStyle.h"
#include "platform/MainQueue.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Sizes in points: the track's thickness, the gap between track, title and caption, and the gap
// between entries in a row.
constexpr double kBeatsBar = 2;
constexpr double kBeatsInnerGap = 6;
constexpr double kBeatsRowGap = 16;

// `index` selects from the copy table directly, so it must be 0 to 3; the loops here pass only
// those.
QString beatsTitle(int index)
{
    const auto title = Copy::loopDemoTitles()[std::size_t(index)];
    return QString::fromUtf8(title.data(), qsizetype(title.size())).toUpper();
}

// Same index rule as the titles; the caption keeps its own case.
QString beatsCaption(int index)
{
    const auto caption = Copy::loopDemoCaptions[std::size_t(index)];
    return QString::fromUtf8(caption.data(), qsizetype(caption.size()));
}

} // namespace

// The rail ignores the pointer and declares height-for-width, so layouts size it through
// heightForWidth. No timer starts here; arm starts it once the widget is shown.
LoopBeatsView::LoopBeatsView(MainQueue& queue, const Clock& clock, Options options, QWidget* parent)
    : QWidget(parent), queue_(queue), clock_(clock), options_(options)
{
    setObjectName(QStringLiteral("loopBeats"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// New options can change whether the clock runs (arm), the height the layout needs
// (updateGeometry) and what is drawn (update). A timer that is already pending is kept, not
// restarted.
void LoopBeatsView::setOptions(Options options)
{
    options_ = options;
    arm();
    updateGeometry();
    update();
}

// Seconds since the options' epoch. A fixed `at` or reduce motion overrides them in
// LoopDemo::moment, and LoopBeats::progress then turns the moment into a beat and a fraction.
LoopBeats::Progress LoopBeatsView::progressNow() const
{
    const double since = std::chrono::duration<double>(clock_.uptime() - options_.epoch).count();
    const double t = LoopDemo::moment(options_.at, options_.reduceMotion, since);
    return LoopBeats::progress(t, options_.reduceMotion);
}

void LoopBeatsView::arm()
{
    // Hidden, paused, fixed at a moment or reduced: any pending repaint timer is cancelled, so the
    // rail stays still.
    if (!isVisible() || !LoopDemo::runs(options_.paused, options_.at, options_.reduceMotion)) {
        timer_.cancel();
        return;
    }
    // Repeated calls while running keep the existing timer rather than starting a second one.
    if (timer_.pending()) return;
    // A member: destroying the rail stops it, so the tick may use `this`.
    timer_ = queue_.every(Seconds(LoopDemo::kRailTick), [this] { update(); });
}

void LoopBeatsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    arm();
}

void LoopBeatsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // No repaints while unseen; showEvent re-arms the timer.
    timer_.cancel();
}

// Stacked entries take the full width. In a row, four entries share the width less three gaps: 880
// gives (880 − 48) / 4 = 208. The floor of 1 keeps the wrap width positive for very narrow
// widgets.
double LoopBeatsView::entryWidth(double width) const
{
    if (options_.axis == LoopBeats::Axis::vertical) return width;
    return std::max((width - 3 * kBeatsRowGap) / 4, 1.0);
}

// Must use the same fonts and width as paintEvent. Captions count at least one line, even if
// wrapping yields none.
double LoopBeatsView::entryHeight(int index, double width) const
{
    const QFont title = KitStyle::font(Type::Role::micro, this, std::nullopt, 0.6);
    double h = kBeatsBar + kBeatsInnerGap + QFontMetricsF(title).height();
    if (options_.captions) {
        const QFont caption = KitStyle::systemFont(12, Type::Weight::regular, this);
        const auto lines = KitStyle::wrap(beatsCaption(index), caption, entryWidth(width));
        h += kBeatsInnerGap + QFontMetricsF(caption).lineSpacing() * std::max<qsizetype>(lines.size(), 1);
    }
    return h;
}

// In a row the tallest of the four entries sets the height. Stacked, the four heights add up, plus
// three gaps of 24 with captions or 16 without; paintEvent advances by the same gaps. The result
// is rounded up.
int LoopBeatsView::heightForWidth(int width) const
{
    if (options_.axis == LoopBeats::Axis::horizontal) {
        double h = 0;
        for (int i = 0; i < 4; ++i) h = std::max(h, entryHeight(i, width));
        return int(std::ceil(h));
    }
    const double gap = options_.captions ? 24 : 16;
    double h = 3 * gap;
    for (int i = 0; i < 4; ++i) h += entryHeight(i, width);
    return int(std::ceil(h));
}

QSize LoopBeatsView::sizeHint() const
{
    // Preferred widths are 140 stacked and 880 in a row; the height follows from heightForWidth at
    // that width.
    const int w = options_.axis == LoopBeats::Axis::vertical ? 140 : 880;
    return {w, heightForWidth(w)};
}

void LoopBeatsView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto progress = progressNow();
    const double width = this->width();
    const double w = entryWidth(width);
    const QFont titleFont = KitStyle::font(Type::Role::micro, this, std::nullopt, 0.6);
    const QFont captionFont = KitStyle::systemFont(12, Type::Weight::regular, this);
    double x = 0, y = 0;
    for (int i = 0; i < 4; ++i) {
        const bool lit = i == progress.beat;
        // Only the lit entry has a fill; the others show the bare track.
        const double fill = lit ? progress.fraction : 0;
        p.fillRect(QRectF(x, y, w, kBeatsBar), KitStyle::color(Palette::Color::line, this));
        // The accent bar is painted over the line-coloured track. A lit entry at fraction 0 still
        // gets a sliver of 0.001 of its width.
        if (lit) p.fillRect(QRectF(x, y, w * std::max(fill, 0.001), kBeatsBar), KitStyle::color(Palette::Color::accent, this));
        double cy = y + kBeatsBar + kBeatsInnerGap;
        p.setFont(titleFont);
        p.setPen(KitStyle::color(lit ? Palette::Color::accentInk : Palette::Color::text4, this));
        const double titleHeight = QFontMetricsF(titleFont).height();
        p.drawText(QRectF(x, cy, w, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, beatsTitle(i));
        cy += titleHeight;
        if (options_.captions) {
            cy += kBeatsInnerGap;
            p.setFont(captionFont);
            p.setPen(KitStyle::color(lit ? Palette::Color::text : Palette::Color::text3, this));
            const double line = QFontMetricsF(captionFont).lineSpacing();
            // Wraps with the same font and width as entryHeight, so the drawn lines fill exactly
            // the measured height.
            for (const auto& text : KitStyle::wrap(beatsCaption(i), captionFont, w)) {
                p.drawText(QRectF(x, cy, w, line), Qt::AlignLeft | Qt::AlignVCenter, text);
                cy += line;
            }
        }
        // The next entry moves right by one width plus the gap, or down by this entry's height
        // plus the same gap heightForWidth counts.
        if (options_.axis == LoopBeats::Axis::horizontal) x += w + kBeatsRowGap;
        else y += entryHeight(i, width) + (options_.captions ? 24 : 16);
    }
}
