/*
 * Shows the loop demo in a frameless window of its own, built on the first `show` and only raised
 * afterwards. `DemoWindow::show` reads the bare form, size and start delay once, builds a
 * `DemoWindowFrame` and centres it on the primary screen. The frame hosts a `TextSized` root,
 * which makes a new `DemoWindowDelayed` each time the text size changes. Every root shares the
 * frame's `live_` flag. The first root waits out the delay on a timer and then adds the
 * `LoopDemoView`. A root made after that shows the demo at once.
 */
#include "app/DemoWindow.h"

#include "demo/DemoLaunch.h"
#include "kit/DisplayOptions.h"
#include "kit/KitStyle.h"
#include "kit/TextSized.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The window's root: the background alone until the delay ends, then the
// demo over it. The waiting does not come back once the demo shows.
class DemoWindowDelayed final : public QWidget {
public:
    DemoWindowDelayed(LoopDemoView::Host host, double delay, bool bare, QSize size, bool* live)
        : host_(host), delay_(delay), bare_(bare), size_(size), live_(live)
    {
        setObjectName(QStringLiteral("demoWindowDelayed"));
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        // A root rebuilt after the demo went live, for instance by a text-size change, skips the
        // delay.
        if (*live_) goLive();
    }

    LoopDemoView* demo() const { return demo_; }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // `started_` starts the delay on the first show only; hiding and showing again does not
        // restart the timer.
        if (*live_ || started_) return;
        started_ = true;
        if (delay_ > 0) {
            // A member: it dies with this view, so it may capture `this`.
            wait_ = host_.queue.after(Seconds(delay_), [this] { goLive(); });
        } else {
            goLive();
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), KitStyle::color(Palette::Color::bg, this));
    }

private:
    void goLive()
    {
        *live_ = true;
        // Guards against adding a second demo view if this runs twice.
        if (demo_) return;
        LoopDemoView::Options options;
        options.reduceMotion = host_.display.reduceMotion();
        if (bare_) {
            options.framing = LoopDemo::Framing::bare;
            // In the bare form the demo fits the window's fixed size instead of drawing its
            // desktop framing.
            options.fit = QSizeF(size_);
        }
        demo_ = new LoopDemoView(host_, options, this);
        layout_->addWidget(demo_, 0, Qt::AlignCenter);
        demo_->show();
    }

    LoopDemoView::Host host_;
    double delay_;
    bool bare_;
    QSize size_;
    bool* live_;
    bool started_ = false;
    QVBoxLayout* layout_;
    LoopDemoView* demo_ = nullptr;
    TimerHandle wait_;
};

// Frameless, so it carries its own way to close: Escape or Ctrl+W hides it
// and the next `show` brings it back.
class DemoWindowFrame final : public QWidget {
public:
    DemoWindowFrame(LoopDemoView::Host host, double delay, bool bare, QSize size)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("demoWindow"));
        setWindowTitle(QStringLiteral("Zelkor loop"));
        setFixedSize(size);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The lambda copies its values so it can run again on later text-size changes; `&live_`
        // stays valid because the frame owns both the flag and the root.
        root_ = new TextSized(host.textScale, host.appearance,
            [this, host, delay, bare, size] { return new DemoWindowDelayed(host, delay, bare, size, &live_); }, this);
        layout->addWidget(root_);
        setFocusPolicy(Qt::StrongFocus);
    }

    LoopDemoView* demo() const
    {
        // Yields null when the root's content is not a `DemoWindowDelayed`.
        auto* delayed = dynamic_cast<DemoWindowDelayed*>(root_->content());
        return delayed ? delayed->demo() : nullptr;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The colour comes from the root's look, since the frame itself lies outside the
        // `TextSized` root.
        p.fillRect(rect(), KitStyle::color(Palette::Color::bg, KitStyle::look(root_)));
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool closeKey = event->key() == Qt::Key_Escape
            || (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier));
        if (!closeKey) return QWidget::keyPressEvent(event);
        // The window is hidden, not closed or deleted, so `window_` keeps it and the next `show`
        // raises the same window.
        hide();
    }

private:
    bool live_ = false;
    TextSized* root_;
};

} // namespace

DemoWindow::DemoWindow(LoopDemoView::Host host, std::vector<std::string> arguments, const UserDefaults& defaults)
    : host_(host), arguments_(std::move(arguments)), defaults_(defaults)
{
}

DemoWindow::~DemoWindow() = default;

LoopDemoView* DemoWindow::demo() const
{
    // Only `show` assigns `window_`, and it always assigns a `DemoWindowFrame`, so the static cast
    // holds.
    return window_ ? static_cast<DemoWindowFrame*>(window_.get())->demo() : nullptr;
}

QWidget* DemoWindow::show()
{
    if (!window_) {
        // These options are read only here, so later changes to the arguments or defaults never
        // reach a window already built.
        const bool bare = DemoLaunch::bareRequested(arguments_, defaults_);
        const auto size = DemoLaunch::contentSize(bare);
        const double delay = DemoLaunch::startDelay(arguments_, defaults_);
        window_ = std::make_unique<DemoWindowFrame>(host_, delay, bare, QSize(size.width, size.height));
        if (auto* screen = QGuiApplication::primaryScreen()) {
            const auto area = screen->availableGeometry();
            // Centres on the available area. A 1920 × 1080 area at the origin with 880 × 566
            // content gives (960 − 440, 540 − 283) = (520, 257). Without a primary screen the
            // position is left to the platform.
            window_->move(area.center() - QPoint(size.width / 2, size.height / 2));
        }
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    return window_.get();
}
