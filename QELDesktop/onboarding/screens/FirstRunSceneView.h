#pragma once

#include "onboarding/screens/FirstRunArt.h"

#include <QWidget>

// One first-run illustration for the look it is drawn in, at most
// `maxWidth` points (times the text size) wide, its aspect kept;
// decorative. Without its picture it takes no room and draws nothing.
class FirstRunSceneView final : public QWidget {
    Q_OBJECT
public:
    FirstRunSceneView(FirstRunArt::Scene scene, FirstRunArt::Tone tone, double maxWidth, QWidget* parent = nullptr);

    bool hasPicture() const { return !picture().isNull(); }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture() const;

    FirstRunArt::Scene scene_;
    FirstRunArt::Tone tone_;
    double maxWidth_;
};
