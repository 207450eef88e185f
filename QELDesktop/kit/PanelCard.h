#pragma once

#include <QWidget>

class QVBoxLayout;

// The main window's card: content padded 14 points on every side on the
// standard card surface (radius 10), opaque or translucent. All interaction
// belongs to the content, added to `body()`.
class PanelCard : public QWidget {
    Q_OBJECT
public:
    explicit PanelCard(bool translucent = false, QWidget* parent = nullptr);

    QVBoxLayout* body() const { return body_; }
    bool translucent() const { return translucent_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool translucent_;
    QVBoxLayout* body_;
};
