#pragma once

#include <QWidget>

class QBoxLayout;

// Its children side by side, centred and `rowSpacing` apart, when they fit
// the width it is given; else one under the other, centred, `stackSpacing`
// apart.
class FitRow final : public QWidget {
    Q_OBJECT
public:
    FitRow(int rowSpacing, int stackSpacing, QWidget* parent = nullptr);

    void addWidget(QWidget* child);
    bool stacked() const;

    QSize sizeHint() const override;
    // As narrow as its widest child: below its row width it stacks.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool fits(int width) const;
    void arrange(int width);

    int rowSpacing_;
    int stackSpacing_;
    QBoxLayout* box_;
};
