/*
 * Implements a line that paints itself as text and swaps in an editor box on a click. In display
 * mode paintEvent draws the caption, the wrapped value or placeholder, and a "changed" tag
 * directly. In editing mode editorBox_ (the caption label plus the Field) covers the widget, and
 * only the plate behind the field is painted. editing_ together with editable() picks the mode:
 * begin loads the value and sets editing_, commit and cancel clear it, and showMode shows or hides
 * the box and asks for relayout. heightForWidth reads the wrapped display text, or editorHeight_
 * from fitEditor while editing.
 */
#include "kit/EditableLine.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <chrono>
#include <cmath>

using Palette::Color;

namespace {
constexpr auto kHoverEase = std::chrono::milliseconds(120);
// Fixed caption column, shared by the painted caption and the editor's caption label, so both
// modes line up.
constexpr int kCaptionWidth = 74;
constexpr int kGap = 6;
constexpr int kPadX = 4;
constexpr int kPadY = 2;
constexpr double kRadius = 4;
constexpr int kEditorMaxLines = 4;
const QString kHint = QStringLiteral("Click to change this line");
const QString kChangedTag = QStringLiteral("changed");
} // namespace

// The editor's text field: Return saves, Escape throws the edit away, and
// focus leaving it saves.
class EditableLine::Field final : public QPlainTextEdit {
public:
    // A tab moves focus instead of inserting a tab. The frameless, transparent viewport lets the
    // plate painted by EditableLine show through, and the zero document margin keeps the text
    // where the display text sat.
    explicit Field(EditableLine& line)
        : line_(line)
    {
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setTabChangesFocus(true);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only an unmodified Return or Enter saves; with a modifier the key reaches QPlainTextEdit
        // and inserts a line break. Escape cancels whatever the modifiers.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
            line_.commit();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            line_.cancel();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QPlainTextEdit::focusOutEvent(event);
        // The editing() guard matters: commit and cancel clear editing_ before showMode takes the
        // focus away, so the focus-out that follows doesn't save a second time.
        if (line_.editing()) line_.commit(); // the user clicked or tabbed elsewhere
    }

private:
    // The field sits inside the line's editor box, so it never outlives the line it refers to.
    EditableLine& line_;
};

// The caption and field are made without a parent and are reparented into editorBox_ when the
// layouts below take them.
EditableLine::EditableLine(Fields fields, QWidget* parent)
    : QWidget(parent)
    , fields_(std::move(fields))
    , editorBox_(new QWidget(this))
    , editorCaption_(new KitLabel(QString(), Type::Role::label, Color::accentInk))
    , field_(new Field(*this))
{
    auto* row = new QHBoxLayout(editorBox_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    editorCaption_->setFixedWidth(kCaptionWidth);
    editorCaption_->setContentsMargins(0, kPadY, 0, 0); // level with the field's first line
    row->addWidget(editorCaption_, 0, Qt::AlignTop);
    auto* fieldBox = new QHBoxLayout;
    fieldBox->setContentsMargins(kPadX, kPadY, kPadX, kPadY);
    fieldBox->addWidget(field_);
    fieldBox->setAlignment(field_, Qt::AlignTop);
    row->addLayout(fieldBox, 1);
    editorBox_->hide();
    // Each text change refits the editor's height to the new line count.
    connect(field_, &QPlainTextEdit::textChanged, this, [this] { fitEditor(); });

    hoverAnimation_.setDuration(static_cast<int>(kHoverEase.count()));
    hoverAnimation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hoverLevel_ = value.toDouble();
        update();
    });

    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Styles the initial fields, so font, palette, cursor and focus policy match from the start.
    restyle();
}

void EditableLine::setValue(const QString& value)
{
    // An edit in progress keeps its draft; commit then compares the trimmed draft with this new
    // value.
    fields_.value = value;
    restyle();
    updateGeometry();
    update();
}

void EditableLine::setOnCommit(Commit onCommit)
{
    fields_.onCommit = std::move(onCommit);
    // Removing onCommit ends any edit without calling commit, so the draft is thrown away.
    if (!editable()) {
        // A line that became read-only shows its display at once.
        editing_ = false;
        hovering_ = false;
        hoverLevel_ = 0;
        showMode();
    }
    restyle();
}

void EditableLine::setChanged(bool changed)
{
    fields_.changed = changed;
    // The changed tag narrows the value's width, which can change how the value wraps.
    updateGeometry();
    update();
}

QPlainTextEdit* EditableLine::editor() const
{
    return field_;
}

QString EditableLine::draft() const
{
    return field_->toPlainText();
}

QString EditableLine::spokenText() const
{
    // For example, label "Title" with an empty value and placeholder "None" reads "Title. None".
    const QString shown = fields_.value.isEmpty() ? fields_.placeholder : fields_.value;
    if (fields_.label.isEmpty()) return shown;
    return fields_.label + QStringLiteral(". ") + shown;
}

