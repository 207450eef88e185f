/*
 * Lays out the claim card's close-up demo and beat rail from ClaimProof's decisions. Both
 * setRoom() and showEvent() run arrange(). arrange() fixes the card's size, gives the demo its
 * viewport and places or hides the rail for the chosen arrangement. Demo and rail share epoch_, so
 * both count time from the same moment.
 */
#include "demo/ClaimProofView.h"

#include "demo/LoopBeatsView.h"
#include "kit/DisplayOptions.h"
#include "kit/KitStyle.h"

#include <algorithm>
#include <cmath>

ClaimProofView::ClaimProofView(LoopDemoView::Host host, double chrome, QWidget* parent)
    : QWidget(parent), host_(host), chrome_(chrome), epoch_(host.clock.uptime())
{
    // The layout probe's tag for the first-run screens.
    setObjectName(QStringLiteral("firstrun.claim.proof"));
    // The card takes no mouse events; clicks go to whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    demo_ = new LoopDemoView(host_, {.framing = LoopDemo::Framing::closeUp, .epoch = epoch_}, this);
    rail_ = new LoopBeatsView(host_.queue, host_.clock, {.epoch = epoch_}, this);
    // The stage size plus chrome gives arrange() a room before any setRoom call; this first
    // arrange may also be what fixes the two-column threshold for the process.
    setRoom(QSizeF(LoopStage::kWidth, LoopStage::kHeight + chrome_));
}

void ClaimProofView::setRoom(QSizeF room)
{
    room_ = room;
    arrange();
}

void ClaimProofView::showEvent(QShowEvent* event)
{
    // A fresh epoch at each showing, passed to demo and rail by arrange(), restarts both together.
    epoch_ = host_.clock.uptime();
    arrange();
    QWidget::showEvent(event);
}

void ClaimProofView::arrange()
{
    using namespace ClaimProof;
    const bool reduce = host_.display.reduceMotion();
    const Size room{room_.width(), room_.height()};
    const double minWidth = twoColumnMinWidth(KitStyle::textFactor(this));
    arrangement_ = ClaimProof::arrangement(room, chrome_, minWidth);
    const auto v = viewport(room, chrome_, minWidth);
    const auto card = cardSize(room, chrome_);
    // The card's size is fixed first, because the placements below centre against width() and
    // height().
    setFixedSize(int(std::round(card.width)), int(std::round(card.height)));
    demo_->setOptions({.paused = false, .reduceMotion = reduce, .fit = QSizeF(v.width, v.height), .framing = LoopDemo::Framing::closeUp, .epoch = epoch_});
    const int vw = int(std::round(v.width)), vh = int(std::round(v.height));
    switch (arrangement_) {
    case Arrangement::twoColumns: {
        rail_->setOptions({LoopBeats::Axis::vertical, false, std::nullopt, reduce, epoch_, false});
        // The rail takes the height it needs at its fixed width and is centred vertically beside
        // the demo.
        const int railHeight = rail_->heightForWidth(int(kRailWidth));
        rail_->setGeometry(0, (height() - railHeight) / 2, int(kRailWidth), railHeight);
        rail_->show();
        demo_->setGeometry(int(kRailWidth + kColumnGap), (height() - vh) / 2, vw, vh);
        break;
    }
    case Arrangement::stackedWithRail: {
        rail_->setOptions({LoopBeats::Axis::horizontal, true, std::nullopt, reduce, epoch_, false});
        // The rail under the demo is at most 880 wide.
        const int railWidth = int(std::min(room.width, kRailMaxWidth));
        const int railHeight = rail_->heightForWidth(railWidth);
        const int total = vh + int(kStackGap) + railHeight;
        // Clamped to 0, so a stack taller than the card starts at its top rather than above it.
        const int top = std::max((height() - total) / 2, 0);
        demo_->setGeometry((width() - vw) / 2, top, vw, vh);
        rail_->setGeometry((width() - railWidth) / 2, top + vh + int(kStackGap), railWidth, railHeight);
        rail_->show();
        break;
    }
    case Arrangement::demoAlone:
        rail_->hide();
        demo_->setGeometry((width() - vw) / 2, (height() - vh) / 2, vw, vh);
        break;
    }
}
