/*
 * Sizes a plain text field to its wrapped text. Each text change, resize, or font or style change
 * calls grow, which counts the laid-out lines, clamps them to kMinLines..kMaxLines and fixes the
 * height to that many line spacings plus the margins. The size hints use the same height.
 */
#include "shaping/views/ComposerField.h"

#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

// For example, an empty field (wrapped 1) shows 1 line, and text that wraps to 7 lines shows 4 and
// scrolls.
int ComposerField::linesShown(int wrapped) { return std::clamp(wrapped, kMinLines, kMaxLines); }

ComposerField::ComposerField(std::function<void()> submit, QWidget* parent)
    : QPlainTextEdit(parent)
    , submit_(std::move(submit))
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Past four lines the text scrolls with the caret and the wheel; a bar
    // would take width from the lines it scrolls.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The style's padding makes the inset; the document adds none of its own.
    document()->setDocumentMargin(0);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { grow(); });
    grow();
}

void ComposerField::setText(const QString& text)
{
    if (text == toPlainText()) return;
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

int ComposerField::wrappedLines() const
{
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    int wrapped = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // Forcing the layout keeps lineCount current even before the widget has painted, and a
        // block with no lines still counts as one.
        if (layout) layout->ensureBlockLayout(block);
        const int count = block.layout() ? block.layout()->lineCount() : 0;
        wrapped += std::max(1, count);
    }
    return wrapped;
}

int ComposerField::heightFor(int lines) const
{
    // All that lies around the viewport's text: the frame's margins carry
    // the style's border and padding.
    const QMargins around = contentsMargins() + viewportMargins();
    const int chrome = around.top() + around.bottom();
    // Line spacing is rounded up so lines are never clipped: 17.2 gives 18, and 3 lines take 54
    // plus the margins.
    const int lineHeight = static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing()));
    return lines * lineHeight + chrome;
}

void ComposerField::grow()
{
    const int lines = this->lines();
    const int wanted = heightFor(lines);
    // The height is set only when it or the minimum differs, so a text change that keeps the line
    // count causes no geometry change.
    if (height() != wanted || minimumHeight() != wanted) setFixedHeight(wanted);
    // When all lines fit, scrolling back to the top stops the first line from staying hidden after
    // the text shrinks.
    if (lines < kMaxLines) verticalScrollBar()->setValue(0);
}

QSize ComposerField::sizeHint() const { return {200, heightFor(lines())}; }

QSize ComposerField::minimumSizeHint() const { return {60, heightFor(kMinLines)}; }

void ComposerField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (submit_) submit_();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    grow();
}

void ComposerField::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    // A new font or style changes the line height and padding, so the height is worked out again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) grow();
}
