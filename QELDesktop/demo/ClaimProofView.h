#pragma once

#include "demo/ClaimProof.h"
#include "demo/LoopDemoView.h"

#include <QWidget>

class LoopBeatsView;

// The tour card of the claim step: the loop demo in close-up with its beat
// rail, beside it when the room allows two columns, else below it when
// there is height for it, else the demo alone. Demo and rail count from
// one epoch, set afresh each time the card comes on screen. Main thread.
class ClaimProofView final : public QWidget {
    Q_OBJECT
public:
    // `chrome`: the height the rest of the claim step takes from the room.
    ClaimProofView(LoopDemoView::Host host, double chrome, QWidget* parent = nullptr);

    // The room the claim step makes available; the card takes its width and
    // the height left, at least 120 points.
    void setRoom(QSizeF room);
    ClaimProof::Arrangement arrangement() const { return arrangement_; }
    LoopDemoView* demo() const { return demo_; }
    LoopBeatsView* rail() const { return rail_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void arrange();

    LoopDemoView::Host host_;
    double chrome_;
    QSizeF room_;
    MonoTime epoch_;
    ClaimProof::Arrangement arrangement_ = ClaimProof::Arrangement::demoAlone;
    LoopDemoView* demo_;
    LoopBeatsView* rail_;
};
