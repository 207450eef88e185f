/*
 * Builds the one-shot card column on a translucent PanelCard. Each add call appends to `body()` in
 * call order, so a subclass calls them top to bottom, and each add call either returns or takes
 * the widget it adds.
 */
#include "kit/OneShotCard.h"

#include "kit/KitLabel.h"
#include "kit/PillButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

OneShotCard::OneShotCard(QWidget* parent)
    : PanelCard(true, parent)
{
}

KitLabel* OneShotCard::addEyebrow(const QString& text, Palette::Color ink)
{
    auto* eyebrow = new KitLabel(text, Type::Role::body, ink);
    eyebrow->setBaseSize(Type::size(Type::Step::body), Type::Weight::semibold);
    eyebrow->setWordWrap(true);
    eyebrow->setObjectName(QStringLiteral("eyebrow"));
    body()->addWidget(eyebrow);
    return eyebrow;
}

KitLabel* OneShotCard::addSentence(const QString& text, const QString& name)
{
    auto* sentence = new KitLabel(text, Type::Role::headline, Palette::Color::text);
    sentence->setWordWrap(true);
    sentence->setObjectName(name);
    body()->addWidget(sentence);
    return sentence;
}

void OneShotCard::addPill(PillButton* pill, int maxWidth)
{
    pill->setMaximumWidth(maxWidth);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // The stretch factors 1000 against 1 give nearly all spare width to the pill until it reaches
    // `maxWidth`; after that the spacer takes the rest.
    row->addWidget(pill, 1000); // up to its bound before the spacer grows
    row->addStretch(1);
    body()->addLayout(row);
}
