/*
 * Builds the composer's row once and then redraws it from each AssistantComposerState that
 * setState passes in. Edits in the field, send and mic presses go out through the hooks, and
 * setState writes the text back without reporting it as an edit. grow sizes the field to its
 * wrapped line count after text, state, font or width changes. restyle recomputes fonts, colours
 * and the send icon for the window's look.
 */
#include "coach_panel/AssistantComposer.h"

#include "coach_panel/SummonMicButton.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Row height before the 7-pixel bottom margin that holds the hairline; together the two give the
// widget's minimum height.
constexpr int kComposerRowMinimum = 28;
constexpr int kComposerSendPoints = 17;
} // namespace

AssistantComposer::AssistantComposer(Hooks hooks, QWidget* parent)
    : QWidget(parent)
    , hooks_(std::move(hooks))
    , field_(new QPlainTextEdit(this))
    , sent_(new KitLabel(QString(), Type::Role::body, Palette::Color::text3, this))
    , mic_(new SummonMicButton(false, [this] {
        if (hooks_.toggleMic) hooks_.toggleMic();
    }, this))
    , send_(new QToolButton(this))
{
    setObjectName(QStringLiteral("composer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 7); // the hairline sits in the bottom margin
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);

    field_->setObjectName(QStringLiteral("composerField"));
    field_->setAccessibleName(QStringLiteral("Message"));
    field_->setFrameShape(QFrame::NoFrame);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setTabChangesFocus(true);
    field_->viewport()->setAutoFillBackground(false);
    field_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    field_->document()->setDocumentMargin(2);
    field_->installEventFilter(this);
    // grow runs for every change, but the edited hook is skipped while setState writes the text,
    // so only typing is reported.
    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        grow();
        if (applying_) return;
        if (hooks_.edited) hooks_.edited(field_->toPlainText().toStdString());
    });
    row->addWidget(field_, 1, Qt::AlignVCenter);

    sent_->setBaseSize(13, Type::Weight::regular);
    sent_->setWordWrap(true);
    sent_->setObjectName(QStringLiteral("composerSent"));
    sent_->hide();
    row->addWidget(sent_, 1);

    row->addWidget(mic_, 0, Qt::AlignVCenter);

    send_->setObjectName(QStringLiteral("composerSend"));
    send_->setAutoRaise(true);
    send_->setCursor(Qt::PointingHandCursor);
    send_->setToolTip(QStringLiteral("Send"));
    send_->setAccessibleName(QStringLiteral("Send"));
    send_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(send_, &QToolButton::clicked, this, [this] {
        if (hooks_.send) hooks_.send();
    });
    send_->hide();
    row->addWidget(send_, 0, Qt::AlignVCenter);
    setMinimumHeight(kComposerRowMinimum + 7);
    restyle();
}

void AssistantComposer::restyle()
{
    // send_ is the last member made, so a restyle reached before it exists is skipped; the
    // constructor calls restyle once at its end.
    if (!send_) return; // still being made
    field_->setFont(KitStyle::font(KitStyle::scaled(13, this), Type::Weight::regular));
    QPalette p = field_->palette();
    p.setColor(QPalette::Text, KitStyle::color(Palette::Color::text, this));
    p.setColor(QPalette::PlaceholderText, KitStyle::color(Palette::Color::text3, this));
    field_->setPalette(p);
    const int sendPoints = KitStyle::scaled(kComposerSendPoints, this);
    const QImage arrow = Symbol::image("arrow.up.circle.fill", sendPoints, KitStyle::color(Palette::Color::accent, this), Type::Weight::regular, 2.0);
    send_->setIcon(QIcon(QPixmap::fromImage(arrow)));
    send_->setIconSize(QSize(sendPoints, sendPoints));
    grow();
}

bool AssistantComposer::event(QEvent* event)
{
    // A new parent or a look change can bring another window scale or palette, so fonts and the
    // icon are rebuilt.
    if (event->type() == KitStyle::lookChangedEvent() || event->type() == QEvent::ParentChange || event->type() == QEvent::Polish) restyle();
    return QWidget::event(event);
}

void AssistantComposer::setState(const AssistantComposerState& state, const std::string& text, int focusRequest)
{
    state_ = state;
    applying_ = true;
    const QString wanted = QString::fromStdString(text);
    // Replacing the text only when it differs keeps the cursor and undo history while states
    // repeat the same text.
    if (field_->toPlainText() != wanted) {
        field_->setPlainText(wanted);
        field_->moveCursor(QTextCursor::End);
    }
    applying_ = false;
    field_->setPlaceholderText(QString::fromStdString(state.prompt));
    field_->setEnabled(state.fieldEnabled);
    field_->setVisible(!state.showsSent);
    sent_->setText(QString::fromStdString(state.sent));
    sent_->setAccessibleName(QString::fromStdString(state.sent));
    sent_->setVisible(state.showsSent);
    mic_->setListening(state.micListening);
    mic_->setEnabled(state.micEnabled);
    send_->setVisible(state.showsSend);
    grow();
    // Focus moves only when the request number changes, and only to a visible, enabled field;
    // starting from -1, the first setState with any other number takes focus.
    if (focusRequest != focusRequest_) {
        focusRequest_ = focusRequest;
        if (field_->isVisible() && field_->isEnabled()) field_->setFocus(Qt::OtherFocusReason);
    }
}

void AssistantComposer::grow()
{
    const QFontMetrics metrics(field_->font());
    int lines = 0;
    const int width = std::max(1, field_->viewport()->width());
    for (QTextBlock block = field_->document()->begin(); block.isValid(); block = block.next()) {
        // Each block is wrapped at the viewport width less 4, the document margin of 2 on each
        // side; an empty block is measured as a space so it still counts as one line.
        const QRect r = metrics.boundingRect(QRect(0, 0, width - 4, 100000), Qt::TextWordWrap, block.text().isEmpty() ? QStringLiteral(" ") : block.text());
        lines += std::max(1, r.height() / std::max(1, metrics.lineSpacing()));
    }
    lines = std::clamp(lines, 1, state_.maxLines);
    // Example: three lines at a line spacing of 17 give 3 × 17 + 8 = 59 pixels; twenty lines with
    // proposals on offer stop at 5 and scroll.
    field_->setFixedHeight(lines * metrics.lineSpacing() + 8);
}

bool AssistantComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Return or Enter with no modifier but the keypad's sends and is swallowed; Shift-Return
        // falls through to the field as a line break, while Ctrl-Return is swallowed.
        if (isReturn && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (hooks_.send) hooks_.send();
            return true;
        }
        if (isReturn && key->modifiers() & Qt::ControlModifier) return true; // never a line break
    }
    if (watched == field_ && event->type() == QEvent::Resize) grow();
    return QWidget::eventFilter(watched, event);
}

void AssistantComposer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The hairline is the widget's last pixel row, inside the bottom margin.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), KitStyle::color(Palette::Color::hair, this));
}
