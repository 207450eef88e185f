#pragma once

#include <QWidget>

// The program's lockup glyph, a notched ring, at a given height in the
// text colour of the current look.
class LockupGlyph final : public QWidget {
    Q_OBJECT
public:
    explicit LockupGlyph(int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
