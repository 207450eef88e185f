/*
 * Lays out the restore offer, with a title, one line for each kind of change and two buttons, and
 * maps Return and Escape to the same two callbacks the buttons call. Lines appear only for what
 * live holds: hidden apps to show again and windows this program opened to close. With neither,
 * only the title and buttons show. Nothing from live is kept after construction.
 */
#include "workspace/views/WorkspaceRestorePrompt.h"

#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

WorkspaceRestorePrompt::WorkspaceRestorePrompt(const PanelModel::WorkspaceLive& live, std::function<void()> restore, std::function<void()> keep,
    QWidget* parent)
    : QWidget(parent)
    , restore_(std::move(restore))
    , keep_(std::move(keep))
{
    setObjectName(QStringLiteral("workspaceRestorePrompt"));
    // The width is fixed, so the title and lines wrap to it instead of widening the prompt.
    setFixedWidth(kWidth);
    // Strong focus lets the prompt itself hold focus and receive Return and Escape when no child
    // takes them.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* title = new KitLabel(QString::fromUtf8(kTitle), Type::Role::body, Palette::Color::text);
    title->setBaseSize(17, Type::Weight::semibold);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    const auto line = [&](const std::string& text, const char* name) {
        auto* label = new KitLabel(QString::fromStdString(text), Type::Role::body, Palette::Color::text2);
        label->setBaseSize(12, Type::Weight::regular);
        label->setWordWrap(true);
        label->setObjectName(QString::fromLatin1(name));
        lines->addWidget(label);
    };
    if (!live.hidden.empty()) line(Copy::workspaceRestoreShow(static_cast<int>(live.hidden.size())), "showLine");
    if (live.ownedWindows >= 1) line(Copy::workspaceRestoreClose(live.ownedWindows), "closeLine");
    column->addLayout(lines);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    // The callback is checked when clicked, so an empty restore leaves the button doing nothing.
    auto* putBack = new PillButton(QStringLiteral("Put it back"), PillButton::Style::primary, [this] {
        if (restore_) restore_();
    });
    putBack->setObjectName(QStringLiteral("restore"));
    putBack->setMinimumWidth(140);
    auto* keepIt = new PillButton(QStringLiteral("Keep it"), PillButton::Style::ghost, [this] {
        if (keep_) keep_();
    });
    keepIt->setObjectName(QStringLiteral("keep"));
    keepIt->setMinimumWidth(120);
    buttons->addWidget(putBack);
    buttons->addWidget(keepIt);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void WorkspaceRestorePrompt::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A plain QWidget paints no background of its own, so the whole rect is filled with the card
    // colour.
    painter.fillRect(rect(), KitStyle::color(Palette::Color::card, this));
}

// Return puts it back, Escape keeps it, wherever the focus is inside.
void WorkspaceRestorePrompt::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return and Enter both restore, and Escape keeps; with an empty callback the key is still
        // swallowed.
        if (restore_) restore_();
        return;
    case Qt::Key_Escape:
        if (keep_) keep_();
        return;
    // Any other key goes to the base handler, which passes it on toward the parent.
    default: QWidget::keyPressEvent(event);
    }
}
