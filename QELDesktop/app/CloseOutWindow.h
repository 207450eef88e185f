#pragma once

#include "session/FinishPlace.h"
#include "start_closeout/CloseOutModel.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Appearance;
class QDialog;
class FloatingCardHost;
class QWidget;
class TextScale;

// Shows the close-out when a session is finished and says when it has
// gone. Made once by the delegate and kept for the process; it owns the one
// model every finish reuses. `present` shows it as a window-modal sheet on
// the main window when that is visible without a sheet of its own, else as
// a stand-alone window, centred and raised; or as the floating card at an
// anchor, through the delegate's one card host, which the put-back prompt
// that may follow takes over. Every way out runs the close steps once:
// the model's generation moves (late answers are dropped), then
// `onClosed` is taken and called.
//
// While an outcome is saving the close-out cannot be closed (window, card
// or Escape), so a failed save is never hidden. Main thread.
class CloseOutWindow : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Close Out";

    struct Hooks {
        std::function<QWidget*()> mainWindow; // none before it was made
        std::function<bool()> applicationActive;
        std::function<void(const std::string& cue)> playCue;
        std::function<std::optional<int>()> visibleHeight;
        std::function<WallTime()> now;
    };

    CloseOutWindow(std::shared_ptr<CloseOutModel> model, FloatingCardHost& floating, TextScale& scale, Appearance& appearance, Hooks hooks);
    ~CloseOutWindow() override;

    CloseOutModel& model() { return *model_; }
    const std::shared_ptr<CloseOutModel>& sharedModel() const { return model_; }

    // A close-out still showing is dismissed first, running its close steps.
    void present(const SessionView::Active& active, const std::string& series, const std::optional<std::string>& learnedLine,
        CloseOutModel::Complete complete, CloseOutModel::LoadRead loadRead, CloseOutModel::ReadAction sessionRead,
        std::function<void(const std::string&, const std::string&, bool)> answerAllow, std::optional<CloseOutModel::Guided> guided,
        const FinishPlace& place, std::function<void()> onClosed);

    bool isPresented() const;
    // Whether it shows as a sheet on the main window now.
    bool isSheet() const;
    QWidget* window() const;
    // What the model's `onDone` does.
    void dismiss();

private:
    void closeSteps();
    QWidget* buildView();

    std::shared_ptr<CloseOutModel> model_;
    FloatingCardHost& floating_;
    TextScale& scale_;
    Appearance& appearance_;
    Hooks hooks_;
    QPointer<QDialog> dialog_;
    QPointer<QWidget> parentOfSheet_;
    bool onCard_ = false;
    std::function<void()> onClosed_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
