/*
 * Builds the demo widget. The stage view, wrapped in TextSized, goes into a graphics scene through
 * a proxy, so it can be scaled and moved; a beat rail or a rounded outline is added depending on
 * the framing. tick turns the current moment into a LoopStageView::Frame through LoopSchedule and
 * hands it to the stage. In the close-up it also steps a camera spring that sets the proxy's scale
 * and position. arm repeats tick on the main queue only while shown and the options let the clock
 * run; layoutFraming places the graphics view and reruns on resize and option changes.
 */
#include "demo/LoopDemoView.h"

#include "demo/LoopBeatsView.h"
#include "demo/LoopDriver.h"
#include "demo/LoopSchedule.h"
#include "kit/Copy.h"
#include "kit/KitStyle.h"
#include "kit/TextSized.h"
#include "platform/MainQueue.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <cmath>

namespace {

// Corner radius of the close-up's clip and outline, and the gap between stage and rail in the
// desktop framing.
constexpr double kDemoRadius = 16;
constexpr double kDemoRailGap = 16;

// One element for assistive technology: the scene's widgets are drawings
// of the program, not controls, so none of them is offered.
class LoopDemoAccessible final : public QAccessibleWidget {
public:
    // With no children reported, the proxied stage widgets never appear to assistive technology;
    // only this one animation element does.
    explicit LoopDemoAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Animation) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // Only the name is replaced by the demo's label; every other text comes from the base class.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const auto label = Copy::loopDemoAccessibility;
            return QString::fromUtf8(label.data(), qsizetype(label.size()));
        }
        return QAccessibleWidget::text(t);
    }
};

// Answers only for widgets whose class name is LoopDemoView; returning null lets Qt fall back to
// its other factories for everything else.
QAccessibleInterface* loopDemoAccessibleFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("LoopDemoView") || !object || !object->isWidgetType()) return nullptr;
    return new LoopDemoAccessible(static_cast<QWidget*>(object));
}

// The close-up's rounded outline, over the scene.
class LoopDemoOutline final : public QWidget {
public:
    explicit LoopDemoOutline(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(KitStyle::color(Palette::Color::line, this), 1));
        // Inset by half a point so the 1-point line falls on pixel centres and is not clipped at
        // the widget's edges.
        p.drawPath(KitStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kDemoRadius));
    }
};

} // namespace

// driver_ is made in the initializer list before the body, because the stage factory below
// dereferences it. ownEpoch_ starts at construction; showEvent resets it.
LoopDemoView::LoopDemoView(Host host, Options options, QWidget* parent)
    : QWidget(parent)
    , host_(host)
    , options_(std::move(options))
    , driver_(std::make_unique<LoopDriver>(host.queue, host.clock, host.display))
    , ownEpoch_(host.clock.uptime())
{
    // A function-local static runs the install once per process, however many views are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(loopDemoAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(QStringLiteral("loopDemo"));
    const auto label = Copy::loopDemoAccessibility;
    setAccessibleName(QString::fromUtf8(label.data(), qsizetype(label.size())));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);

    // Both have this widget as parent. The scene is still deleted by hand in the destructor, so it
    // goes before the driver.
    scene_ = new QGraphicsScene(this);
    view_ = new QGraphicsView(scene_, this);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The graphics view takes no input, focus or pointer events; the stage is only drawn.
    view_->setInteractive(false);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    view_->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    view_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);

    // The factory captures `this` and reads *driver_, so the stage sees the demo's own model and
    // presence records.
    root_ = new TextSized(host_.textScale, host_.appearance, [this] { return new LoopStageView(*driver_); });
    root_->setAttribute(Qt::WA_TranslucentBackground);
    // The proxy is disabled and accepts no buttons or hover, so the stage never reacts to the
    // pointer.
    proxy_ = scene_->addWidget(root_);
    proxy_->setAcceptedMouseButtons(Qt::NoButton);
    proxy_->setAcceptHoverEvents(false);
    proxy_->setEnabled(false);

    // Only the desktop framing has a rail. It gets the same moment options and epoch, so its lit
    // beat matches the stage.
    if (options_.framing == LoopDemo::Framing::desktop) {
        beats_ = new LoopBeatsView(host_.queue, host_.clock,
            {LoopBeats::Axis::horizontal, true, options_.at, options_.reduceMotion, epoch(), options_.paused}, this);
    }
    if (options_.framing == LoopDemo::Framing::closeUp) outline_ = new LoopDemoOutline(this);
    // The first frame is drawn at once; the repeating timer starts only from showEvent or
    // setOptions through arm.
    layoutFraming();
    tick();
}

