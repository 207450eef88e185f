#pragma once

#include <QWidget>

// The user's own words carried along the questions: "What you said", then
// the line trimmed and in typographic quotes on one line, cut at its end
// when it does not fit, on a quiet strip at most 680 points wide. Read out
// as one element with the line as it was given. Outside text, shown plain.
// Main thread.
class CarryStrip final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kLead = "What you said";
    static constexpr double kMaxWidth = 680;

    explicit CarryStrip(const QString& line, QWidget* parent = nullptr);

    // The line as shown: trimmed of white space and newlines, in quotes.
    static QString quoted(const QString& line);
    // The quoted line as drawn at the current width.
    QString shownLine() const;
    int maxWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString line_;
};
