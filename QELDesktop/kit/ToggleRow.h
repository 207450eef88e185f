#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class KitSwitch;

// A boxed settings row: an optional symbol tile, the title with an
// optional detail under it, and a switch at the trailing edge. The value
// belongs to the caller: flipping the switch reports the new value through
// `changed`; `setOn` shows a value without reporting it. Nothing but the
// switch is clickable.
class ToggleRow final : public QWidget {
    Q_OBJECT
public:
    ToggleRow(const QString& title, std::optional<QString> detail, std::optional<std::string> icon, bool isOn,
              std::function<void(bool)> changed, QWidget* parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    KitSwitch* toggle() const { return switch_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitSwitch* switch_;
};
