#pragma once

#include <QWidget>
#include <memory>

class LiveMoviePlayer;
class LogoPlayer;
class MainQueue;

// The program's logo: the movie of the current colour scheme when its
// frames exist, framed 1.895954 × the wordmark height high and 1.689024 ×
// that wide; else the still wordmark at the wordmark height; else nothing.
// One accessible element named "Zelkor". Main thread.
class LogoMark final : public QWidget {
    Q_OBJECT
public:
    LogoMark(MainQueue& queue, double wordmarkHeight, double maxDuration, QWidget* parent = nullptr);
    ~LogoMark() override;

    bool playsMovie() const { return player_ != nullptr; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool dark() const;
    void follow();

    double wordmarkHeight_;
    std::unique_ptr<LiveMoviePlayer> movie_;
    std::unique_ptr<LogoPlayer> player_;
};
