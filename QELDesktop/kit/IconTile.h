#pragma once

#include "kit/Type.h"

#include <QWidget>
#include <string>

// A square tile holding one symbol, for the heads of onboarding cards:
// `side` points (times the text size) on each side, the symbol at the
// `glyph` step's size (times the text size), medium, in the accent colour
// on the soft accent, corners of 10. Decorative: hidden from assistive
// tools.
class IconTile final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 10;

    IconTile(std::string symbol, double side, Type::Step glyph, QWidget* parent = nullptr);

    // The tile's side and the symbol's size in points at a text-size factor.
    static int sideAt(double side, double factor) { return Type::scaled(side, factor); }
    static int glyphAt(Type::Step glyph, double factor) { return Type::scaled(Type::size(glyph), factor); }

    int glyphPoints() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void fitSide();

    std::string symbol_;
    double side_;
    Type::Step glyph_;
};
