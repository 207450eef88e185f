#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class KitLabel;

// What each field of a commitment means: one line per row, the label in a
// first column 88 points (times the text size) wide and the meaning
// wrapping beside it on the same first baseline, then the closing hint.
// Stateless. Main thread.
class FieldGlossary final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kLabelColumn = 88;

    struct Row {
        QString label;
        QString meaning;
        bool operator==(const Row&) const = default;
    };

    FieldGlossary(std::vector<Row> rows, const QString& hint, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }

protected:
    bool event(QEvent* event) override;

private:
    void fit();

    std::vector<std::pair<KitLabel*, KitLabel*>> lines_;
};
