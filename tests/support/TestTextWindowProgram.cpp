// A Qt window of another process for the accessibility tests: a label, a
// line edit and a password line edit with known texts, published on the
// accessibility bus whether or not it is switched on. Prints its window id
// once shown, then follows commands on standard input ("focus plain",
// "focus password"), answering "ok" once the field has the focus.
//   zelkor-test-text-window TITLE
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (argc < 2) return 2;

    QWidget window;
    window.setWindowTitle(QString::fromUtf8(argv[1]));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Visible label text")));
    auto* plain = new QLineEdit(QStringLiteral("hello world"));
    plain->setObjectName(QStringLiteral("plain"));
    plain->setPlaceholderText(QStringLiteral("Subject"));
    auto* password = new QLineEdit(QStringLiteral("hunter2-secret"));
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(plain);
    layout->addWidget(password);
    window.resize(320, 160);
    window.show();
    window.activateWindow();
    std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, n);
        for (qsizetype nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n')) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            QLineEdit* field = line == "focus plain" ? plain : line == "focus password" ? password : nullptr;
            if (!field) continue;
            window.activateWindow();
            field->setFocus();
            // Answer once the focus has really moved.
            auto* poll = new QTimer(&window);
            QObject::connect(poll, &QTimer::timeout, [field, poll] {
                if (!field->hasFocus()) return;
                std::printf("ok\n");
                std::fflush(stdout);
                poll->deleteLater();
            });
            poll->start(10);
        }
    });
    return app.exec();
}
