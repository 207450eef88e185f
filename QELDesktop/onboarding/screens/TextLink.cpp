/*
 * Lays a prompt and a LinkButton side by side in a margin-free row, 4 apart. The prompt is a
 * 13-point regular footnote in the secondary text colour, and the widget holds its size hint both
 * ways.
 */
#include "onboarding/screens/TextLink.h"

#include "kit/KitLabel.h"
#include "onboarding/screens/LinkButton.h"

#include <QHBoxLayout>

TextLink::TextLink(const QString& prompt, const QString& link, std::function<void()> action, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* words = new KitLabel(prompt, Type::Role::footnote, Palette::Color::text2, this);
    words->setBaseSize(13, Type::Weight::regular);
    row->addWidget(words);
    link_ = new LinkButton(link, std::move(action), this);
    row->addWidget(link_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
