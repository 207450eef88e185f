#pragma once

#include <QWidget>

// The user's own words carried along the questions: "What you said" over
// the line, on a quiet card. Outside text, shown plain. Main thread.
class CarryStrip final : public QWidget {
    Q_OBJECT
public:
    explicit CarryStrip(const QString& line, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
