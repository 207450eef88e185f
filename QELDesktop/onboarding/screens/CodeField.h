#pragma once

#include <QLineEdit>

// The one-time code's field: eight digit boxes over one text field that
// keeps only digits, at most eight. Return submits (`returnPressed`); the
// eighth digit never does. It takes the focus when it appears. Main thread.
class CodeField final : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kDigits = 8;

    explicit CodeField(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
