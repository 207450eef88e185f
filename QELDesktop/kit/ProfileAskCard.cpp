/*
 * Fills the one-shot frame top to bottom with the eyebrow, the question, the answer chips and the
 * Skip pill, appended in that order.
 */
#include "kit/ProfileAskCard.h"

#include "kit/OptionChips.h"
#include "kit/PillButton.h"

#include <QVBoxLayout>

namespace {
constexpr int kSkipWidth = 120;
} // namespace

ProfileAskCard::ProfileAskCard(const QString& question, const std::vector<std::string>& options,
                               std::function<void(const std::string&)> answer, std::function<void()> skip, QWidget* parent)
    : OneShotCard(parent)
    , skip_(new PillButton(QStringLiteral("Skip"), PillButton::Style::ghost, std::move(skip)))
{
    addEyebrow(QStringLiteral("So it asks better"), Palette::Color::text3);
    addSentence(question, QStringLiteral("question"));
    // The chips here are always enabled, and with no options the chip column is left out entirely.
    if (!options.empty()) body()->addWidget(new OptionChips(options, false, std::move(answer)));
    addPill(skip_, kSkipWidth);
}