LoopDemoView::~LoopDemoView()
{
    // Cancelling first keeps any tick from running during teardown.
    timer_.cancel();
    // The scene's widgets read the driver: they go first.
    delete scene_;
    scene_ = nullptr;
}

// Null until TextSized holds a LoopStageView; tick does nothing then.
LoopStageView* LoopDemoView::stage() const { return root_ ? qobject_cast<LoopStageView*>(root_->content()) : nullptr; }

void LoopDemoView::setOptions(Options options)
{
    const bool framingChanged = options.framing != options_.framing;
    options_ = std::move(options);
    (void)framingChanged; // the framing is fixed at creation
    // The rail follows the same pause, moment, motion and epoch settings.
    if (beats_) beats_->setOptions({LoopBeats::Axis::horizontal, true, options_.at, options_.reduceMotion, epoch(), options_.paused});
    // Without a previous tick, the next tick settles the camera on its target instead of springing
    // across a stale interval.
    lastTick_.reset();
    layoutFraming();
    tick();
    // arm runs after tick, so the new options are drawn even when the clock stays stopped.
    arm();
}

double LoopDemoView::moment() const
{
    const double since = std::chrono::duration<double>(host_.clock.uptime() - epoch()).count();
    return LoopDemo::moment(options_.at, options_.reduceMotion, since);
}

QSizeF LoopDemoView::viewport() const
{
    // Without `fit`, the viewport is the stage's own size.
    if (options_.fit) return *options_.fit;
    return {LoopStage::kWidth, LoopStage::kHeight};
}

QSize LoopDemoView::sizeHint() const
{
    switch (options_.framing) {
    case LoopDemo::Framing::desktop: {
        // Desktop height is the scaled stage, the rail gap, then the rail's height at the stage's
        // full width.
        const double s = options_.fit ? LoopDemo::desktopScale(options_.fit->width(), options_.fit->height()) : 1.0;
        const int w = int(LoopStage::kWidth);
        return {w, int(std::ceil(LoopStage::kHeight * s + kDemoRailGap)) + (beats_ ? beats_->heightForWidth(w) : 0)};
    }
    case LoopDemo::Framing::closeUp:
    case LoopDemo::Framing::bare:
        break;
    }
    // Close-up and bare framings ask for exactly the viewport size.
    return viewport().toSize();
}

void LoopDemoView::layoutFraming()
{
    const QColor bg = KitStyle::color(Palette::Color::bg, this);
    view_->setBackgroundBrush(bg);
    switch (options_.framing) {
    case LoopDemo::Framing::desktop: {
        // Desktop: the graphics view is centred horizontally at the top and sized to the scaled
        // stage. The proxy is scaled from the scene's origin.
        const double s = options_.fit ? LoopDemo::desktopScale(options_.fit->width(), options_.fit->height()) : 1.0;
        const QSizeF box(LoopStage::kWidth * s, LoopStage::kHeight * s);
        const double left = (width() - box.width()) / 2;
        view_->setGeometry(int(std::round(left)), 0, int(std::ceil(box.width())), int(std::ceil(box.height())));
        scene_->setSceneRect(0, 0, box.width(), box.height());
        proxy_->setScale(s);
        proxy_->setPos(0, 0);
        if (beats_) {
            // The rail is no wider than the stage, centred, and placed below the scaled stage plus
            // the gap.
            const int w = std::min(width(), int(LoopStage::kWidth));
            beats_->setGeometry((width() - w) / 2, int(std::ceil(box.height() + kDemoRailGap)), w, beats_->heightForWidth(w));
        }
        break;
    }
    case LoopDemo::Framing::closeUp: {
        const QSizeF v = viewport();
        // Offsets are clamped at 0, so a viewport larger than the widget starts at its top-left.
        // The proxy's scale and position are left to tick's camera.
        const int left = int(std::round((width() - v.width()) / 2));
        const int top = int(std::round((height() - v.height()) / 2));
        view_->setGeometry(std::max(left, 0), std::max(top, 0), int(v.width()), int(v.height()));
        scene_->setSceneRect(0, 0, v.width(), v.height());
        QPainterPath clip = KitStyle::continuousRect(QRectF(0, 0, v.width(), v.height()), kDemoRadius);
        // Clips the graphics view to the rounded rectangle; the outline widget then draws the edge
        // over exactly the view's geometry.
        view_->setMask(QRegion(clip.toFillPolygon().toPolygon()));
        if (outline_) outline_->setGeometry(view_->geometry());
        break;
    }
    case LoopDemo::Framing::bare: {
        const QSizeF z = viewport();
        // Bare: the stage is scaled to the viewport's width, so a fit half the stage's width gives
        // 0.5. Any spare height is split above and below; horizontally the offset is 0.
        const double s = z.width() / LoopStage::kWidth;
        const int left = int(std::round((width() - z.width()) / 2));
        const int top = int(std::round((height() - z.height()) / 2));
        view_->setGeometry(std::max(left, 0), std::max(top, 0), int(z.width()), int(z.height()));
        scene_->setSceneRect(0, 0, z.width(), z.height());
        proxy_->setScale(s);
        proxy_->setPos((z.width() - LoopStage::kWidth * s) / 2, (z.height() - LoopStage::kHeight * s) / 2);
        break;
    }
    }
}

