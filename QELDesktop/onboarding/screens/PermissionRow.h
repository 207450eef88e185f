#pragma once

#include "onboarding/screens/PermissionRows.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

// One permission as a card: its tile, title, explanation and state word.
// A click turns the permission on while the row is actionable; below the
// card an optional note, and while the permission is stuck the way to the
// settings (left out when `openSettings` is empty: nothing would open).
// Main thread.
class PermissionRow final : public QWidget {
    Q_OBJECT
public:
    PermissionRow(PermissionRowModel row, std::function<void()> tap, std::function<void()> openSettings, QWidget* parent = nullptr);

    const PermissionRowModel& row() const { return row_; }
    QAbstractButton* card() const { return card_; }
    // The stuck line's button; none when the line or the button is left out.
    QAbstractButton* settingsButton() const { return settings_; }

private:
    PermissionRowModel row_;
    QAbstractButton* card_ = nullptr;
    QAbstractButton* settings_ = nullptr;
};
