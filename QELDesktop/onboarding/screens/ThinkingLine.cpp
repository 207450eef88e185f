#include "onboarding/screens/ThinkingLine.h"

#include "kit/KitLabel.h"

#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr double kSmall = 12;

KitLabel* smallLine(const QString& text, QWidget* parent)
{
    auto* label = new KitLabel(text, Type::Role::callout, Palette::Color::text3, parent);
    label->setBaseSize(kSmall, Type::Weight::regular);
    label->setWordWrap(true);
    return label;
}

} // namespace

ThinkingLine::ThinkingLine(QStringList phrases, double every, QWidget* parent)
    : QWidget(parent)
    , phrases_(std::move(phrases))
    , label_(smallLine(phrases_.value(0), this))
    , timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("thinkingLine"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(label_);
    connect(timer_, &QTimer::timeout, this, &ThinkingLine::advance);
    if (phrases_.size() > 1 && std::isfinite(every) && every > 0) timer_->start(static_cast<int>(std::lround(every * 1000)));
}

QString ThinkingLine::text() const
{
    return label_->text();
}

void ThinkingLine::advance()
{
    index_ = (index_ + 1) % static_cast<int>(phrases_.size());
    label_->setText(phrases_.at(index_));
}

namespace ReasoningLine {

KitLabel* make(const QString& text, QWidget* parent)
{
    auto* label = smallLine(text, parent);
    label->setObjectName(QStringLiteral("reasoningLine"));
    return label;
}

} // namespace ReasoningLine
