#pragma once

#include <QWidget>

// Initials in a filled accent circle of `size` points. The initials keep
// 11 points times the text size whatever the circle's size. Hidden from
// assistive technology.
class Monogram final : public QWidget {
    Q_OBJECT
public:
    Monogram(const QString& text, double size, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    double size_;
};
