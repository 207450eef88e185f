#pragma once

#include <QWidget>
#include <string>

// Marks a commitment whose witness mode is a contract: two people and the
// word WITNESSED in the witness colours. It exists only while the witness
// feature is switched on and the mode is exactly "contract"; otherwise it
// is hidden and takes no space.
class WitnessChip final : public QWidget {
    Q_OBJECT
public:
    WitnessChip(const std::string& mode, bool witnessFeatureOn, QWidget* parent = nullptr);

    bool shown() const { return shown_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool shown_;
};
