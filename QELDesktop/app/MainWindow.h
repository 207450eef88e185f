#pragma once

#include <QMainWindow>

// The program's main window, titled "Zelkor". Closing it hides it; the
// program keeps running in the tray until it is told to quit.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

signals:
    // Emitted once, the first time the window is shown on screen.
    void firstShown();
    void quitRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shownOnce_ = false;
};
