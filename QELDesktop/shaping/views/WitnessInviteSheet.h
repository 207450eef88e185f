#pragma once

#include "platform/Signal.h"
#include "shaping/ComposerProposalsState.h"

#include <QWidget>
#include <functional>

class KitLabel;
class PillButton;
class QLabel;

// The invitation to a named witness, pending after an add: who is on it,
// how the invitation goes out, the last attempt's sentence, "Send the
// invite" and "Later", and the working line while the link is made. It
// follows the state it draws; the buttons call the owner. Main thread.
class WitnessInviteSheet final : public QWidget {
    Q_OBJECT
public:
    WitnessInviteSheet(ComposerProposalsState& state, std::function<void()> send, std::function<void()> later, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    ComposerProposalsState& state_;
    KitLabel* heading_ = nullptr;
    KitLabel* error_ = nullptr;
    PillButton* send_ = nullptr;
    PillButton* later_ = nullptr;
    QWidget* working_ = nullptr;
    Subscription changed_;
};
