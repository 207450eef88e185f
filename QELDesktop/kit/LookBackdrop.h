#pragma once

#include <QWidget>

// The plain backdrop of the main window's content: `Palette.bg` filling
// the space it is given.
class LookBackdrop final : public QWidget {
    Q_OBJECT
public:
    explicit LookBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
