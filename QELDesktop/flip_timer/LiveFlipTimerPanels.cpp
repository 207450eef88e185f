/*
 * Builds the clock's two Qt windows: a clock window that takes the pointer, whose only child
 * paints the shelf from the model, and a moment window that ignores input and paints a padded
 * card. Each LiveFlipPanel converts the screens' y-up frames to Qt's y-down pixels against the
 * primary screen. It moves frame and opacity with one cancellable animation and lets the pointer
 * in only over the faces. The clock content follows the model's change signal, keeps its own open
 * and hover transitions, and runs a frame ticker only while something moves. Without a compositor,
 * each window is masked to what it draws.
 */
#include "flip_timer/LiveFlipTimerPanels.h"

#include "flip_timer/FlipClockPainter.h"
#include "flip_timer/FlipShelfMetrics.h"
#include "flip_timer/FlipTimerModel.h"
#include "kit/TextScale.h"
#include "kit/UnmanagedWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

using namespace std::chrono_literals;

// About 60 frames a second while the shelf moves.
constexpr int kFlipFrameMs = 16;
constexpr double kOpenSeconds = 0.42;
constexpr double kCloseSeconds = 0.3;
// Content starts fading in this long after a grow begins, then takes 0.2 s.
constexpr double kPiecesDelay = 0.22;
constexpr double kHoverSeconds = 0.26;

// With no primary screen this is the empty rect, and the coordinate flips below work against it.
ScreenRect flipPrimaryRect()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {};
    const QRect g = primary->geometry();
    return {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
}

// From the screens' y-up frames to Qt's y-down pixels, and back.
QRect flipToQt(const ScreenRect& r)
{
    // Rounds each edge to whole pixels, so a frame at x 10.5 lands on pixel 11 (std::lround rounds
    // halves away from zero).
    const ScreenRect d = r.flipped(flipPrimaryRect());
    return QRect(int(std::lround(d.x)), int(std::lround(d.y)), int(std::lround(d.width)), int(std::lround(d.height)));
}

ScreenRect flipFromQt(const QRect& r)
{
    return ScreenRect{double(r.x()), double(r.y()), double(r.width()), double(r.height())}.flipped(flipPrimaryRect());
}

// Cubic ease-out on a clamped progress: t 0.5 gives 1 − 0.125 = 0.875, so most of the move happens
// early.
double flipEaseOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

// The clock's content: draws the shelf from the model and reports the
// pointer. It is the window's only child and fills it.
class FlipClockHost final : public QWidget {
public:
    FlipClockHost(FlipTimerModel& model, FlipTimerPanels::Host host, const Clock& clock, TextScale& scale, const FlipTextMeasure& measure,
        QWidget* parent)
        : QWidget(parent)
        , model_(model)
        , host_(std::move(host))
        , clock_(clock)
        , scale_(scale)
        , measure_(measure)
    {
        setObjectName(QStringLiteral("flipClock"));
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor); // the window takes the pointer only over the faces
        setAttribute(Qt::WA_TranslucentBackground);
        ticker_.setInterval(kFlipFrameMs);
        QObject::connect(&ticker_, &QTimer::timeout, this, [this] { frame(); });
        changed_ = model_.onChanged([this] { modelChanged(); });
        // Transitions start at rest at the model's current state, so the first change animates
        // from where the shelf already is, not from closed.
        grown_ = model_.grown();
        hovering_ = model_.hovering();
        openFrom_ = grown_ ? 1 : 0;
        hoverFrom_ = hovering_ ? 1 : 0;
    }

    std::string label;
    std::function<void()> click() const { return host_.onClick; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Clears to full transparency first, because SourceOver alone would leave the last frame's
        // pixels under the new one.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        FlipClockPainter::Shelf s = shelf();
        const QPainterPath outline = FlipClockPainter::paintShelf(painter, s, measure_);
        // Without a compositor, translucency is not available, so the window is cut to the painted
        // outline. The mask is set only when it differs, and an empty outline becomes a single
        // pixel because an empty region would lift the mask entirely.
        if (!UnmanagedWindow::compositorPresent()) {
            const QRegion cut(outline.toFillPolygon().toPolygon());
            if (cut != window()->mask()) window()->setMask(cut.isEmpty() ? QRegion(0, 0, 1, 1) : cut);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        down_ = true;
        if (host_.onPress) host_.onPress(true);
    }
    // A press on a face and a release anywhere make one click.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        // A click needs a press seen here first; the press state is still reported released even
        // without one.
        const bool wasDown = down_;
        down_ = false;
        if (wasDown && host_.onClick) host_.onClick();
        if (host_.onPress) host_.onPress(false);
    }
    void enterEvent(QEnterEvent*) override
    {
        if (host_.onHover) host_.onHover(true);
    }
    void leaveEvent(QEvent*) override
    {
        if (host_.onHover) host_.onHover(false);
    }

