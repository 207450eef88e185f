#pragma once

#include "platform/Signal.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class OnboardingFlowModel;
class QLabel;
class QVBoxLayout;

// The first-run conversation on screen: the frame (progress, the sign-in
// link, the carried first line, the privacy footer) around the current
// beat, drawn from its model and calling the model's operations. Each beat
// is built afresh when the beat or its step changes; within a step only
// what the state changes (texts, busy, the message) is brought up to date,
// so typing keeps its field. Outside text is shown plain. Main thread.
class OnboardingFlow final : public QWidget {
    Q_OBJECT
public:
    struct Links {
        // The named sound cues ("press").
        std::function<void(const std::string& cue)> cue;
        // Opens an https address in the default browser.
        std::function<void(const std::string& url)> openURL;
        std::string termsURL;
        std::string privacyURL;
    };

    OnboardingFlow(std::shared_ptr<OnboardingFlowModel> model, Links links, QWidget* parent = nullptr);
    ~OnboardingFlow() override;

    OnboardingFlowModel& model() { return *model_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Key;
    Key keyNow() const;
    void render();
    void rebuild();
    void refreshState();
    void focusFirstField();
    void restyleFields();
    void press() const;

    QWidget* buildTopRow(QWidget* parent);
    QWidget* buildBeat(QWidget* parent);
    QWidget* claimBeat(QWidget* parent);
    QWidget* signupBeat(QWidget* parent);
    QWidget* returningBeat(QWidget* parent);
    QWidget* freshAccountBeat(QWidget* parent);
    QWidget* standInBeat(QWidget* parent);
    QWidget* artColumn(QWidget* parent, bool hello, bool withRail, bool signup);
    QWidget* onboardField(QWidget* parent, const QString& prompt, std::function<std::string()> text, std::function<void(std::string)> edit,
                          const QString& placeholder, std::function<bool(const std::string&)> ready, std::function<void()> submit);
    QWidget* codeStep(QWidget* parent, std::function<void()> submit);
    QWidget* progressLine(QWidget* parent, const QString& line);
    QWidget* resendRow(QWidget* parent, std::function<void()> resend);
    QWidget* footerLinks(QWidget* parent);
    QWidget* errorLine(QWidget* parent);
    QLabel* ageLine(QWidget* parent);
    // Shown and enabled only once `revealed` says so.
    void revealWith(QWidget* content, std::function<bool()> revealed);

    std::shared_ptr<OnboardingFlowModel> model_;
    Links links_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* page_ = nullptr;
    std::unique_ptr<Key> built_;
    // Bring the current page's widgets up to the model's state.
    std::vector<std::function<void()>> updaters_;
    bool appeared_ = false;
    Subscription changed_;
};
