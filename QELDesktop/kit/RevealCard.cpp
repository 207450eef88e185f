/*
 * Adds the eyebrow, then the sentence, then a 150-wide ghost "Got it" pill whose click runs the
 * caller's dismiss callback, so hiding the card is left to that callback.
 */
#include "kit/RevealCard.h"

#include "kit/PillButton.h"

namespace {
constexpr int kGotItWidth = 150;
} // namespace

RevealCard::RevealCard(const QString& eyebrow, Palette::Color eyebrowTint, const QString& line,
                       std::function<void()> dismiss, QWidget* parent)
    : OneShotCard(parent)
    , gotIt_(new PillButton(QStringLiteral("Got it"), PillButton::Style::ghost, std::move(dismiss)))
{
    addEyebrow(eyebrow, eyebrowTint);
    addSentence(line, QStringLiteral("line"));
    addPill(gotIt_, kGotItWidth);
}