private:
    // Before any grow change the timer is invalid, and the huge value makes every transition count
    // as finished.
    double seconds() const { return since_.isValid() ? since_.elapsed() / 1000.0 : 1e9; }

    FlipClockPainter::Shelf shelf() const
    {
        FlipClockPainter::Shelf s;
        s.reading = model_.reading();
        const WallTime now = clock_.now();
        if (model_.flipStart()) {
            s.from = model_.previous();
            // Milliseconds since the flip began; the painter gets the earlier cards only while a
            // flip start is set.
            s.flipMs = std::chrono::duration<double, std::milli>(now - *model_.flipStart()).count();
        }
        s.reduceMotion = model_.reduceMotion();
        s.notchWidth = model_.notchWidth();
        s.band = model_.band();
        s.layout = model_.layout();
        s.pressed = model_.pressed();
        s.textFactor = scale_.factor();
        if (model_.shineStart()) {
            const double e = std::chrono::duration<double, std::milli>(now - *model_.shineStart()).count();
            // The shine begins 380 ms after its start and sweeps for 1300 ms: at 1030 ms, x is
            // 0.5. Outside that window no shine is passed.
            const double x = (e - 380) / 1300;
            if (x >= 0 && x <= 1) s.shine = x;
        }
        const double t = seconds();
        // Reduced motion skips every transition: the shelf is drawn fully open and only content
        // opacity and hover jump to their targets.
        if (s.reduceMotion) {
            s.open = 1;
            s.contentOpacity = grown_ ? 1 : 0;
            s.hover = hovering_ ? 1 : 0;
        } else {
            const double openTarget = grown_ ? 1 : 0;
            // Each direction has its own length: 0.42 s to open, 0.3 s to close.
            const double openT = flipEaseOut(t / (grown_ ? kOpenSeconds : kCloseSeconds));
            s.open = openFrom_ + (openTarget - openFrom_) * openT;
            // Growing, content fades in over 0.2 s after the 0.22 s delay, so t 0.32 gives 0.5.
            // Shrinking, it fades out within 0.1 s, scaled by where the shelf was: from half open
            // it starts at 0.5.
            s.contentOpacity = grown_ ? std::clamp((t - kPiecesDelay) / 0.2, 0.0, 1.0) : std::clamp(1 - t / 0.1, 0.0, 1.0) * openFrom_;
            const double hoverTarget = hovering_ ? 1 : 0;
            // Hover eases over 0.26 s from wherever it stood; before any hover change the progress
            // is taken as complete.
            s.hover = hoverFrom_ + (hoverTarget - hoverFrom_) * flipEaseOut(hoverSince_.isValid() ? hoverSince_.elapsed() / 1000.0 / kHoverSeconds : 1);
        }
        return s;
    }

    bool animating() const
    {
        const bool shine = model_.shineStart().has_value();
        // Moving covers 0.42 s after a grow change (the larger of open time and delay plus fade)
        // or 300 ms after a hover change.
        const bool moving = seconds() < std::max(kOpenSeconds, kPiecesDelay + 0.2) || (hoverSince_.isValid() && hoverSince_.elapsed() < 300);
        // A set flip or shine start keeps the ticker running however old it is, until the model
        // clears it.
        return model_.flipStart().has_value() || shine || moving;
    }

    void modelChanged()
    {
        // The interpolated values are read before the targets switch. A reversal mid-transition
        // then starts from the current position instead of jumping.
        const auto current = shelf();
        if (model_.grown() != grown_) {
            openFrom_ = current.open;
            grown_ = model_.grown();
            since_.start();
        }
        if (model_.hovering() != hovering_) {
            hoverFrom_ = current.hover;
            hovering_ = model_.hovering();
            hoverSince_.start();
        }
        frame();
    }

    // A frame ticker runs only while something moves.
    void frame()
    {
        // Repaints on every call, even when nothing animates, so plain model changes show at once.
        update();
        if (animating()) {
            if (!ticker_.isActive()) ticker_.start();
        } else {
            ticker_.stop();
        }
    }

    FlipTimerModel& model_;
    FlipTimerPanels::Host host_;
    const Clock& clock_;
    TextScale& scale_;
    const FlipTextMeasure& measure_;
    Subscription changed_;
    QTimer ticker_;
    QElapsedTimer since_;
    QElapsedTimer hoverSince_;
    bool grown_ = false;
    bool hovering_ = false;
    double openFrom_ = 0;
    double hoverFrom_ = 0;
    bool down_ = false;
};

