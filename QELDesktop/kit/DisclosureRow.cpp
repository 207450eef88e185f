/*
 * Lays out and paints the disclosure row. Size and paint share one arithmetic: padding, the
 * chevron frame and a gap on the left, then the wrapped title, then the summary. The summary
 * appears only while the row is closed and the summary is non-empty, and it is capped at half the
 * room left. contentHeight and paintEvent compute the same title width, so the measured wrap and
 * the painted wrap agree. The chevron's angle is turn_, eased by animation_ from setOpen. A click
 * only runs toggle_, and the row changes state only when the caller answers with setOpen.
 */
#include "kit/DisclosureRow.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QPainter>
#include <chrono>

using Palette::Color;

namespace {
constexpr auto kTurnEase = std::chrono::milliseconds(140);
constexpr int kPadX = 6;
constexpr int kPadY = 4;
constexpr int kGap = 6;
// Horizontal room reserved for the chevron, whatever the glyph's scaled size.
constexpr int kChevronFrame = 12;
// In unscaled points; it passes through KitStyle::scaled before use.
constexpr double kMinHeight = 28;
constexpr double kRadius = 4;
} // namespace

DisclosureRow::DisclosureRow(const QString& title, std::optional<QString> summary, bool open, std::function<void()> toggle,
                             QWidget* parent)
    : Hovering(parent)
    , summary_(std::move(summary))
    , open_(open)
    , toggle_(std::move(toggle))
    , turn_(open ? 1.0 : 0.0)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(open_ ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    animation_.setDuration(static_cast<int>(kTurnEase.count()));
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        turn_ = value.toDouble();
        update();
    });
    // A click does not flip open_ itself; an empty toggle_ makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (toggle_) toggle_();
    });
}

void DisclosureRow::setOpen(bool open)
{
    // An unchanged state returns early, so repeated calls don't restart the ease.
    if (open == open_) return;
    open_ = open;
    setAccessibleDescription(open_ ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
    const double target = open_ ? 1.0 : 0.0;
    animation_.stop();
    if (KitStyle::reduceMotion(this)) {
        turn_ = target;
    } else {
        // The ease starts from the current turn_, so reversing mid-turn continues from the present
        // angle instead of jumping.
        animation_.setStartValue(turn_);
        animation_.setEndValue(target);
        animation_.start();
    }
    // showsSummary depends on open_, and the summary's width changes how the title wraps and so
    // the row's height.
    updateGeometry();
    update();
}

bool DisclosureRow::showsSummary() const
{
    return summary_ && !summary_->isEmpty() && !open_;
}

QColor DisclosureRow::hoverFill() const
{
    if (!hovering()) return Qt::transparent;
    // On a session plate the hover fill is the plate's ink at 8% rather than card2.
    if (KitStyle::onSessionPlate(this)) return KitStyle::color(Color::onSessionInk, this, 0.08);
    return KitStyle::color(Color::card2, this);
}

QFont DisclosureRow::titleFont() const
{
    return KitStyle::systemFont(13, Type::Weight::medium, this);
}

QFont DisclosureRow::summaryFont() const
{
    return KitStyle::systemFont(12, Type::Weight::regular, this);
}

double DisclosureRow::summaryWidth(int width) const
{
    if (!showsSummary()) return 0;
    // For example, width 300 gives 300 − 12 − 12 − 6 = 270 of room, capped at 135. A summary 200
    // wide shrinks to 135; one 80 wide stays 80.
    const double room = width - 2 * kPadX - kChevronFrame - kGap;
    const double natural = QFontMetricsF(summaryFont()).horizontalAdvance(*summary_);
    return std::min(natural, room / 2); // the title keeps at least half the row
}

double DisclosureRow::contentHeight(int width) const
{
    const double summaryRoom = showsSummary() ? summaryWidth(width) + kGap : 0;
    // Continuing the example: a width of 300 with an 80-wide summary leaves 300 − 12 − 12 − 6 − 86
    // = 184 for the title.
    const double titleWidth = width - 2 * kPadX - kChevronFrame - kGap - summaryRoom;
    const auto lines = KitStyle::wrap(text(), titleFont(), titleWidth);
    return lines.size() * QFontMetricsF(titleFont()).lineSpacing();
}

int DisclosureRow::heightForWidth(int width) const
{
    // The fractional content height is rounded up before the padding is added, and the result
    // never drops below the scaled minimum.
    const int content = static_cast<int>(std::ceil(contentHeight(width))) + 2 * kPadY;
    return std::max(content, KitStyle::scaled(kMinHeight, this));
}

QSize DisclosureRow::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    // The natural width keeps the whole title on one line, and the height is then measured at that
    // width.
    int width = 2 * kPadX + kChevronFrame + kGap + metrics.horizontalAdvance(text());
    if (showsSummary()) width += kGap + QFontMetrics(summaryFont()).horizontalAdvance(*summary_);
    return {width, heightForWidth(width)};
}

