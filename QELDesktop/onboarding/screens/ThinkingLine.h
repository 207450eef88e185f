#pragma once

#include <QStringList>
#include <QWidget>

class KitLabel;
class QTimer;

// One waiting phrase at a time, 12 points in `Palette.text3`, moving to the
// next every `every` seconds and back to the first after the last, each
// turn a cross-fade of 0.32 s (none under reduce motion). Read out as one
// element, "Cutting it down…". Its one timer runs only while the line
// shows: started on show, stopped on hide, ended with the line.
class ThinkingLine final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 320;

    ThinkingLine(QStringList phrases, double every, QWidget* parent = nullptr);

    int index() const { return index_; }
    QString text() const;
    bool turning() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();

    QStringList phrases_;
    int index_ = 0;
    KitLabel* label_;
    QTimer* timer_;
};

// One line of the coach's visible reasoning, 12 points in `Palette.text3`:
// the sentence `tail` picks from the whole text.
namespace ReasoningLine {
KitLabel* make(const QString& text, QWidget* parent = nullptr);
}
