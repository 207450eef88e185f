#include "kit/RevealCard.h"

#include "kit/KitLabel.h"
#include "kit/PillButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kGotItWidth = 150;
} // namespace

RevealCard::RevealCard(const QString& eyebrow, Palette::Color eyebrowTint, const QString& line,
                       std::function<void()> dismiss, QWidget* parent)
    : PanelCard(true, parent)
    , gotIt_(new PillButton(QStringLiteral("Got it"), PillButton::Style::ghost, std::move(dismiss)))
{
    auto* eyebrowLabel = new KitLabel(eyebrow, Type::Role::body, eyebrowTint);
    eyebrowLabel->setBaseSize(Type::size(Type::Step::body), Type::Weight::semibold);
    eyebrowLabel->setWordWrap(true);
    eyebrowLabel->setObjectName(QStringLiteral("eyebrow"));
    auto* lineLabel = new KitLabel(line, Type::Role::headline, Palette::Color::text);
    lineLabel->setWordWrap(true);
    lineLabel->setObjectName(QStringLiteral("line"));

    gotIt_->setMaximumWidth(kGotItWidth);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(gotIt_, 1000); // up to its bound before the spacer grows
    row->addStretch(1);

    body()->addWidget(eyebrowLabel);
    body()->addWidget(lineLabel);
    body()->addLayout(row);
}