QFont EditableLine::valueFont() const
{
    // Semibold without a caption, regular beside one; the role's own spacing.
    const auto weight = fields_.label.isEmpty() ? Type::Weight::semibold : Type::Weight::regular;
    return KitStyle::font(fields_.role, this, weight);
}

void EditableLine::begin()
{
    // A second click while editing doesn't reload the field over the draft.
    if (!editable() || editing_) return;
    field_->setPlainText(fields_.value);
    editing_ = true;
    showMode();
    // Focus once the field is on screen; dropped if the line is gone.
    QTimer::singleShot(0, this, [this] {
        // Also dropped if the edit ended before the event loop ran this.
        if (!editing_) return;
        field_->setFocus(Qt::OtherFocusReason);
        field_->moveCursor(QTextCursor::End);
    });
}

void EditableLine::commit()
{
    if (!editing_) return; // already saved, for example by Return before the focus left
    // editing_ is cleared before showMode removes focus, so the resulting focusOutEvent finds no
    // edit to save.
    editing_ = false;
    // Trimming means "  Hi  " against a value of "Hi" counts as unchanged, and no callback runs.
    const QString text = draft().trimmed();
    showMode();
    // The callback comes last, after the line is back in display mode, because it may remove or
    // replace this line.
    if (text != fields_.value && fields_.onCommit) fields_.onCommit(text);
}

void EditableLine::cancel()
{
    if (!editing_) return;
    editing_ = false;
    field_->setPlainText(fields_.value);
    showMode();
}

void EditableLine::showMode()
{
    // The editable() check keeps the box hidden for a line that turned read-only mid-edit.
    const bool editorShown = editing_ && editable();
    if (editorShown) {
        editorBox_->setGeometry(rect());
        editorBox_->show();
        fitEditor();
    } else {
        if (field_->hasFocus()) field_->clearFocus();
        editorBox_->hide();
    }
    updateGeometry();
    update();
}

void EditableLine::restyle()
{
    editorCaption_->setText(fields_.label);
    editorCaption_->setVisible(!fields_.label.isEmpty());
    editorCaption_->restyle();
    field_->setFont(valueFont());
    QPalette p = field_->palette();
    p.setColor(QPalette::Text, KitStyle::color(Color::text, this));
    // A transparent base lets the painted plate show behind the text.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Highlight, KitStyle::color(Color::accent, this, 0.35));
    p.setColor(QPalette::HighlightedText, KitStyle::color(Color::text, this));
    field_->setPalette(p);
    setToolTip(editable() ? kHint : QString());
    setAccessibleName(spokenText());
    setAccessibleDescription(editable() ? kHint : QString());
    setCursor(editable() ? Qt::IBeamCursor : Qt::ArrowCursor);
    // ClickFocus keeps Tab from landing on the display text; read-only lines take no focus, show
    // no hint and get the arrow cursor.
    setFocusPolicy(editable() ? Qt::ClickFocus : Qt::NoFocus);
}

