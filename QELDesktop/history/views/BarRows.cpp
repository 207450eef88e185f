/*
 * Lays out a bar list as one row of three columns: middle-elided labels, a horizontal stacked bar
 * chart, and RollingNumber value cells, each row one cell of kCellHeight. setRows compares the new
 * rows with the held ones by label and tint. If those match, it only updates the value texts;
 * otherwise rebuild recreates every cell and one zero-filled bar set per distinct tint.
 * setBarLengths writes each row's length into its own tint's set and 0 into the rest, so each
 * stacked row shows a single coloured bar, and barLengths sums the sets back. restyle reapplies
 * colours on look, parent and polish events.
 */
#include "history/views/BarRows.h"

#include "history/views/RollingNumber.h"
#include "kit/KitStyle.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QValueAxis>
#include <algorithm>

namespace {

// A label cell: the whole text for assistive tools, the text shortened in
// the middle to the cell's width on screen.
class BarRowsLabel final : public QLabel {
public:
    BarRowsLabel(QString full, QWidget* parent)
        : QLabel(parent)
        , full_(std::move(full))
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setAccessibleName(full_);
        // The size must be fixed before restyle runs, because restyle elides the text to width();
        // a label still at its default width would elide to the wrong length.
        setFixedSize(static_cast<int>(InsightCharts::kLabelWidth), static_cast<int>(InsightCharts::kCellHeight));
        restyle();
    }
    void restyle()
    {
        setFont(KitStyle::font(Type::Role::callout, this, Type::Weight::regular));
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, KitStyle::color(Palette::Color::text2, this));
        setPalette(palette);
        setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, width()));
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == KitStyle::lookChangedEvent() || event->type() == QEvent::ParentChange || event->type() == QEvent::Polish) restyle();
        return QLabel::event(event);
    }

private:
    QString full_;
};

// The chart fills its view: no margins, no padding, so each bar lines up
// with its 26-point label cell.
class BarRowsChartView final : public QChartView {
public:
    using QChartView::QChartView;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QChartView::resizeEvent(event);
        // Runs after the base resize so the plot area covers the whole view; with the view fixed
        // at rows × kCellHeight, each category band then matches one label cell.
        if (chart()) chart()->setPlotArea(QRectF(QPointF(0, 0), QSizeF(size())));
    }
};

// takeAt(0) returns null once the column is empty, which ends the loop; widgets go through
// deleteLater, and each layout item is deleted here since takeAt hands it over.
void clearBarRowsColumn(QVBoxLayout* column)
{
    while (auto* item = column->takeAt(0)) {
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

} // namespace

BarRows::BarRows(double valueWidth, QWidget* parent)
    : QWidget(parent)
    , valueWidth_(valueWidth)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(InsightCharts::kColumnGap));
    labels_ = new QVBoxLayout;
    labels_->setSpacing(0);
    values_ = new QVBoxLayout;
    values_->setSpacing(0);

    chart_ = new QChart;
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->hide();
    chart_->setBackgroundVisible(false);
    chart_->setBackgroundRoundness(0);
    chart_->setMargins(QMargins(0, 0, 0, 0));
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    series_ = new QHorizontalStackedBarSeries;
    // Bar width is a fraction of one category band: with the 18-point bar and 26-point cell the
    // header describes, this is 18 / 26, about 0.69.
    series_->setBarWidth(InsightCharts::kBarThickness / InsightCharts::kCellHeight);
    chart_->addSeries(series_);
    valueAxis_ = new QValueAxis;
    valueAxis_->setLabelsVisible(false);
    valueAxis_->setLineVisible(false);
    valueAxis_->setTickCount(InsightCharts::kBarGridLines);
    // A placeholder range until setRows sets 0 to the rows' maximum.
    valueAxis_->setRange(0, 1);
    chart_->addAxis(valueAxis_, Qt::AlignBottom);
    series_->attachAxis(valueAxis_);
    // Hidden category axis whose categories are row positions, not label text.
    rowAxis_ = new QBarCategoryAxis;
    rowAxis_->setVisible(false);
    chart_->addAxis(rowAxis_, Qt::AlignLeft);
    series_->attachAxis(rowAxis_);

    view_ = new BarRowsChartView(chart_, this);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setStyleSheet(QStringLiteral("background: transparent"));
    view_->setRenderHint(QPainter::Antialiasing);
    // Zero height until rebuild sets it from the row count; chartHeight reads this fixed height
    // back.
    view_->setFixedHeight(0);
    view_->setAccessibleName(QStringLiteral("bars"));
    view_->setFocusPolicy(Qt::NoFocus);

    row->addLayout(labels_);
    // Stretch 1 gives the chart every pixel left between the fixed-width label and value columns.
    row->addWidget(view_, 1, Qt::AlignTop);
    row->addLayout(values_);
    labels_->setAlignment(Qt::AlignTop);
    values_->setAlignment(Qt::AlignTop);
    restyle();
}