// The clock as one button: named by what it shows; a press clicks it.
class FlipClockAccessible final : public QAccessibleWidget {
public:
    explicit FlipClockAccessible(FlipClockHost* host)
        : QAccessibleWidget(host, QAccessible::Button)
        , host_(host)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // The accessible name is the label the panel sets, so it reads what the clock shows.
        if (t == QAccessible::Name) return QString::fromStdString(host_->label);
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction()) return;
        // The press action runs the same click handler as the mouse.
        if (auto click = host_->click()) click();
    }

private:
    FlipClockHost* host_;
};

QAccessibleInterface* flipClockAccessibleFactory(const QString&, QObject* object)
{
    // Only the clock's content widget gets this interface; returning null lets Qt try its other
    // factories for every other object.
    if (object && object->isWidgetType() && object->objectName() == QLatin1String("flipClock")) {
        if (auto* host = dynamic_cast<FlipClockHost*>(object)) return new FlipClockAccessible(host);
    }
    return nullptr;
}

// The moment card, padded on every side by the window.
class FlipMomentContent final : public QWidget {
public:
    explicit FlipMomentContent(TextScale& scale, QWidget* parent)
        : QWidget(parent)
        , scale_(scale)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

    // Returns the window size: the card plus 24 on each side. A 200-wide card whose text measures
    // 37.2 high gives 248 by 86.
    FlipTimerPanel::Size show(FlipMoments::Moment moment, double width)
    {
        moment_ = moment;
        width_ = width;
        update();
        const double padding = 24;
        return {width + 2 * padding, std::ceil(FlipClockPainter::momentHeight(moment, width, scale_.factor())) + 2 * padding};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The card sits at the same 24-pixel inset that show adds around it.
        FlipClockPainter::paintMoment(painter, QPointF(24, 24), moment_, width_, scale_.factor());
        if (!UnmanagedWindow::compositorPresent()) {
            // Without a compositor, only the card's own rectangle stays visible, not the padding.
            const QRegion cut(QRect(24, 24, int(width_), height() - 48));
            if (cut != window()->mask()) window()->setMask(cut);
        }
    }

private:
    TextScale& scale_;
    FlipMoments::Moment moment_ = FlipMoments::Moment::fiveLeft;
    double width_ = 200;
};

class LiveFlipPanel final : public FlipTimerPanel {
public:
    LiveFlipPanel(const QString& name, bool takesPointer)
        : window_(new UnmanagedWindow(name, UnmanagedWindow::Focus::never, UnmanagedWindow::Ground::translucent))
    {
        // The moment window passes every pointer event through to what lies beneath.
        if (!takesPointer) window_->setWindowFlag(Qt::WindowTransparentForInput);
        // Gives the window a nonempty geometry before the first setFrame.
        window_->setGeometry(0, 0, 10, 10);
    }
    ~LiveFlipPanel() override
    {
        // The animation stops first so its handlers cannot touch the panel while it is torn down.
        // The window's deletion is deferred to the event loop, and the QPointer skips this if the
        // window is already gone.
        stopAnimation();
        if (window_) {
            window_->hide();
            window_->deleteLater();
        }
    }

    UnmanagedWindow* window() const { return window_; }
    void setContent(QWidget* content) { content_ = content; }
    std::function<FlipTimerPanel::Size(FlipMoments::Moment)> momentShower;

