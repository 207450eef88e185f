#pragma once

#include "panel/HistoryPaneState.h"
#include "platform/Signal.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class CommitmentEditSheet;
class CommitmentSideColumn;
class LedgerSection;
class LocaleFormats;
class PanelModel;
class QVBoxLayout;

// The History section of the main window: the heading, the transient
// commitment notice, "STILL OPEN" with the open commitments under the
// window's search, and the record. A commitment opens in the inspector
// column at the trailing edge; editing one presents the edit sheet
// window-modal. It draws what `HistoryPaneState` holds and sends every
// action there. Showing it reloads the record, then the commitments, and
// takes up an edit request raised before it showed. Main thread.
class HistoryPane final : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        PanelModel& model;
        const LocaleFormats& locale;
        std::function<bool()> witnessOn = [] { return false; };
    };

    explicit HistoryPane(Deps deps, QWidget* parent = nullptr);
    ~HistoryPane() override;

    HistoryPaneState& state() { return *state_; }
    CommitmentSideColumn* inspector() const { return inspector_; }
    LedgerSection* ledger() const { return ledger_; }
    CommitmentEditSheet* sheet() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Seen {
        std::vector<SupabaseClient::CommitmentRow> open;
        std::optional<std::string> notice;
        bool witnessOn = false;
        bool operator==(const Seen&) const = default;
    };
    void render();
    void renderTop();
    void syncSheet();
    QWidget* openRow(const SupabaseClient::CommitmentRow& row, QWidget* parent);

    Deps deps_;
    std::unique_ptr<HistoryPaneState> state_;
    QVBoxLayout* topColumn_ = nullptr;
    QWidget* top_ = nullptr;
    LedgerSection* ledger_ = nullptr;
    CommitmentSideColumn* inspector_ = nullptr;
    QPointer<CommitmentEditSheet> sheet_;
    std::optional<Seen> shownTop_;
    Subscription modelChanged_;
    Subscription stateChanged_;
};
