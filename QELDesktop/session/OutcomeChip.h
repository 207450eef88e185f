#pragma once

#include <QWidget>
#include <string>

// The words and colour of a session outcome code ("completed",
// "blocked", ...) on a soft tinted plate. Display only.
class OutcomeChip final : public QWidget {
    Q_OBJECT
public:
    explicit OutcomeChip(const std::string& outcome, QWidget* parent = nullptr);

    QString label() const;
    QColor ink() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string outcome_;
};
