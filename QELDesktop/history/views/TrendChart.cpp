/*
 * Wraps a Qt Charts chart of weekly sessions. It draws a moved area under a moved line, an
 * all-sessions line and a single point, all on one week category axis and one value axis. setWeeks
 * sets the labels and axis range and hands ChartMotion one flat vector: every week's sessions,
 * then every week's moved count. The motion calls draw with eased values, and draw splits that
 * vector back into the two lines. restyle recolours every mark and label, once at construction and
 * again on look, parent or polish events.
 */
#include "history/views/TrendChart.h"

#include "kit/KitStyle.h"
#include "panel/InsightCharts.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

constexpr double kTrendStroke = 2;
// This is the marker's diameter in points.
constexpr double kTrendPointSize = 8; // a symbol of 64 square points

QPen trendPen(const QColor& color)
{
    // Flat caps and miter joins keep the line ends square and the corners sharp at each week.
    QPen pen(color, kTrendStroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

} // namespace

TrendChart::TrendChart(MainQueue& queue, const Clock& clock, const DayMonthFormat& dayMonth, QWidget* parent)
    : QWidget(parent)
    , dayMonth_(dayMonth)
    , chart_(new QChart)
    , view_(new QChartView(chart_, this))
    , areaEdge_(new QLineSeries(this))
    , area_(new QAreaSeries(areaEdge_))
    , all_(new QLineSeries)
    , moved_(new QLineSeries)
    , point_(new QScatterSeries)
    , valueAxis_(new QValueAxis)
    , weekAxis_(new QBarCategoryAxis)
    , motion_(queue, clock, InsightCharts::kTrendGrowDelay, [this](const std::vector<double>& values) { draw(values); })
{
    // Qt's own series animation is off because ChartMotion already eases the values handed to
    // draw.
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->hide();
    chart_->setBackgroundVisible(false);
    chart_->setBackgroundRoundness(0);
    chart_->setMargins(QMargins(0, 0, 0, 0));
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    // The area, both lines and the point share straight segments between
    // the weeks: one interpolation for every mark.
    chart_->addSeries(area_);
    chart_->addSeries(all_);
    chart_->addSeries(moved_);
    point_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    point_->setMarkerSize(kTrendPointSize);
    point_->setPen(Qt::NoPen);
    chart_->addSeries(point_);

    // Ticks are placed from 0 at the interval setWeeks sets. A step of 2 with a top of 6 gives
    // ticks at 0, 2, 4 and 6.
    valueAxis_->setTickType(QValueAxis::TicksDynamic);
    valueAxis_->setTickAnchor(0);
    // Labels are printed as whole numbers.
    valueAxis_->setLabelFormat(QStringLiteral("%d"));
    valueAxis_->setLineVisible(false);
    valueAxis_->setMinorGridLineVisible(false);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    weekAxis_->setGridLineVisible(false);
    weekAxis_->setLineVisible(false);
    chart_->addAxis(weekAxis_, Qt::AlignBottom);
    // Every series is attached to both axes, so the point at x = i sits on the ith week category.
    for (auto* series : std::initializer_list<QAbstractSeries*>{area_, all_, moved_, point_}) {
        series->attachAxis(valueAxis_);
        series->attachAxis(weekAxis_);
    }

    view_->setFrameShape(QFrame::NoFrame);
    // The view stays transparent so the card surface behind it shows through.
    view_->setStyleSheet(QStringLiteral("background: transparent"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFixedHeight(static_cast<int>(InsightCharts::kTrendHeight));
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setAccessibleName(QStringLiteral("trend"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    restyle();
}

void TrendChart::setWeeks(const std::vector<InsightsData::WeekPoint>& weeks)
{
    // An unchanged list returns early, so the motion is not restarted. set_ lets the first call
    // through, even when it is empty.
    if (set_ && weeks == weeks_) return;
    set_ = true;
    weeks_ = weeks;
    // The chart's labels render rich text: the dates pass escaped.
    QStringList categories;
    // The dates are escaped because the axis labels render rich text.
    for (const auto& label : InsightCharts::weekLabels(weeks_, dayMonth_)) categories << QString::fromStdString(label).toHtmlEscaped();
    weekAxis_->setCategories(categories);
    const auto axis = InsightCharts::trendAxis(weeks_);
    valueAxis_->setRange(0, axis.top);
    valueAxis_->setTickInterval(axis.step);
    std::vector<double> values;
    // Sessions come first and moved counts follow. Two weeks with sessions 5 and 3 and moved 2 and
    // 1 give [5, 3, 2, 1].
    for (const auto& week : weeks_) values.push_back(week.sessions);
    for (const auto& week : weeks_) values.push_back(week.moved);
    motion_.setTargets(std::move(values), KitStyle::reduceMotion(this));
}

void TrendChart::draw(const std::vector<double>& values)
{
    // Any index past the end of values is read as 0. With two weeks and values [5, 3], the moved
    // line sits at 0, 0.
    const std::size_t count = weeks_.size();
    QList<QPointF> sessions;
    QList<QPointF> moved;
    for (std::size_t i = 0; i < count; ++i) {
        sessions << QPointF(static_cast<double>(i), i < values.size() ? values[i] : 0.0);
        moved << QPointF(static_cast<double>(i), count + i < values.size() ? values[count + i] : 0.0);
    }
    all_->replace(sessions);
    moved_->replace(moved);
    // The area's upper edge takes the moved points, so the shaded area lies under the moved line.
    areaEdge_->replace(moved);
    point_->clear();
    // The point marks the last week, cleared first so there is never more than one.
    if (!moved.isEmpty()) point_->append(moved.back());
}

QStringList TrendChart::weekCategories() const
{
    return weekAxis_->categories();
}

// Reads the y values back from the line as drawn now, which can lag the targets while the motion
// runs.
std::vector<double> TrendChart::drawnSessions() const
{
    std::vector<double> out;
    for (const auto& point : all_->points()) out.push_back(point.y());
    return out;
}

std::vector<double> TrendChart::drawnMoved() const
{
    std::vector<double> out;
    for (const auto& point : moved_->points()) out.push_back(point.y());
    return out;
}

int TrendChart::pointCount() const
{
    return static_cast<int>(point_->count());
}

// The area is the accent at 0.12 opacity with no outline. The lines, point, labels and grid take
// their colours from the palette for this widget.
void TrendChart::restyle()
{
    const QColor accent = KitStyle::color(Palette::Color::accent, this);
    area_->setBrush(KitStyle::color(Palette::Color::accent, this, 0.12));
    area_->setPen(Qt::NoPen);
    all_->setPen(trendPen(KitStyle::color(InsightCharts::kTrendStalled.color, this, InsightCharts::kTrendStalled.opacity)));
    moved_->setPen(trendPen(accent));
    point_->setColor(accent);
    point_->setBorderColor(Qt::transparent);
    const QFont labels = KitStyle::font(Type::Role::callout, this, Type::Weight::regular);
    const QColor ink = KitStyle::color(Palette::Color::text3, this);
    valueAxis_->setLabelsFont(labels);
    valueAxis_->setLabelsColor(ink);
    valueAxis_->setGridLineColor(KitStyle::color(Palette::Color::hair, this));
    weekAxis_->setLabelsFont(labels);
    weekAxis_->setLabelsColor(ink);
}

void TrendChart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    motion_.shownFirst(KitStyle::reduceMotion(this));
}

bool TrendChart::event(QEvent* event)
{
    // A look change, a new parent or polishing can change the colours this widget resolves, so all
    // the styling is applied again.
    if (event->type() == KitStyle::lookChangedEvent() || event->type() == QEvent::ParentChange || event->type() == QEvent::Polish) restyle();
    return QWidget::event(event);
}
