#include "tool_path_chart.h"

#include <QGraphicsLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

const QColor ToolPathChart::kArcColour(230, 90, 20);
const QColor ToolPathChart::kTravelColour(90, 110, 140);

ToolPathChart::ToolPathChart(QWidget* parent)
    : QChartView(new QChart, parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setVisible(false);
    chart()->setTitle(tr("Tool path seen from above (mm)"));
    setMinimumSize(320, 240);
}

void ToolPathChart::showMoves(const nlohmann::json& events)
{
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes())
        c->removeAxis(axis);
    m_arcStretches = m_travelStretches = 0;
    m_framed = false;

    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
    QLineSeries* current = nullptr;
    bool currentArc = false;
    bool firstMove = true;
    for (const auto& event : events) {
        if (event.value("kind", std::string()) != "move" || !event.contains("path"))
            continue;
        const bool arc = event.value("arc", false);
        // Consecutive moves of the same kind make one stretch.
        if (!current || arc != currentArc) {
            auto* series = new QLineSeries;
            QPen pen(arc ? kArcColour : kTravelColour);
            pen.setWidthF(arc ? 2.5 : 1.5);
            series->setPen(pen);
            // A new stretch starts where the last one ended.
            if (current && current->count() > 0)
                series->append(current->at(current->count() - 1));
            c->addSeries(series);
            current = series;
            currentArc = arc;
            ++(arc ? m_arcStretches : m_travelStretches);
        }
        const auto& path = event["path"];
        for (std::size_t i = 0; i < path.size(); ++i) {
            const double x = path[i][0].get<double>() * 1000.0, y = path[i][1].get<double>() * 1000.0;
            current->append(x, y);
            // The first move comes from wherever the robot stood before the
            // program: only where it arrives belongs to the program's path.
            if (firstMove && i + 1 < path.size())
                continue;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        firstMove = firstMove && path.empty();
    }
    if (!current || minX > maxX)
        return;
    m_frame = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
    m_framed = true;
    auto* xAxis = new QValueAxis;
    auto* yAxis = new QValueAxis;
    xAxis->setTitleText(QStringLiteral("x"));
    yAxis->setTitleText(QStringLiteral("y"));
    c->addAxis(xAxis, Qt::AlignBottom);
    c->addAxis(yAxis, Qt::AlignLeft);
    for (QAbstractSeries* series : c->series()) {
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    fitAxes();
}

namespace {

// 1, 2 or 5 times a power of ten, about a sixth of `range`: ticks a person
// reads at a glance.
double roundTickInterval(double range)
{
    const double rough = range / 6.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= rough)
            return factor * power;
    return 10.0 * power;
}

void setRange(QValueAxis* axis, double centre, double range)
{
    axis->setRange(centre - range / 2.0, centre + range / 2.0);
    const double interval = roundTickInterval(range);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0.0);
    axis->setTickInterval(interval);
    axis->setLabelFormat(interval >= 1.0 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
}

} // namespace

void ToolPathChart::fitAxes()
{
    const auto horizontal = chart()->axes(Qt::Horizontal);
    const auto vertical = chart()->axes(Qt::Vertical);
    if (horizontal.isEmpty() || vertical.isEmpty() || !m_framed)
        return;
    auto* xAxis = static_cast<QValueAxis*>(horizontal.front());
    auto* yAxis = static_cast<QValueAxis*>(vertical.front());
    // The plot area depends on the tick labels, which depend on the ranges:
    // two rounds settle it.
    for (int round = 0; round < 2; ++round) {
        QSizeF area = chart()->plotArea().size();
        if (area.width() < 1.0 || area.height() < 1.0)
            area = QSizeF(std::max(width(), 1), std::max(height(), 1));
        // One scale on both axes, so that circles look round and a weave
        // keeps its shape.
        const double perPixel = std::max({m_frame.width() / area.width(), m_frame.height() / area.height(),
                                    1.0 / std::min(area.width(), area.height())})
            * 1.1;
        setRange(xAxis, m_frame.center().x(), perPixel * area.width());
        setRange(yAxis, m_frame.center().y(), perPixel * area.height());
        chart()->layout()->activate();
    }
}

double ToolPathChart::millimetresPerPixelAcross() const
{
    const auto axes = chart()->axes(Qt::Horizontal);
    if (axes.isEmpty() || chart()->plotArea().width() < 1.0)
        return 0.0;
    const auto* axis = static_cast<const QValueAxis*>(axes.front());
    return (axis->max() - axis->min()) / chart()->plotArea().width();
}

double ToolPathChart::millimetresPerPixelDown() const
{
    const auto axes = chart()->axes(Qt::Vertical);
    if (axes.isEmpty() || chart()->plotArea().height() < 1.0)
        return 0.0;
    const auto* axis = static_cast<const QValueAxis*>(axes.front());
    return (axis->max() - axis->min()) / chart()->plotArea().height();
}

void ToolPathChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    fitAxes();
}

bool ToolPathChart::savePicture(const QString& file, const QSize& size)
{
    resize(size);
    // A widget that is never shown gets its resize only when it is drawn:
    // grab() delivers it, so the chart is laid out for `size`.
    return grab().save(file);
}
