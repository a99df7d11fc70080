#include "tool_path_chart.h"

#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <limits>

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

    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
    QLineSeries* current = nullptr;
    bool currentArc = false;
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
        for (const auto& point : event["path"]) {
            const double x = point[0].get<double>() * 1000.0, y = point[1].get<double>() * 1000.0;
            current->append(x, y);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    if (!current)
        return;
    // One scale on both axes, so that circles look round and a weave keeps its shape.
    const double span = std::max({maxX - minX, maxY - minY, 1.0}) * 1.1;
    const double cx = (minX + maxX) / 2.0, cy = (minY + maxY) / 2.0;
    auto* xAxis = new QValueAxis;
    auto* yAxis = new QValueAxis;
    xAxis->setRange(cx - span / 2.0, cx + span / 2.0);
    yAxis->setRange(cy - span / 2.0, cy + span / 2.0);
    xAxis->setTitleText(QStringLiteral("x"));
    yAxis->setTitleText(QStringLiteral("y"));
    c->addAxis(xAxis, Qt::AlignBottom);
    c->addAxis(yAxis, Qt::AlignLeft);
    for (QAbstractSeries* series : c->series()) {
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
}

bool ToolPathChart::savePicture(const QString& file, const QSize& size)
{
    resize(size);
    // A widget that is never shown gets its resize only when it is drawn:
    // grab() delivers it, so the chart is laid out for `size`.
    return grab().save(file);
}
