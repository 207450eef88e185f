#pragma once

#include <QImage>
#include <QWidget>
#include <string>

// A square QR code of a text on a small white card (the fixed white in
// every look, so a phone camera reads it in dark too), its modules drawn
// as unsmoothed squares. An empty text draws nothing, not even the card.
// The code is encoded when made, never per paint. Main thread.
class QRCodeView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardInset = 8;

    QRCodeView(const std::string& text, int side, QWidget* parent = nullptr);
    // With the code already encoded (see `encode`), for views drawn afresh
    // often.
    QRCodeView(QImage modules, int side, QWidget* parent = nullptr);
    // The code at one pixel per module (black on white); null for an empty
    // text or one that cannot be encoded.
    static QImage encode(const std::string& text);
    const QImage& modules() const { return modules_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage modules_;
    int side_ = 0;
};