void BarRows::setRows(std::vector<Row> rows)
{
    // Cells are reused only when count, labels and tints all match pairwise; any difference,
    // including a changed count, forces a full rebuild.
    const bool sameCells = rows.size() == rows_.size()
        && std::equal(rows.begin(), rows.end(), rows_.begin(), [](const Row& a, const Row& b) { return a.label == b.label && a.tint == b.tint; });
    rows_ = std::move(rows);
    if (!sameCells) {
        rebuild();
    } else {
        // Relies on values_ holding exactly one RollingNumber per row in row order, as the last
        // rebuild left it with the same count and cells.
        for (std::size_t i = 0; i < rows_.size(); ++i)
            static_cast<RollingNumber*>(values_->itemAt(static_cast<int>(i))->widget())->setFigure(QString::fromStdString(rows_[i].valueText));
    }
    // The range follows every update on either path, so changed values rescale the bars without a
    // rebuild.
    valueAxis_->setRange(0, InsightCharts::maxValue(rows_));
}

void BarRows::rebuild()
{
    clearBarRowsColumn(labels_);
    clearBarRowsColumn(values_);
    series_->clear();
    tints_.clear();
    QStringList positions;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto& row = rows_[i];
        labels_->addWidget(new BarRowsLabel(QString::fromStdString(row.label), this));
        auto* value = new RollingNumber(11, Type::Weight::semibold, Palette::Color::text, Qt::AlignRight | Qt::AlignVCenter, this);
        value->setFixedSize(static_cast<int>(valueWidth_), static_cast<int>(InsightCharts::kCellHeight));
        value->setFigure(QString::fromStdString(row.valueText));
        values_->addWidget(value);
        // Collects distinct tints in first-seen order; rows tinted A, B, A give tints_ = [A, B]
        // and so two bar sets.
        if (std::find(tints_.begin(), tints_.end(), row.tint) == tints_.end()) tints_.push_back(row.tint);
        // Categories are just "0", "1", …, so no label text enters the chart.
        positions << QString::number(i);
    }
    rowAxis_->setCategories(positions);
    for (std::size_t t = 0; t < tints_.size(); ++t) {
        auto* set = new QBarSet(QString::number(t));
        for (std::size_t i = 0; i < rows_.size(); ++i) set->append(0.0);
        series_->append(set);
    }
    // At a kCellHeight of 26, four rows give a 104-point chart, level with the label column.
    view_->setFixedHeight(static_cast<int>(rows_.size() * InsightCharts::kCellHeight));
    restyle();
}

void BarRows::setBarLengths(const std::vector<double>& lengths)
{
    const auto sets = series_->barSets();
    const int count = static_cast<int>(rows_.size());
    for (int i = 0; i < count; ++i) {
        // Rows beyond the given lengths get 0.
        const double length = static_cast<std::size_t>(i) < lengths.size() ? lengths[static_cast<std::size_t>(i)] : 0.0;
        // The category axis counts from the bottom; rows read from the top.
        const int category = count - 1 - i;
        // Only the set of the row's own tint gets the length; the others get 0, so the stack adds
        // nothing to it.
        for (std::size_t t = 0; t < tints_.size() && t < static_cast<std::size_t>(sets.size()); ++t)
            sets[static_cast<int>(t)]->replace(category, rows_[static_cast<std::size_t>(i)].tint == tints_[t] ? length : 0.0);
    }
}

std::vector<double> BarRows::barLengths() const
{
    std::vector<double> lengths(rows_.size(), 0.0);
    const auto sets = series_->barSets();
    const int count = static_cast<int>(rows_.size());
    // Each row has at most one nonzero set, so summing all sets at its reversed category returns
    // the length last set.
    for (int i = 0; i < count; ++i)
        for (auto* set : sets) lengths[static_cast<std::size_t>(i)] += set->at(count - 1 - i);
    return lengths;
}

double BarRows::domainMax() const
{
    return valueAxis_->max();
}

int BarRows::chartHeight() const
{
    return view_->maximumHeight();
}

QString BarRows::shownLabel(int row) const
{
    auto* item = labels_->itemAt(row);
    // An out-of-range row has no item and gives an empty string.
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

void BarRows::restyle()
{
    if (!valueAxis_) return; // not built yet
    valueAxis_->setGridLineColor(KitStyle::color(Palette::Color::hair, this));
    const auto sets = series_->barSets();
    // Set t was created for tints_[t] in rebuild, so both lists line up by index.
    for (std::size_t t = 0; t < tints_.size() && t < static_cast<std::size_t>(sets.size()); ++t) {
        const QColor fill = KitStyle::color(tints_[t].color, this, tints_[t].opacity);
        sets[static_cast<int>(t)]->setColor(fill);
        sets[static_cast<int>(t)]->setBorderColor(Qt::transparent);
    }
}

bool BarRows::event(QEvent* event)
{
    if (event->type() == KitStyle::lookChangedEvent() || event->type() == QEvent::ParentChange || event->type() == QEvent::Polish) restyle();
    return QWidget::event(event);
}
