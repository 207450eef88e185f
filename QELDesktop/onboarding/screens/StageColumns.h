#pragma once

#include <QWidget>

// The two-column stage of the onboarding beats: the main column 480 wide,
// a gap of 60 and the side column 280 wide (each times the text size) when
// `width` holds them all; otherwise the main column alone, at most 680
// wide. Centred in the room it is given. Takes both columns.
class StageColumns final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kLeft = 480, kGap = 60, kRight = 280, kSingle = 680;

    StageColumns(double width, double textScale, Qt::Alignment alignment, QWidget* left, QWidget* right, QWidget* parent = nullptr);

    bool twoColumns() const { return two_; }

private:
    bool two_;
};
