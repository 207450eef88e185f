/*
 * Builds a foldable privacy footer: a disclosure row that toggles a hidden body holding the
 * summary text and a policy link. The row's tap, setOpen and the initial hide keep open_, the
 * row's state and the body's visibility in step.
 */
#include "onboarding/screens/PrivacyDisclosure.h"

#include "kit/KitStyle.h"
#include "kit/Copy.h"
#include "kit/DisclosureRow.h"
#include "kit/KitLabel.h"
#include "onboarding/screens/LinkButton.h"

#include <QVBoxLayout>

const char* PrivacyDisclosure::summary()
{
    return Copy::privacySummary.data();
}

PrivacyDisclosure::PrivacyDisclosure(std::function<void()> openPrivacy, QWidget* parent) : QWidget(parent)
{
    setObjectName("firstrun.privacy");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    row_ = new DisclosureRow(tr("Private by design"), std::nullopt, false, [this] { setOpen(!open_); }, this);
    // The tooltip offers the summary while the body is folded.
    row_->setToolTip(QString::fromUtf8(summary()));
    // One line at any text size: the row's own hint is only as wide as its
    // chevron, and the size is known only once the row is in its window.
    constexpr double kLargestText = 1.3;
    // The title's width in the headline font plus 48, scaled by the largest text factor; for
    // example, a 150 px title gives (150 + 48) × 1.3 = 257 px.
    row_->setMinimumWidth(static_cast<int>((QFontMetrics(KitStyle::font(Type::Role::headline, this)).horizontalAdvance(tr("Private by design")) + 48) * kLargestText));
    column->addWidget(row_, 0, Qt::AlignHCenter);
    body_ = new QWidget(this);
    auto* inner = new QVBoxLayout(body_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(6);
    auto* text = new KitLabel(QString::fromUtf8(summary()), Type::Role::footnote, Palette::Color::text2, body_);
    text->setBaseSize(13, Type::Weight::regular);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    text->setMaximumWidth(KitStyle::scaled(460, this));
    inner->addWidget(text, 0, Qt::AlignHCenter);
    inner->addWidget(new LinkButton(tr("Read the privacy policy"), std::move(openPrivacy), body_), 0, Qt::AlignHCenter);
    column->addWidget(body_, 0, Qt::AlignHCenter);
    // Starts folded, to match open_ being false.
    body_->hide();
}

void PrivacyDisclosure::setOpen(bool open)
{
    open_ = open;
    row_->setOpen(open);
    body_->setVisible(open);
}
