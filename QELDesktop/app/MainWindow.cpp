/*
 * Sets up the main window with one menu holding Quit, wired to quitRequested, and a central column
 * holding only a "Today" heading. showEvent reports the first show once, through shownOnce_.
 */
#include "app/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("ZelkorMainWindow");
    setWindowTitle("Zelkor");
    resize(960, 640);

    auto* quit = new QAction(tr("Quit Zelkor"), this);
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &MainWindow::quitRequested);
    menuBar()->addMenu(tr("&Zelkor"))->addAction(quit);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(32, 32, 32, 32);
    auto* heading = new QLabel(tr("Today"), central);
    heading->setObjectName("heading");
    QFont font = heading->font();
    font.setPointSize(26);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    layout->addWidget(heading);
    layout->addStretch(1);
    setCentralWidget(central);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The base handler runs on every show; the flag makes later shows, such as one after a hide,
    // skip the signal.
    if (shownOnce_) return;
    shownOnce_ = true;
    emit firstShown();
}
