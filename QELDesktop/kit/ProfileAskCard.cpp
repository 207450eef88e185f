#include "kit/ProfileAskCard.h"

#include "kit/KitLabel.h"
#include "kit/PillButton.h"
#include "shaping/OptionChips.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kSkipWidth = 120;
} // namespace

ProfileAskCard::ProfileAskCard(const QString& question, const std::vector<std::string>& options,
                               std::function<void(const std::string&)> answer, std::function<void()> skip, QWidget* parent)
    : PanelCard(true, parent)
    , skip_(new PillButton(QStringLiteral("Skip"), PillButton::Style::ghost, std::move(skip)))
{
    auto* eyebrow = new KitLabel(QStringLiteral("So it asks better"), Type::Role::body, Palette::Color::text3);
    eyebrow->setBaseSize(Type::size(Type::Step::body), Type::Weight::semibold);
    eyebrow->setObjectName(QStringLiteral("eyebrow"));
    auto* questionLabel = new KitLabel(question, Type::Role::headline, Palette::Color::text);
    questionLabel->setWordWrap(true);
    questionLabel->setObjectName(QStringLiteral("question"));

    skip_->setMaximumWidth(kSkipWidth);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(skip_, 1000); // up to its bound before the spacer grows
    row->addStretch(1);

    body()->addWidget(eyebrow);
    body()->addWidget(questionLabel);
    if (!options.empty()) body()->addWidget(new OptionChips(options, false, std::move(answer)));
    body()->addLayout(row);
}
