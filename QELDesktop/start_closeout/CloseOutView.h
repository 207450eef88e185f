#pragma once

#include "platform/Clock.h"
#include "platform/Signal.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CloseOutModel;
class QScrollArea;
class QVBoxLayout;

// The close-out's one screen: a scrolling area over a bottom bar that never
// scrolls. In `pick` and `saving` it asks how the session went (the
// outcomes, the program's read, "Recording…"); in `recap` it shows what the
// session was, the allow offer, "What Zelkor saw" and the next one, and
// the bar holds "Close" or the next-one choices. Everything is drawn from
// the model afresh on each of its changes; the view keeps only whether
// the detail is open.
//
// Keys: Up, Down and Return choose and record in `pick`; Return presses
// Close in the recap. No Escape: leaving is the window's business.
// Main thread; the subscription ends with the view.
class CloseOutView final : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const std::string& cue)> playCue;
        // The main screen's visible height, none without a screen.
        std::function<std::optional<int>()> visibleHeight;
        std::function<WallTime()> now;
    };

    CloseOutView(std::shared_ptr<CloseOutModel> model, bool detailOpen, Hooks hooks, QWidget* parent = nullptr);

    bool detailOpen() const { return showRecapDetail_; }
    int scrollHeight() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void rebuildSoon();

    // Pick and saving.
    void addPicker(QVBoxLayout* column);
    void addReadBlock(QVBoxLayout* column);
    void addPickAnswer(QVBoxLayout* bar);
    // Recap.
    void addRecap(QVBoxLayout* column);
    void addRecapCard(QVBoxLayout* card);
    void addRecapHint(QVBoxLayout* column);
    void addAllowRow(QVBoxLayout* column);
    void addRecapDetail(QVBoxLayout* column);
    void addNextOneBlock(QVBoxLayout* column);
    void addRecapAnswer(QVBoxLayout* bar);
    WallTime now() const;
    void refreshPickState();

    std::shared_ptr<CloseOutModel> model_;
    Hooks hooks_;
    bool showRecapDetail_;
    std::int64_t presentation_;
    QScrollArea* scroll_;
    QWidget* bar_;
    QWidget* content_ = nullptr;
    QWidget* answer_ = nullptr;
    QPointer<QWidget> pickLater_;
    QPointer<QWidget> askButton_;
    double builtFactor_ = 0;
    bool rebuildQueued_ = false;
    Subscription modelChanged_;
};
