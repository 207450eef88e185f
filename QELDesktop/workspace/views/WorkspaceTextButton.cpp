/*
 * Draws a button as one line of text: a label in the look's ink and weight, then an optional note
 * in the tertiary colour, both at 12 points scaled by the system font. sizeHint measures the same
 * fonts and padding that paintEvent draws with. A look change triggers relayout through event.
 * Clicks run the tap callback, if one was given.
 */
#include "workspace/views/WorkspaceTextButton.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <algorithm>

namespace {
constexpr double kText = 12;
constexpr int kNoteGap = 6;
} // namespace

WorkspaceTextButton::WorkspaceTextButton(const QString& label, const QString& note, Look look, std::function<void()> tap, QWidget* parent)
    : Hovering(parent)
    , note_(note)
    , look_(look)
    , tap_(std::move(tap))
{
    setText(label);
    setAccessibleName(note.isEmpty() ? label : label + QStringLiteral(", ") + note);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (tap_) tap_();
    });
}

QFont WorkspaceTextButton::labelFont() const
{
    return KitStyle::systemFont(kText, look_.weight, this);
}

QFont WorkspaceTextButton::noteFont() const
{
    return KitStyle::systemFont(kText, Type::Weight::regular, this);
}

QSize WorkspaceTextButton::sizeHint() const
{
    const QFontMetrics label(labelFont());
    // The extra pixel on each measured run absorbs rounding in the text advance.
    int width = label.horizontalAdvance(text()) + 1;
    if (!note_.isEmpty()) width += kNoteGap + QFontMetrics(noteFont()).horizontalAdvance(note_) + 1;
    const QMargins& pad = look_.padding;
    return {width + pad.left() + pad.right(), label.height() + 2 + pad.top() + pad.bottom()};
}

QSize WorkspaceTextButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // The button may shrink to 40 pixels wide but no narrower than its own hint: a 90-pixel hint
    // gives 40, and a 30-pixel hint stays 30.
    return {std::min(hint.width(), 40), hint.height()};
}

bool WorkspaceTextButton::event(QEvent* event)
{
    // Fonts depend on the text size, so a look change must recompute the size hint.
    if (event->type() == KitStyle::lookChangedEvent()) updateGeometry();
    return Hovering::event(event);
}

void WorkspaceTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect().marginsRemoved(look_.padding);
    const QFontMetrics label(labelFont());
    // Centres the text's ascent-above-descent band vertically in the padded area.
    const int baseline = area.top() + (area.height() + label.ascent() - label.descent()) / 2;
    painter.setFont(labelFont());
    painter.setPen(KitStyle::color(look_.ink, this, hovering() ? 0.8 : 1.0));
    painter.drawText(QPoint(area.left(), baseline), label.elidedText(text(), Qt::ElideRight, area.width()));
    if (note_.isEmpty()) return;
    const int x = area.left() + label.horizontalAdvance(text()) + kNoteGap;
    const QFontMetrics note(noteFont());
    painter.setFont(noteFont());
    painter.setPen(KitStyle::color(Palette::Color::text3, this));
    // The note gets whatever width is left after the label and the gap, and none if the label
    // already fills the area.
    painter.drawText(QPoint(x, baseline), note.elidedText(note_, Qt::ElideRight, std::max(0, area.right() - x)));
}
