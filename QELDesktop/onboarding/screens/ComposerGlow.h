#pragma once

#include <QWidget>

// Draws attention to a text field: a ring around it while `on`, and one
// bright arc running once around each time it is switched on. It lays
// itself over the field's parent, takes no clicks and is hidden from
// assistive tools.
class ComposerGlow final : public QWidget {
    Q_OBJECT
public:
    explicit ComposerGlow(QWidget* field);

    void setOn(bool on);
    bool isOn() const { return on_; }

private:
    QWidget* field_;
    bool on_ = false;
};
