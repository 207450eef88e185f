#pragma once

#include <QWidget>

#include <functional>
#include <string>

class PermissionsModel;
class QVBoxLayout;

// The Permissions window's content, 400 points wide: the heading, the three
// permission rows, the footer ("All set" and "Done", else "Check again" and
// "Done") and the privacy paragraph. `rebuild` redraws the rows and the
// footer from the model. Main thread.
class PermissionsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 400;

    struct Actions {
        // Turns the apps permission on; none: the row offers no tap.
        std::function<void()> askAccessibility;
        // Opens the settings for an anchor, and whether anything would open.
        std::function<void(const std::string& anchor)> openSettings;
        std::function<bool(const std::string& anchor)> settingsOpens;
    };

    PermissionsView(PermissionsModel& model, const Actions& actions, QWidget* parent = nullptr);

    void rebuild();

protected:
    bool event(QEvent* event) override;

private:
    void fitWidth();

    PermissionsModel& model_;
    const Actions& actions_;
    QVBoxLayout* rows_ = nullptr;
    QVBoxLayout* footer_ = nullptr;
};
