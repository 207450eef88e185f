#pragma once

#include "platform/Clock.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"
#include "platform/WeakGuard.h"
#include "settings/views/SettingsPaneHooks.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class AvatarPicker;
class Avatar;
class KitLabel;
class PaneField;
class PanelModel;
class PillButton;
class QAbstractButton;

// The profile sheet: the photo (picked through the desktop's file dialog
// and uploaded through the model), the display name, the one sentence on
// the user's work, and signing this computer out after a confirmation.
// The account is read once per showing and an answer fills a field only
// while it is empty, so typed text wins. "Saved" reads for 1.6 s after a
// save; the resets are timers the card owns and die with it. Late answers
// touch no closed card; the model still takes the name and the photo.
// Escape and "Done" close it; Return in a field saves that field. Main
// thread.
class ProfileCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr Seconds kSavedFor{1.6};

    ProfileCard(PanelModel& model, SettingsPaneHooks hooks, AvatarPicker& picker, std::function<void()> dismiss, QWidget* parent = nullptr);
    ~ProfileCard() override;

    void load();
    void save();
    void saveAbout();
    void pickPhoto();
    void signOut();

    PaneField* nameField() const { return nameField_; }
    PaneField* aboutField() const { return aboutField_; }
    PillButton* saveButton() const { return saveButton_; }
    PillButton* saveAboutButton() const { return saveAboutButton_; }
    QAbstractButton* photoButton() const { return photoButton_; }
    const std::optional<std::string>& error() const { return error_; }
    bool uploading() const { return uploading_; }
    const std::optional<std::string>& about() const { return about_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();

    PanelModel& model_;
    SettingsPaneHooks hooks_;
    AvatarPicker& picker_;
    std::function<void()> dismiss_;
    std::optional<std::string> about_;
    std::optional<std::string> derived_;
    bool aboutSaved_ = false;
    bool loaded_ = false;
    bool saved_ = false;
    bool uploading_ = false;
    std::optional<std::string> error_;
    std::vector<TimerHandle> resets_;

    Avatar* avatar_;
    QAbstractButton* photoButton_;
    KitLabel* photoTitle_;
    QWidget* savingRow_;
    PaneField* nameField_;
    PillButton* saveButton_;
    QWidget* emailRow_;
    KitLabel* email_;
    PaneField* aboutField_;
    PillButton* saveAboutButton_;
    KitLabel* errorLine_;
    Subscription changed_;
    LifetimeToken lifetime_; // last
};
