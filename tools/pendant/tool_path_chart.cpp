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

namespace {

// A halt of the arm where it stands: a pause, or a stop (also the stop that
// ends a failed or aborted run).
bool haltsTheArm(const nlohmann::json& event)
{
    if (event.value("kind", std::string()) != "run")
        return false;
    const std::string text = event.value("text", std::string());
    return text == "pause" || text == "stop" || text.rfind("stop:", 0) == 0;
}

// The share of the move at `index` the arm travelled: all of it, or up to a
// pause or stop that came before its end. A move's path is sampled evenly,
// so the share of its time is the share of its samples, as the controller
// reckons the rest of a paused move.
double shareTravelled(const nlohmann::json& events, std::size_t index)
{
    const nlohmann::json& move = events[index];
    const double start = move.value("t", 0.0);
    const double duration = move.value("duration", 0.0);
    for (std::size_t i = index + 1; i < events.size(); ++i) {
        const nlohmann::json& event = events[i];
        if (event.value("kind", std::string()) == "move")
            break;
        if (!haltsTheArm(event))
            continue;
        const double at = event.value("t", 0.0);
        if (at < start + duration)
            return duration > 0.0 ? std::clamp((at - start) / duration, 0.0, 1.0) : 1.0;
        break;
    }
    return 1.0;
}

// The move's tool path seen from above in millimetres, as far as the arm went.
QVector<QPointF> travelledPath(const nlohmann::json& events, std::size_t index)
{
    const nlohmann::json& path = events[index]["path"];
    QVector<QPointF> points;
    const auto point
        = [&](std::size_t i) { return QPointF(path[i][0].get<double>() * 1000.0, path[i][1].get<double>() * 1000.0); };
    if (path.empty())
        return points;
    const double reach = shareTravelled(events, index) * double(path.size() - 1);
    const auto whole = static_cast<std::size_t>(std::floor(reach));
    for (std::size_t i = 0; i <= whole; ++i)
        points << point(i);
    // Where the arm stopped between two samples.
    const double rest = reach - double(whole);
    if (rest > 0.0 && whole + 1 < path.size())
        points << points.last() + (point(whole + 1) - points.last()) * rest;
    return points;
}

} // namespace

void ToolPathChart::showMoves(const nlohmann::json& events)
{
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    m_arcStretches = m_travelStretches = 0;
    m_framed = false;

    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
    QLineSeries* current = nullptr;
    bool currentArc = false;
    bool firstMove = true;
    for (std::size_t index = 0; index < events.size(); ++index) {
        const nlohmann::json& event = events[index];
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
        const QVector<QPointF> path = travelledPath(events, index);
        for (int i = 0; i < path.size(); ++i) {
            current->append(path[i]);
            // The first move comes from wherever the robot stood before the
            // program: only where it arrives belongs to the program's path.
            if (firstMove && i + 1 < path.size())
                continue;
            minX = std::min(minX, path[i].x()), maxX = std::max(maxX, path[i].x());
            minY = std::min(minY, path[i].y()), maxY = std::max(maxY, path[i].y());
        }
        firstMove = firstMove && path.isEmpty();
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