void EditableLine::fitEditor()
{
    // One to four lines high; longer text scrolls inside the field.
    const QFontMetrics metrics(field_->font());
    // Counts the laid-out lines of each block, treating a block without a layout as one line. Two
    // paragraphs, the second wrapping to three lines, give 4; six lines are clamped to 4, and the
    // rest scroll.
    int lines = 0;
    for (QTextBlock block = field_->document()->begin(); block.isValid(); block = block.next()) {
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    lines = std::clamp(lines, 1, kEditorMaxLines);
    editorHeight_ = lines * metrics.lineSpacing() + 2;
    field_->setFixedHeight(editorHeight_);
    updateGeometry();
    if (editorBox_->isVisible()) editorBox_->setGeometry(rect());
}

double EditableLine::valueWidth(int width) const
{
    // For example, width 300 with a caption and no tag gives 300 − 8 − 80 = 212. The floor of 1
    // keeps wrap from ever getting a zero or negative width.
    double room = width - 2 * kPadX;
    if (!fields_.label.isEmpty()) room -= kCaptionWidth + kGap;
    if (fields_.changed) {
        room -= kGap + QFontMetricsF(KitStyle::font(Type::Role::callout, this)).horizontalAdvance(kChangedTag);
    }
    return std::max(room, 1.0);
}

int EditableLine::displayHeight(int width) const
{
    const QString shown = fields_.value.isEmpty() ? fields_.placeholder : fields_.value;
    const auto lines = KitStyle::wrap(shown, valueFont(), valueWidth(width));
    const double text = lines.size() * QFontMetricsF(valueFont()).lineSpacing();
    const double caption = fields_.label.isEmpty() ? 0 : QFontMetricsF(KitStyle::font(Type::Role::label, this)).height();
    // Uses the taller of the wrapped value and the caption's one line, rounded up, plus the
    // vertical padding.
    return static_cast<int>(std::ceil(std::max(text, caption))) + 2 * kPadY;
}

int EditableLine::heightForWidth(int width) const
{
    // While editing, the height follows the editor, not the stored value.
    if (editing_ && editable()) return editorHeight_ + 2 * kPadY;
    return displayHeight(width);
}

QSize EditableLine::sizeHint() const
{
    const QString shown = fields_.value.isEmpty() ? fields_.placeholder : fields_.value;
    // The natural width is the unwrapped value or placeholder on one line, plus the caption column
    // when there is a caption.
    int width = 2 * kPadX + QFontMetrics(valueFont()).horizontalAdvance(shown);
    if (!fields_.label.isEmpty()) width += kCaptionWidth + kGap;
    return {width, heightForWidth(width)};
}

QSize EditableLine::minimumSizeHint() const
{
    // One line high: the real height comes from heightForWidth at the
    // width the layout gives.
    int width = 2 * kPadX + 40;
    if (!fields_.label.isEmpty()) width += kCaptionWidth + kGap;
    return {width, static_cast<int>(std::ceil(QFontMetricsF(valueFont()).lineSpacing())) + 2 * kPadY};
}

void EditableLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (editing_ && editable()) {
        // The field's plate: filled, with a quiet accent outline.
        QRectF plate = QRectF(field_->geometry()).adjusted(-kPadX, -kPadY, kPadX, kPadY);
        plate = QRectF(editorBox_->mapTo(this, plate.topLeft().toPoint()), plate.size()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = KitStyle::continuousRect(plate, kRadius);
        painter.fillPath(shape, KitStyle::color(Color::card2, this));
        painter.strokePath(shape, QPen(KitStyle::color(Color::accentInk, this, 0.45), 1.0));
        // Nothing else is painted while editing; the box's child widgets draw the caption and the
        // text.
        return;
    }

    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = KitStyle::continuousRect(bounds, kRadius);
    // The fill's opacity is hoverLevel_, so it fades along with the hover ease.
    if (editable() && hoverLevel_ > 0) painter.fillPath(shape, KitStyle::color(Color::card2, this, hoverLevel_));
    // The missing-value outline is drawn whether or not the line is editable.
    if (flagsMissingValue()) painter.strokePath(shape, QPen(KitStyle::color(Color::dangerInk, this, 0.5), 1.0));

    double x = kPadX;
    const QFont value = valueFont();
    const QFontMetricsF valueMetrics(value);
    // One baseline is shared by the caption, the first value line and the changed tag, so all
    // three sit level.
    const double baseline = kPadY + valueMetrics.ascent();
    if (!fields_.label.isEmpty()) {
        painter.setFont(KitStyle::font(Type::Role::label, this));
        painter.setPen(KitStyle::color(Color::text3, this));
        painter.drawText(QPointF(x, baseline), fields_.label);
        x += kCaptionWidth + kGap;
    }
    const bool empty = fields_.value.isEmpty();
    painter.setFont(value);
    // An empty value shows the placeholder in text4 instead of the configured colour.
    painter.setPen(KitStyle::color(empty ? Color::text4 : fields_.color, this));
    double y = baseline;
    for (const auto& line : KitStyle::wrap(empty ? fields_.placeholder : fields_.value, value, valueWidth(width()))) {
        painter.drawText(QPointF(x, y), line);
        y += valueMetrics.lineSpacing();
    }
    if (fields_.changed) {
        const QFont tag = KitStyle::font(Type::Role::callout, this);
        painter.setFont(tag);
        painter.setPen(KitStyle::color(Color::text3, this));
        const double tagWidth = QFontMetricsF(tag).horizontalAdvance(kChangedTag);
        // Right-aligned on the first baseline, inside the room valueWidth already left for it.
        painter.drawText(QPointF(width() - kPadX - tagWidth, baseline), kChangedTag);
    }
}

void EditableLine::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (!editable()) return; // a read-only line has no hover look
    hovering_ = true;
    hoverAnimation_.stop();
    if (KitStyle::reduceMotion(this)) {
        hoverLevel_ = 1;
        update();
        return;
    }
    // The ease starts from the current level, so a quick leave and re-enter resumes instead of
    // restarting from 0.
    hoverAnimation_.setStartValue(hoverLevel_);
    hoverAnimation_.setEndValue(1.0);
    hoverAnimation_.start();
}

void EditableLine::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Read-only lines never set hovering_, so they skip the fade out.
    if (!hovering_) return;
    hovering_ = false;
    hoverAnimation_.stop();
    if (KitStyle::reduceMotion(this)) {
        hoverLevel_ = 0;
        update();
        return;
    }
    hoverAnimation_.setStartValue(hoverLevel_);
    hoverAnimation_.setEndValue(0.0);
    hoverAnimation_.start();
}

void EditableLine::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // begin itself refuses read-only lines.
    if (!editing_) begin();
}

bool EditableLine::event(QEvent* event)
{
    // Restyling on polish and on look changes keeps colours and fonts in step with the current
    // appearance.
    if (event->type() == KitStyle::lookChangedEvent() || event->type() == QEvent::Polish) restyle();
    // Keeps the editor box covering the whole line as it resizes.
    if (event->type() == QEvent::Resize && editorBox_->isVisible()) editorBox_->setGeometry(rect());
    return QWidget::event(event);
}