void LoopDemoView::tick()
{
    auto* stage = this->stage();
    if (!stage) return;
    const double t = moment();
    const auto phase = LoopSchedule::phase(t);
    // Every field comes from the single moment t, so stage, schedule and camera agree on one
    // frame.
    const LoopStageView::Frame frame{
        .phase = phase,
        .typed = LoopSchedule::typedCount(t),
        .countdown = LoopSchedule::countdown(t),
        .muted = LoopStage::muted(phase),
        .reduceMotion = options_.reduceMotion,
        .framed = LoopDemo::stageFramed(options_.framing),
    };
    // Seconds on the clock's own timeline. The stage gets this value, and the spring steps by the
    // difference between two of them.
    const double now = std::chrono::duration<double>(host_.clock.uptime().time_since_epoch()).count();
    stage->present(frame, now);
    if (options_.framing == LoopDemo::Framing::closeUp) {
        const QSizeF v = viewport();
        const auto target = CameraFrame::frame(phase, v.width(), v.height(), KitStyle::textFactor(stage));
        // After a reset or under reduce motion the camera jumps to its target. Otherwise it
        // springs by the elapsed time, about 0.05 s between timer ticks.
        if (!lastTick_ || options_.reduceMotion) {
            spring_.settle(target);
        } else {
            spring_.setTarget(target);
            spring_.step(now - *lastTick_);
        }
        const auto camera = spring_.current();
        proxy_->setScale(camera.scale);
        proxy_->setPos(camera.dx, camera.dy);
    }
    lastTick_ = now;
    // The rail repaints with every tick, including ticks made directly while its own timer is
    // stopped.
    if (beats_) beats_->update();
}

void LoopDemoView::arm()
{
    // Same rule as the rail: the timer runs only while visible and LoopDemo::runs allows it.
    if (!isVisible() || !LoopDemo::runs(options_.paused, options_.at, options_.reduceMotion)) {
        timer_.cancel();
        return;
    }
    // A pending timer is kept, so repeated calls do not stack timers.
    if (timer_.pending()) return;
    // A member: destroying the view stops the clock, so the tick may use `this`.
    timer_ = host_.queue.every(Seconds(LoopDemo::kTick), [this] { tick(); });
}

void LoopDemoView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing starts the script over, unless the host keeps the epoch.
    ownEpoch_ = host_.clock.uptime();
    // The camera settles afresh on the first frame after showing.
    lastTick_.reset();
    // The rail receives the new epoch, so both restart the script together.
    if (beats_) beats_->setOptions({LoopBeats::Axis::horizontal, true, options_.at, options_.reduceMotion, epoch(), options_.paused});
    tick();
    arm();
}

void LoopDemoView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Stops ticking while unseen; the next showEvent restarts the script.
    timer_.cancel();
}

void LoopDemoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutFraming();
}

void LoopDemoView::paintEvent(QPaintEvent*)
{
    // The desktop framing paints nothing of its own, leaving the area around the centred stage to
    // the parent. The other framings fill their background behind the graphics view.
    if (options_.framing == LoopDemo::Framing::desktop) return;
    QPainter p(this);
    p.fillRect(rect(), KitStyle::color(Palette::Color::bg, this));
}
