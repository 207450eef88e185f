#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Signal.h"
#include "records/CatalogApp.h"
#include "shaping/ComposerProposalsState.h"
#include "shaping/ShapeConversationModel.h"
#include "shaping/views/ComposerDecisions.h"
#include "shaping/views/ComposerProposalsLook.h"
#include "shaping/views/WorkspacePickerFetch.h"
#include "workspace/launch/WorkspaceTabRef.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class FixedDigitsLine;
class KitLabel;
class MicButton;
class PanelModel;
class PillButton;
class ProposalCard;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

// The composer's review of the shaping model's proposals: the invitation
// sheet while one is pending, the editable cards, the split offer, the
// learned line, the witness and waiting rows, the hints, and the decision
// bar pinned under the scrolling list (guard, capacity, change row, the
// work in flight, the buttons). It draws `ComposerProposalsLook`; every
// decision goes through `ComposerDecisions`. Its view state lives in the
// `ComposerProposalsState` the owner holds, so it survives the panel. The
// installed apps and the browser tab are fetched for each draft id; a late
// answer for an older id is dropped. Main thread.
class ComposerProposals final : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        PanelModel& model;
        ShapeConversationModel& shape;
        ComposerProposalsState& state;
        MainQueue& queue;
        const Clock& clock;
        std::function<bool()> witnessOn;
    };

    explicit ComposerProposals(Deps deps, QWidget* parent = nullptr);
    ~ComposerProposals() override;

    const ComposerProposalsLook& shown() const { return shown_; }
    ComposerDecisions& decisions() { return decisions_; }
    const std::vector<CatalogApp>& catalog() const { return picker_.catalog(); }
    const std::optional<WorkspaceTabRef>& currentTab() const { return picker_.tab(); }

    // The invitation sheet alone, for an owner that keeps it on screen after
    // the proposals are gone. It follows the state until destroyed.
    static QWidget* inviteSheet(ComposerProposalsState& state, ComposerDecisions& decisions, QWidget* parent = nullptr);

private:
    void render();
    void renderCards();
    void renderButtons();
    void fetchPicker();
    bool sessionLive() const;

    Deps deps_;
    ComposerDecisions decisions_;
    ComposerProposalsLook shown_;
    bool drawn_ = false;
    std::vector<std::string> cardIds_;
    std::vector<ProposalCard*> cards_;
    WorkspacePickerFetch picker_;

    QVBoxLayout* content_ = nullptr;
    QPointer<QWidget> invite_;
    QVBoxLayout* cardColumn_ = nullptr;
    QWidget* split_ = nullptr;
    KitLabel* learned_ = nullptr;
    QWidget* witness_ = nullptr;
    QLineEdit* witnessField_ = nullptr;
    KitLabel* stake_ = nullptr;
    KitLabel* notInvited_ = nullptr;
    QWidget* awaited_ = nullptr;
    PillButton* someone_ = nullptr;
    PillButton* justMe_ = nullptr;
    KitLabel* marked_ = nullptr;
    KitLabel* clickAny_ = nullptr;
    KitLabel* watched_ = nullptr;
    KitLabel* guard_ = nullptr;
    KitLabel* capacity_ = nullptr;
    QWidget* change_ = nullptr;
    QLineEdit* changeField_ = nullptr;
    MicButton* mic_ = nullptr;
    PillButton* changeIt_ = nullptr;
    KitLabel* spent_ = nullptr;
    QWidget* working_ = nullptr;
    FixedDigitsLine* seconds_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    QWidget* buttons_ = nullptr;
    Subscription shapeChanged_;
    Subscription stateChanged_;
    Subscription modelChanged_;
    LifetimeToken lifetime_;
};
