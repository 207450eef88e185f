/*
 * Stacks one wrapped label per sentence: bold 22 points in the main text colour for the voice
 * register, 13 regular points in the secondary colour for notes. check fires onDone only while
 * active and only once, because finished_ is set before the deferred call.
 */
#include "onboarding/screens/VoiceLines.h"

#include "kit/KitLabel.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

VoiceLines::VoiceLines(const QStringList& lines, Register reg, bool active, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), active_(active), onDone_(std::move(onDone))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(reg == Register::voice ? 10 : 6);
    for (const auto& line : lines) {
        auto* label = new KitLabel(line, Type::Role::body, reg == Register::voice ? Palette::Color::text : Palette::Color::text2, this);
        if (reg == Register::voice) label->setBaseSize(22, Type::Weight::bold);
        else label->setBaseSize(13, Type::Weight::regular);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    // With no lines the widget takes no height but still reports done.
    if (lines.isEmpty()) setFixedHeight(0);
}

void VoiceLines::setActive(bool active)
{
    // Only the off-to-on edge runs check; repeated true calls do nothing.
    const bool turnedOn = active && !active_;
    active_ = active;
    if (turnedOn) check();
}

void VoiceLines::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    check();
}

void VoiceLines::check()
{
    if (!active_ || finished_) return;
    finished_ = true;
    // After the showing that reported it: the owner may rebuild around us.
    QTimer::singleShot(0, this, [this] {
        if (onDone_) onDone_();
    });
}
