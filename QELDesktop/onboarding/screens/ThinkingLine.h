#pragma once

#include <QStringList>
#include <QWidget>

class KitLabel;
class QTimer;

// One waiting phrase at a time, 12 points in `Palette.text3`, moving to the
// next every `every` seconds and back to the first after the last. Its own
// timer only changes what is drawn; it ends with the line.
class ThinkingLine final : public QWidget {
    Q_OBJECT
public:
    ThinkingLine(QStringList phrases, double every, QWidget* parent = nullptr);

    int index() const { return index_; }
    QString text() const;

private:
    void advance();

    QStringList phrases_;
    int index_ = 0;
    KitLabel* label_;
    QTimer* timer_;
};

// One line of the coach's visible reasoning, 12 points in `Palette.text3`.
namespace ReasoningLine {
KitLabel* make(const QString& text, QWidget* parent = nullptr);
}
