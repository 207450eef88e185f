/*
 * Builds the moved-the-work ring: an accent-tinted ProgressRing over a faint track with a centred
 * percentage label, plus, in the full form, two captions to its right. The labels work out their
 * fonts from KitStyle at each size hint and paint. They call updateGeometry on the look-changed
 * event, so a change of text size resizes them.
 */
#include "flip_timer/MovedRing.h"

#include "flip_timer/ProgressRing.h"
#include "kit/Copy.h"
#include "kit/KitStyle.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Base sizes in points, before the text size scales them.
constexpr double kMovedPercentSignPoints = 11;
constexpr double kMovedCaptionPoints = 12;
// The trend charts' colour for sessions that did not move the work.
constexpr ProgressRing::Tone kMovedStalled{Palette::Color::text4, 0.35};
constexpr ProgressRing::Tone kMovedTint{Palette::Color::accent, 1.0};

// The number in bold and "%" in semibold, on one baseline, in the accent's
// ink; sized at each paint so a change of text size shows at once.
class MovedPercentLabel final : public QWidget {
public:
    MovedPercentLabel(int percent, double numeralPoints) : percent_(percent), numeralPoints_(numeralPoints)
    {
        // Clicks and hover pass through to the ring underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override
    {
        const auto [numeral, sign] = fonts();
        const QFontMetricsF n(numeral);
        const QFontMetricsF s(sign);
        // Width is the two advances side by side, and height is the taller font, rounded up so
        // neither glyph is clipped.
        return QSize(static_cast<int>(std::ceil(n.horizontalAdvance(text()) + s.horizontalAdvance("%"))),
                     static_cast<int>(std::ceil(std::max(n.height(), s.height()))));
    }

protected:
    bool event(QEvent* e) override
    {
        // Tells the layout the size hint changed, since the fonts scale with the look.
        if (e->type() == KitStyle::lookChangedEvent()) updateGeometry();
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(KitStyle::color(Palette::Color::accentInk, this));
        const auto [numeral, sign] = fonts();
        const QFontMetricsF n(numeral);
        const QFontMetricsF s(sign);
        const double total = n.horizontalAdvance(text()) + s.horizontalAdvance("%");
        const double x = (width() - total) / 2;
        const double ascent = std::max(n.ascent(), s.ascent());
        // Centres the block of the larger ascent plus the larger descent, then drops by the
        // ascent: height 30, ascent 14 and descent 4 give a baseline at 20.
        const double baseline = (height() - (ascent + std::max(n.descent(), s.descent()))) / 2 + ascent;
        painter.setFont(numeral);
        painter.drawText(QPointF(x, baseline), text());
        painter.setFont(sign);
        // The sign starts where the numeral's advance ends, on the same baseline.
        painter.drawText(QPointF(x + n.horizontalAdvance(text()), baseline), QStringLiteral("%"));
    }

private:
    QString text() const { return QString::number(percent_); }

    std::pair<QFont, QFont> fonts() const
    {
        QFont numeral = KitStyle::font(KitStyle::scaled(numeralPoints_, this), Type::Weight::bold);
        return {numeral, KitStyle::font(KitStyle::scaled(kMovedPercentSignPoints, this), Type::Weight::semibold)};
    }

    int percent_;
    double numeralPoints_;
};

// Text at a fixed base size times the text size, in a palette colour.
class MovedCaption final : public QWidget {
public:
    MovedCaption(QString text, Type::Weight weight, Palette::Color color) : text_(std::move(text)), weight_(weight), color_(color) {}

    QSize sizeHint() const override
    {
        const QFontMetricsF m(font());
        return QSize(static_cast<int>(std::ceil(m.horizontalAdvance(text_))), static_cast<int>(std::ceil(m.height())));
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == KitStyle::lookChangedEvent()) updateGeometry();
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        painter.setPen(KitStyle::color(color_, this));
        // Left-aligned and vertically centred, with no eliding, so a width below the hint cuts the
        // text.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QFont font() const { return KitStyle::font(KitStyle::scaled(kMovedCaptionPoints, this), weight_); }

    QString text_;
    Type::Weight weight_;
    Palette::Color color_;
};

} // namespace

// Not-a-number shows as 0; 0.625 gives 62.5, which rounds to 63, and 0.004 gives 0.
int MovedRing::percent(double rate) { return std::isnan(rate) ? 0 : static_cast<int>(std::round(rate * 100)); }

MovedRing::MovedRing(double rate, int moved, int run, bool compact, QWidget* parent) : QWidget(parent)
{
    const QString movedOf = QString::fromStdString(Copy::insightsMovedOf(moved, run));
    const double numeral = Type::size(compact ? Type::Step::label : Type::Step::section);
    // Compact is a 44-point ring with a 5-point stroke, full is 62 with 8, and both grow in after
    // 0.05 s; the ring's own layout centres the label inside it.
    ring_ = new ProgressRing(rate, kMovedTint, kMovedStalled, compact ? 44 : 62, compact ? 5 : 8, 0.05,
                             new MovedPercentLabel(percent(rate), numeral));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(ring_, 0, Qt::AlignVCenter);
    // The compact form has no captions, so the counts move into the tool tip and the accessible
    // name.
    if (compact) {
        setToolTip(movedOf);
        setAccessibleName(QStringLiteral("Moved the work. ") + movedOf);
        return;
    }
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Centred beside the ring, the two lines kept together.
    column->addStretch(1);
    column->addWidget(new MovedCaption(QStringLiteral("Moved the work"), Type::Weight::semibold, Palette::Color::text3));
    column->addWidget(new MovedCaption(movedOf, Type::Weight::regular, Palette::Color::text2));
    column->addStretch(1);
    row->addLayout(column);
    // The trailing stretch keeps the ring and its captions packed to the left.
    row->addStretch(1);
}
