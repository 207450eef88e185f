#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

class Monogram;

// The user's picture in a circle of `size` points with a hairline edge, or,
// without one, the initials in a monogram circle of the same size. Hidden
// from assistive technology: the view around it names the person.
class Avatar final : public QWidget {
    Q_OBJECT
public:
    Avatar(std::optional<QImage> image, const QString& monogram, double size, QWidget* parent = nullptr);

    bool showsImage() const { return image_.has_value(); }
    void setImage(std::optional<QImage> image);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QImage> image_;
    double size_;
    Monogram* monogram_;
};
