#pragma once

#include "drift/StuckFlow.h"
#include "today/SessionPlateLook.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class KitLabel;
class PillButton;
class QGridLayout;
class QPlainTextEdit;
class QVBoxLayout;

// The plate's card while the session is stuck: the reason chips, the note,
// the ask, the coach's move and the action. A view over the panel's one
// stuck flow: it is built once per stuck spell and follows the flow through
// `show`, keeping the note field (and its caret) across changes. Clicks go
// to the flow with the live session and the action table. Main thread.
class StuckCardView final : public QWidget {
    Q_OBJECT
public:
    StuckCardView(std::shared_ptr<StuckFlow> flow, const StuckMoves& moves, QWidget* parent = nullptr);

    // Draws the flow for this live session.
    void show(const SessionView::Active& active);
    const SessionPlateLook::StuckCard& shown() const { return shown_; }
    QPlainTextEdit* note() const { return note_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void fitNote();
    // As many chip columns of at least 128 points as the width holds.
    void placeChips(int width);

    std::shared_ptr<StuckFlow> flow_;
    const StuckMoves& moves_;
    SessionView::Active active_;
    SessionPlateLook::StuckCard shown_;
    bool drawn_ = false;
    std::vector<QWidget*> chips_;
    QGridLayout* grid_ = nullptr;
    int columns_ = 0;
    QPlainTextEdit* note_ = nullptr;
    PillButton* ask_ = nullptr;
    QWidget* coach_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    KitLabel* error_ = nullptr;
    PillButton* action_ = nullptr;
};
