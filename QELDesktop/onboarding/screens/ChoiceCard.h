#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>

#include <functional>
#include <string>

// One option of a multiple-choice question: a tile with its symbol (a
// check mark once chosen), a title that wraps and a detail of at most two
// lines, on a card exactly 96 points tall at every text size. A shadow
// shows while the pointer is over it. Read out as "title, detail", with the
// selected state. The caller keeps the selection. Main thread.
class ChoiceCard final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    struct Choice {
        std::string title;
        std::string detail;
        std::string icon; // a symbol name
        bool operator==(const Choice&) const = default;
    };

    static constexpr int kHeight = 96;
    static constexpr double kPadding = 14;

    ChoiceCard(Choice choice, bool selected, std::function<void()> action, QWidget* parent = nullptr);

    const Choice& choice() const { return choice_; }
    bool selected() const { return isChecked(); }
    void setSelected(bool selected);
    // The shadow is on: the pointer is over the card.
    bool raised() const;
    // How many lines the title and the detail take at the current width.
    int titleLines() const;
    int detailLines() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QStringList titleText() const;
    QStringList detailText() const;
    double textWidth() const;

    Choice choice_;
};
