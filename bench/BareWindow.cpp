#include <QApplication>
#include <QMainWindow>
#include <cstdio>

// A bare Qt main window: the yardstick the program's start-up time and idle
// memory are measured against.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("BareWindow");
    window.resize(960, 640);
    window.show();
    return app.exec();
}