    ScreenRect frame() const override { return flipFromQt(window_->geometry()); }
    void setFrame(const ScreenRect& frame) override
    {
        const QRect r = flipToQt(frame);
        window_->setGeometry(r);
        if (content_) content_->setGeometry(0, 0, r.width(), r.height());
        applyFaces();
    }
    void setAlpha(double alpha) override { window_->setWindowOpacity(alpha); }
    void orderFront() override
    {
        window_->show();
        window_->raise();
        applyFaces();
    }
    void orderOut() override { window_->hide(); }
    bool isVisible() const override { return window_->isVisible(); }
    std::optional<ScreenRect> screenFrame() const override
    {
        QScreen* screen = window_->screen();
        if (!screen) return std::nullopt;
        return flipFromQt(screen->geometry());
    }
    void animate(const ScreenRect& frame, double alpha, Seconds duration, std::function<void()> done) override
    {
        stopAnimation();
        // Without a compositor, or with no duration, the move lands at once and done runs before
        // animate returns.
        if (!UnmanagedWindow::compositorPresent() || duration <= Seconds(0)) {
            setFrame(frame);
            setAlpha(alpha);
            if (done) done();
            return;
        }
        // The animation runs from the current frame and opacity. Both are interpolated linearly in
        // eased progress, and setFrame also resizes the content and reapplies the faces at each
        // step.
        const ScreenRect from = this->frame();
        const double fromAlpha = window_->windowOpacity();
        animation_ = new QVariantAnimation(window_);
        animation_->setDuration(int(std::lround(duration.count() * 1000)));
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        // The window is the connection context, so the handlers drop if the window is destroyed
        // first.
        QObject::connect(animation_, &QVariantAnimation::valueChanged, window_, [this, from, frame, fromAlpha, alpha](const QVariant& v) {
            const double t = v.toDouble();
            setFrame({from.x + (frame.x - from.x) * t, from.y + (frame.y - from.y) * t, from.width + (frame.width - from.width) * t,
                from.height + (frame.height - from.height) * t});
            setAlpha(fromAlpha + (alpha - fromAlpha) * t);
        });
        QObject::connect(animation_, &QVariantAnimation::finished, window_, [this, done = std::move(done)] {
            animation_->deleteLater();
            // The member is cleared before done runs, so done can start another animate without
            // this one being stopped.
            animation_ = nullptr;
            if (done) done();
        });
        animation_->start();
    }
    void stopAnimation() override
    {
        if (!animation_) return;
        QVariantAnimation* running = animation_;
        animation_ = nullptr;
        // Disconnecting first means neither handler runs again, so an interrupted move never calls
        // its done.
        running->disconnect();
        running->stop();
        running->deleteLater();
    }
    void setFaces(const std::vector<ScreenRect>& faces) override
    {
        faces_ = faces;
        applyFaces();
    }
    void setLabel(const std::string& label) override
    {
        // Only the clock's content is a FlipClockHost, so the moment window ignores labels. An
        // unchanged label raises no accessibility event.
        if (auto* host = dynamic_cast<FlipClockHost*>(content_.data())) {
            if (host->label == label) return;
            host->label = label;
            QAccessibleEvent event(host, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
    Size showMoment(FlipMoments::Moment moment) override { return momentShower ? momentShower(moment) : Size{}; }

private:
    // The faces in the window's own pixels; only the clock's window has any.
    void applyFaces()
    {
        // Runs only once the native window exists and only for a window that takes input.
        // orderFront and setFrame call it again so the faces follow later changes.
        if (!window_->testAttribute(Qt::WA_WState_Created) || window_->windowFlags().testFlag(Qt::WindowTransparentForInput)) return;
        const QRect at = window_->geometry();
        std::vector<QRect> local;
        for (const auto& face : faces_) {
            // Each face is turned into window-local pixels and clipped to the window. With the
            // window at Qt x 100, a face at x 120 of width 40 becomes x 20 of width 40; faces
            // wholly outside are dropped.
            const QRect r = flipToQt(face).translated(-at.topLeft()).intersected(QRect(QPoint(0, 0), at.size()));
            if (!r.isEmpty()) local.push_back(r);
        }
        window_->setInputRegion(local);
    }

    QPointer<UnmanagedWindow> window_;
    QPointer<QWidget> content_;
    QVariantAnimation* animation_ = nullptr;
    std::vector<ScreenRect> faces_;
};

} // namespace

LiveFlipTimerPanels::LiveFlipTimerPanels(const Clock& clock, TextScale& scale, const FlipTextMeasure& measure)
    : clock_(clock)
    , scale_(scale)
    , measure_(measure)
{
    // The function-local static installs the accessibility factory once per process, however many
    // panel factories are built.
    static const bool installed = [] {
        QAccessible::installFactory(flipClockAccessibleFactory);
        return true;
    }();
    (void)installed;
}

std::unique_ptr<FlipTimerPanel> LiveFlipTimerPanels::makeClock(FlipTimerModel& model, Host host)
{
    auto panel = std::make_unique<LiveFlipPanel>(QStringLiteral("flipTimer"), true);
    // The content is parented to the window, so Qt deletes it along with the window.
    auto* content = new FlipClockHost(model, std::move(host), clock_, scale_, measure_, panel->window());
    panel->setContent(content);
    return panel;
}

std::unique_ptr<FlipTimerPanel> LiveFlipTimerPanels::makeMoment()
{
    auto panel = std::make_unique<LiveFlipPanel>(QStringLiteral("flipMoment"), false);
    auto* content = new FlipMomentContent(scale_, panel->window());
    panel->setContent(content);
    TextScale& scale = scale_;
    const FlipTextMeasure& measure = measure_;
    // Each show measures the card width at the current text scale, and the content then derives
    // the height and the padded window size.
    panel->momentShower = [content, &scale, &measure](FlipMoments::Moment moment) {
        return content->show(moment, FlipShelfMetrics::momentWidth(moment, scale.factor(), measure));
    };
    return panel;
}
