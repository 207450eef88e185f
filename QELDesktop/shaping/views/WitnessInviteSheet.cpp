/*
 * Builds the invite card once: heading, two fixed explanation lines, an error line, the two
 * buttons and a working row. render then refreshes only the heading, error, button states and
 * working row from ComposerProposalsState on each change. The send and later callbacks are moved
 * into the buttons, so the sheet only reads the state and never changes it. paintEvent draws the
 * sheet surface behind the children.
 */
#include "shaping/views/WitnessInviteSheet.h"

#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "shaping/views/ComposerProposalsLook.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

KitLabel* inviteLine(const std::string& text, double points, Type::Weight weight, Palette::Color ink, QWidget* parent)
{
    auto* label = new KitLabel(QString::fromStdString(text), Type::Role::callout, ink, parent);
    label->setBaseSize(points, weight);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

WitnessInviteSheet::WitnessInviteSheet(ComposerProposalsState& state, std::function<void()> send, std::function<void()> later, QWidget* parent)
    : QWidget(parent)
    , state_(state)
{
    setObjectName("inviteSheet");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    // The heading starts empty; render puts the pending witness's name in it.
    heading_ = inviteLine(std::string(), 15, Type::Weight::semibold, Palette::Color::text, this);
    heading_->setObjectName("inviteHeading");
    column->addWidget(heading_);
    column->addWidget(inviteLine(ComposerProposalsLook::kInviteYourself, 13, Type::Weight::regular, Palette::Color::text2, this));
    column->addWidget(inviteLine(std::string(Copy::witnessInviteHow), 12, Type::Weight::regular, Palette::Color::text3, this));
    // The error line starts empty and takes danger ink; render shows it only while the state holds
    // an error.
    error_ = inviteLine(std::string(), 11, Type::Weight::semibold, Palette::Color::dangerInk, this);
    error_->setObjectName("inviteError");
    column->addWidget(error_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    send_ = new PillButton(tr("Send the invite"), PillButton::Style::primary, std::move(send), this);
    send_->setObjectName("sendInvite");
    send_->setMaximumWidth(180);
    row->addWidget(send_);
    later_ = new PillButton(tr("Later"), PillButton::Style::ghost, std::move(later), this);
    later_->setObjectName("inviteLater");
    later_->setMaximumWidth(110);
    row->addWidget(later_);
    working_ = new QWidget(this);
    auto* working = new QHBoxLayout(working_);
    working->setContentsMargins(0, 0, 0, 0);
    working->setSpacing(8);
    auto* spinner = new QProgressBar(working_);
    // A 0 to 0 range makes QProgressBar show a busy indicator instead of a value. Here it serves
    // as a small spinner, 16 by 6 scaled.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(KitStyle::scaled(16, this), KitStyle::scaled(6, this));
    working->addWidget(spinner);
    working->addWidget(inviteLine(ComposerProposalsLook::kInviteWorking, 13, Type::Weight::regular, Palette::Color::text3, working_));
    row->addWidget(working_);
    row->addStretch(1);
    column->addLayout(row);
    // Subscribed before the first render, so state changes from then on redraw. The subscription
    // ends with the sheet.
    changed_ = state_.changed.subscribe([this] { render(); });
    render();
}

void WitnessInviteSheet::render()
{
    // Without a pending invite, render changes nothing and the widgets keep what they last showed.
    if (!state_.pendingInvite) return;
    // The heading is the witness's name followed by " is on this one".
    heading_->setText(QString::fromStdString(state_.pendingInvite->name + " is on this one"));
    error_->setVisible(state_.inviteError.has_value());
    // With no error the text is set to empty as well as hidden, so a later error never shows old
    // text.
    error_->setText(QString::fromStdString(state_.inviteError.value_or(std::string())));
    // While an attempt is working, both buttons are disabled and the working row shows.
    send_->setEnabled(!state_.inviteWorking);
    later_->setEnabled(!state_.inviteWorking);
    working_->setVisible(state_.inviteWorking);
}

void WitnessInviteSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Card-coloured surface with a line-coloured edge, corner radius 10.
    KitStyle::paintSheetSurface(painter, QRectF(rect()), 10, KitStyle::color(Palette::Color::card, this), KitStyle::color(Palette::Color::line, this));
}