QSize DisclosureRow::minimumSizeHint() const
{
    // The minimum width keeps 24 px for the title after the fixed left parts.
    return {2 * kPadX + kChevronFrame + kGap + 24, KitStyle::scaled(kMinHeight, this)};
}

void DisclosureRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (hovering()) painter.fillPath(KitStyle::continuousRect(bounds, kRadius), hoverFill());
    if (showsFocusRing()) {
        KitStyle::paintFocusRing(painter, KitStyle::continuousRect(bounds.adjusted(0.75, 0.75, -0.75, -0.75), kRadius),
                                 KitStyle::color(Color::accent, this, 0.85));
    }

    const QFont title = titleFont();
    const QFontMetricsF metrics(title);
    // When the minimum height is larger than the content, the extra space is split above and
    // below.
    const double top = (height() - contentHeight(width())) / 2; // content centred vertically
    const double baseline = top + metrics.ascent();
    const QColor accent = KitStyle::color(Color::accent, this);

    // The chevron, centred on the first line and turned about its centre.
    const int glyph = KitStyle::scaled(12, this);
    const QImage chevron = Symbol::image("chevron.right", glyph, accent, Type::Weight::semibold, devicePixelRatioF());
    // The centre is the middle of the chevron frame horizontally, and the middle of the first
    // line's height vertically.
    const QPointF centre(kPadX + kChevronFrame / 2.0, top + metrics.height() / 2.0);
    painter.save();
    painter.translate(centre);
    // turn_ 0 draws the chevron unrotated; 1 rotates it 90 degrees about its centre.
    painter.rotate(90.0 * turn_);
    painter.drawImage(QPointF(-glyph / 2.0, -glyph / 2.0), chevron);
    painter.restore();

    const double textLeft = kPadX + kChevronFrame + kGap;
    const double summaryRoom = showsSummary() ? summaryWidth(width()) + kGap : 0;
    const double titleWidth = width() - kPadX - textLeft - summaryRoom;
    painter.setFont(title);
    painter.setPen(accent);
    double y = baseline;
    double titleBlock = 0;
    for (const auto& line : KitStyle::wrap(text(), title, titleWidth)) {
        painter.drawText(QPointF(textLeft, y), line);
        // Tracks the widest wrapped line, so the summary starts right after the title's actual ink
        // rather than at the end of its allotted width.
        titleBlock = std::max(titleBlock, metrics.horizontalAdvance(line));
        y += metrics.lineSpacing();
    }
    if (showsSummary()) {
        // Beside the title, on its first baseline.
        painter.setFont(summaryFont());
        painter.setPen(KitStyle::color(Color::text3, this));
        // While closing, the summary fades in as turn_ eases from 1 to 0. When opening,
        // showsSummary is already false, so the summary isn't drawn at all.
        painter.setOpacity(1.0 - turn_);
        // Cut to summaryWidth with a trailing ellipsis when it doesn't fit.
        const QString shown =
            QFontMetricsF(summaryFont()).elidedText(*summary_, Qt::ElideRight, summaryWidth(width()));
        painter.drawText(QPointF(textLeft + titleBlock + kGap, baseline), shown);
    }
}
