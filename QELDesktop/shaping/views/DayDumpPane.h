#pragma once

#include "platform/Clock.h"
#include "platform/Signal.h"
#include "records/CatalogApp.h"
#include "shaping/DayDumpModel.h"
#include "shaping/views/DayDumpFeed.h"
#include "shaping/views/DayDumpLook.h"
#include "shaping/views/WorkspacePickerFetch.h"
#include "workspace/launch/WorkspaceTabRef.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class EmptyPaneScene;
class KitLabel;
class PanelCard;
class PanelModel;
class PillButton;
class ProposalCard;
class QPlainTextEdit;
class QVBoxLayout;

// The brain-dump section: the header over the dump's current stage
// (writing, picking, proposing) and its error. It draws `DayDumpLook` and
// calls the day dump model; `DayDumpFeed` decides when a dump from
// elsewhere is taken in. The text editor and the proposal cards stay
// across redraws of their stage. The installed apps and the browser tab
// are fetched for each draft id; a late answer for an older id is dropped.
// At most 720 wide. Main thread.
class DayDumpPane final : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        PanelModel& model;
        DayDumpModel& dump;
        const Clock& clock;
        std::function<bool()> dayDumpOn;
        std::function<void()> onCommitted;
        double width = DayDumpLook::kMaxWidth;
    };

    explicit DayDumpPane(Deps deps, QWidget* parent = nullptr);
    ~DayDumpPane() override;

    const DayDumpLook& shown() const { return shown_; }
    QPlainTextEdit* editor() const { return editor_; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderWriting();
    QWidget* buildPicking();
    QWidget* buildProposing();
    void renderProposing();
    void fetchPicker();

    Deps deps_;
    DayDumpFeed feed_;
    DayDumpLook shown_;
    bool drawn_ = false;
    bool appeared_ = false;
    WorkspacePickerFetch picker_;

    QVBoxLayout* column_ = nullptr;
    QWidget* writing_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QWidget* writingCommitted_ = nullptr;
    QWidget* writingBusy_ = nullptr;
    QWidget* writingButtons_ = nullptr;
    PillButton* narrow_ = nullptr;
    PillButton* backToList_ = nullptr;
    EmptyPaneScene* illustration_ = nullptr;
    QPointer<QWidget> picking_;
    QPointer<QWidget> proposing_;
    std::vector<std::string> proposalIds_;
    std::vector<ProposalCard*> cards_;
    KitLabel* error_ = nullptr;
    Subscription changed_;
    LifetimeToken lifetime_;
};
