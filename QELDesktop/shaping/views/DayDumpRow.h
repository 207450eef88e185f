#pragma once

#include "shaping/views/DayDumpLook.h"

#include <QAbstractButton>
#include <functional>

// One tickable line of the dump: the checkbox, the item's text and, while
// picked, why it was picked. The whole row is the button. Main thread.
class DayDumpRow final : public QAbstractButton {
    Q_OBJECT
public:
    DayDumpRow(const DayDumpLook::Row& row, std::function<void()> toggle, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DayDumpLook::Row row_;
    QWidget* body_;
};
