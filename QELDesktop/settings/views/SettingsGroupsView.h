#pragma once

#include "settings/views/SettingsLook.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

class QVBoxLayout;

// Draws a list of settings groups from their description, 16 apart, and
// sends each press, switch, choice and keystroke by the row's id. `render`
// with an equal description keeps what is drawn; a different one replaces
// it whole (the old widgets go once their events are done, so a switch may
// re-render the pane from inside its own click). Main thread.
class SettingsGroupsView final : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const std::string& rowId, const std::string& buttonId)> pressed;
        std::function<void(const std::string& rowId, bool on)> toggled;
        std::function<void(const std::string& rowId, int index)> picked;
        std::function<void(const std::string& rowId, const QString& text)> edited;
        std::function<void(const std::string& rowId)> submitted;
        // The field's text when a block row is drawn afresh.
        std::function<QString(const std::string& rowId)> fieldText;
    };

    explicit SettingsGroupsView(Handlers handlers, QWidget* parent = nullptr);

    void render(const SettingsLook::Groups& groups);
    const SettingsLook::Groups& shown() const { return shown_; }
    // A drawn button ("row/button"), switch ("row/toggle"), picker
    // ("row/picker"), segment ("row/choiceN") or field ("row/field"); null
    // when not drawn.
    QWidget* part(const std::string& key) const;
    // Enables or disables a drawn button without drawing afresh (45 %
    // opacity while disabled).
    void setButtonEnabled(const std::string& rowId, const std::string& buttonId, bool enabled);
    // How many QR codes were encoded: once per text, however often drawn.
    int qrEncodings() const { return qrEncodings_; }

private:
    QWidget* buildRow(const SettingsLook::Row& row, QWidget* parent);
    QWidget* buildSegments(const std::string& rowId, const SettingsLook::Picker& picker, QWidget* parent);
    QWidget* buildButton(const std::string& rowId, const SettingsLook::Button& button, QWidget* parent);

    Handlers handlers_;
    SettingsLook::Groups shown_;
    bool drawn_ = false;
    QVBoxLayout* column_;
    QPointer<QWidget> content_;
    std::map<std::string, QPointer<QWidget>> parts_;
    std::map<std::string, QImage> qrCodes_;
    int qrEncodings_ = 0;
};
