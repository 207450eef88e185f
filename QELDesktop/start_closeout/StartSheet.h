#pragma once

#include "kit/OnceHintState.h"
#include "panel/StartSheetHooks.h"
#include "start_closeout/StartSheetState.h"

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

class Clock;
class MainQueue;
class QLineEdit;
class QVBoxLayout;
class RowRemoveButton;
class WorkspaceIcons;

// The session start sheet: what a start will open, the session it starts,
// how the workspace is prepared, then Start or Cancel; or, while a setup is
// being edited, the workspace editor in its place. It draws its
// `StartSheetState` and sends every action there; what the state hands
// back (a start, a remembered destination, a setup to save or forget) goes
// to the hooks. It never closes itself: Start and Cancel reach the hooks,
// whose owner closes it. Return presses the primary button once; Escape
// cancels, except in the typed add field, which it closes.
//
// The state lives outside the widget, so a sheet made again (a new text
// size or look) keeps everything the user did. Main thread; the picker's
// late answer is dropped once the sheet is gone.
class StartSheet final : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        WorkspaceIcons& icons;
        const Clock& clock;
        MainQueue& queue;
        StartSheetState::IdMaker newId;
    };

    StartSheet(std::shared_ptr<StartSheetState> state, StartSheetHooks hooks, Deps deps, QWidget* parent = nullptr);

    StartSheetState& state() { return *state_; }
    const StartSheetState& state() const { return *state_; }

    // Draws the state again; safe from inside a control's own click.
    void render();
    // The primary button's action, and Return's.
    void press();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

public:
    // As tall as the content at its fixed width, not at its narrowest.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

private:
    QWidget* buildPrepare();
    QWidget* buildEditor();
    QWidget* buildHeader();
    QWidget* buildSession();
    QWidget* buildReceipt();
    QWidget* buildTip();
    QWidget* buildPrimary();
    QWidget* buildAlternatives();
    QWidget* buildAsIsLink();
    QWidget* buildPrivacy();
    QWidget* buildFooter();

    // The workspace section and its parts.
    QWidget* buildWorkspace();
    QWidget* buildSetupLine(bool alwaysLabel);
    QWidget* buildChooser();
    QWidget* buildLearnedNote();
    QWidget* buildRow(const WorkspaceResourceState& row);
    QWidget* buildRemedies(const WorkspaceResourceState& row);
    QWidget* buildCandidates(const WorkspaceResourceState& row);
    QWidget* buildDestinationField(const WorkspaceResourceState& row);
    QWidget* buildJustUsed();
    QWidget* buildAddArea();
    QWidget* buildTypedField();

    void loadPicker();
    void start(const StartSheetState::Start& call);
    void rememberDestination(const std::optional<StartSheetState::Remember>& call);
    void openEditor();
    void followHover();
    void syncTip();
    bool inFront() const;

    std::shared_ptr<StartSheetState> state_;
    StartSheetHooks hooks_;
    Deps deps_;
    QVBoxLayout* holder_;
    QWidget* content_ = nullptr;
    bool showingEditor_ = false;
    bool focusTypedField_ = false;
    bool rendering_ = false;
    bool answered_ = false; // Start or Cancel reached the hooks: the sheet asks nothing more
    std::map<std::string, QPointer<RowRemoveButton>> removeButtons_;
    QPointer<QLineEdit> typedField_;
    OnceHintState tip_; // the prepare tip, shown once
    bool tipDone_ = false; // put away with "Got it"
    double builtAt_ = 0;   // the text-size factor the content was built for
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
