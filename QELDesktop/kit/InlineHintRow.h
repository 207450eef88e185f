#pragma once

#include <QWidget>
#include <functional>

class KitLabel;

// A one-line hint card shown inline in a column: the hint's sentence,
// wrapping as far as it needs, and a "Got it" chip that calls `gotIt`.
class InlineHintRow final : public QWidget {
    Q_OBJECT
public:
    InlineHintRow(const QString& text, std::function<void()> gotIt, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitLabel* text_;
};
