/*
 * A checkable card button with an icon tile, a wrapped title and detail lines at a fixed height. A
 * click leaves the checked state to the caller: the handler undoes Qt's toggle, runs the action,
 * and the caller then sets the state through setSelected. Hovering turns on a drop shadow that
 * raised reports, and painting wraps the text again at the current width through titleText and
 * detailText.
 */
#include "onboarding/screens/ChoiceCard.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QGraphicsDropShadowEffect>
#include <algorithm>
#include <QPainter>

namespace {

constexpr double kChoiceTile = 34;
constexpr double kChoiceTileRadius = 6;
constexpr double kChoiceRadius = 10;
constexpr double kChoiceGap = 12;

QString choiceCardText(const std::string& text) { return QString::fromStdString(text); }

} // namespace

ChoiceCard::ChoiceCard(Choice choice, bool selected, std::function<void()> action, QWidget* parent)
    : Hovering<QAbstractButton>(parent), choice_(std::move(choice))
{
    setCheckable(true);
    setChecked(selected);
    setObjectName(QStringLiteral("choiceCard"));
    setAccessibleName(choiceCardText(choice_.title) + QStringLiteral(", ") + choiceCardText(choice_.detail));
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The caller decides the selection: a click asks, it does not toggle.
    connect(this, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
        // A checkable button has already flipped its check when clicked fires; flipping it back
        // keeps the old selection until the caller answers.
        setChecked(!isChecked());
        if (action) action();
    });
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 26));
    shadow->setBlurRadius(24); // Qt's blur radius is about twice the shadow's radius of 12
    shadow->setOffset(0, 4);
    // The shadow starts off and is enabled only while the pointer is over the card.
    shadow->setEnabled(false);
    setGraphicsEffect(shadow);
}

void ChoiceCard::setSelected(bool selected)
{
    setChecked(selected);
    update();
}

// Raised means the pointer is over the card, as long as the effect set in the constructor is still
// installed.
bool ChoiceCard::raised() const { return graphicsEffect() && graphicsEffect()->isEnabled(); }

void ChoiceCard::enterEvent(QEnterEvent* event)
{
    if (graphicsEffect()) graphicsEffect()->setEnabled(true);
    Hovering<QAbstractButton>::enterEvent(event);
}

void ChoiceCard::leaveEvent(QEvent* event)
{
    if (graphicsEffect()) graphicsEffect()->setEnabled(false);
    Hovering<QAbstractButton>::leaveEvent(event);
}

// Only the width hint scales with the look; the height stays kHeight, as fixed in the constructor.
QSize ChoiceCard::sizeHint() const { return {KitStyle::scaled(320, this), kHeight}; }

// Room for text beside the tile and gap, kept at least 1 so wrapping never gets a zero or negative
// width.
double ChoiceCard::textWidth() const { return std::max(1.0, width() - 2 * kPadding - kChoiceTile - kChoiceGap); }

QStringList ChoiceCard::titleText() const
{
    return KitStyle::wrap(choiceCardText(choice_.title), KitStyle::font(KitStyle::scaled(15, this), Type::Weight::semibold), textWidth());
}

QStringList ChoiceCard::detailText() const
{
    // The detail is wrapped with a limit of two lines, while the title has no limit and relies on
    // the clip in paint.
    return KitStyle::wrap(choiceCardText(choice_.detail), KitStyle::font(KitStyle::scaled(12, this), Type::Weight::regular), textWidth(), 2);
}

// Both counts wrap the text again on each call, at the width the card has now.
int ChoiceCard::titleLines() const { return static_cast<int>(titleText().size()); }
int ChoiceCard::detailLines() const { return static_cast<int>(detailText().size()); }

void ChoiceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const auto shape = KitStyle::continuousRect(box, kChoiceRadius);
    painter.fillPath(shape, KitStyle::color(chosen ? Palette::Color::accentSoft : Palette::Color::card, this));
    painter.setPen(QPen(KitStyle::color(chosen ? Palette::Color::accent : Palette::Color::line, this), 1));
    painter.drawPath(shape);

    // The tile sits at the top-left padding; when chosen it fills with accent and its icon becomes
    // a checkmark in onAccent.
    const QRectF tile(kPadding, kPadding, kChoiceTile, kChoiceTile);
    painter.fillPath(KitStyle::continuousRect(tile, kChoiceTileRadius), KitStyle::color(chosen ? Palette::Color::accent : Palette::Color::accentSoft, this));
    const int glyph = KitStyle::scaled(15, this);
    const QImage image = Symbol::image(chosen ? "checkmark" : choice_.icon, glyph,
        KitStyle::color(chosen ? Palette::Color::onAccent : Palette::Color::accentInk, this), Type::Weight::semibold, devicePixelRatioF());
    // The glyph image is centred on the tile by stepping back half its size on each axis.
    painter.drawImage(QPointF(tile.center().x() - glyph / 2.0, tile.center().y() - glyph / 2.0), image);

    // The title wraps freely; the card keeps its height, so what does not
    // fit is clipped at the padding.
    const double left = kPadding + kChoiceTile + kChoiceGap;
    double y = kPadding;
    painter.save();
    // The detail lines share this clip, so a long title pushes them down and out of view.
    painter.setClipRect(QRectF(left, kPadding, textWidth(), height() - 2 * kPadding));
    const QFont titleFont = KitStyle::font(KitStyle::scaled(15, this), Type::Weight::semibold);
    painter.setFont(titleFont);
    painter.setPen(KitStyle::color(Palette::Color::text, this));
    const QFontMetricsF titleMetrics(titleFont);
    for (const auto& line : titleText()) {
        painter.drawText(QPointF(left, y + titleMetrics.ascent()), line);
        y += titleMetrics.lineSpacing();
    }
    // A 4-point gap separates the title block from the detail block.
    y += 4;
    const QFont detailFont = KitStyle::font(KitStyle::scaled(12, this), Type::Weight::regular);
    painter.setFont(detailFont);
    painter.setPen(KitStyle::color(Palette::Color::text3, this));
    const QFontMetricsF detailMetrics(detailFont);
    for (const auto& line : detailText()) {
        painter.drawText(QPointF(left, y + detailMetrics.ascent()), line);
        y += detailMetrics.lineSpacing();
    }
    painter.restore();
    // The focus ring is drawn after restore, outside the text clip, inset one pixel along the
    // card's outline.
    if (showsFocusRing()) KitStyle::paintFocusRing(painter, KitStyle::continuousRect(QRectF(rect()).adjusted(1, 1, -1, -1), kChoiceRadius), KitStyle::color(Palette::Color::accent, this));
}
