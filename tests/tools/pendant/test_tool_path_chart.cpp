// The Run tab's tool-path chart: the whole path at one scale on both axes,
// with a legend, and each move drawn as far as the arm went.

#include <QPointF>
#include <QSize>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tool_path_chart.h"

// The chart frames the whole path, the move from where the arm stood
// before the program included, at one scale on both axes, with ticks at
// round numbers, whatever the shape of the room it has; a legend names the
// arc's colour and the travel's.
TEST(RunPanel, ToolPathChartKeepsOneScaleFramesTheWholePathAndNamesItsColours)
{
    // The first move comes from 1.3 m away, where the robot stood before the
    // program; then a circle of 20 mm radius with the arc on.
    nlohmann::json circle = nlohmann::json::array();
    for (int i = 0; i <= 72; ++i) {
        const double angle = i * 2.0 * M_PI / 72.0;
        circle.push_back({0.5 + 0.02 * std::cos(angle), 0.1 + 0.02 * std::sin(angle), 0.3});
    }
    const nlohmann::json events = nlohmann::json::array(
        {{{"kind", "move"}, {"arc", false}, {"path", {{1.8, -0.6, 0.3}, {1.0, -0.2, 0.3}, {0.52, 0.1, 0.3}}}},
            {{"kind", "move"}, {"arc", true}, {"path", circle}}});

    for (const QSize size : {QSize(900, 500), QSize(500, 900), QSize(320, 240)}) {
        ToolPathChart chart;
        chart.resize(size);
        chart.show();
        chart.showMoves(events);
        // Laid out once the chart has its plot area.
        ASSERT_TRUE(QTest::qWaitFor([&] { return chart.millimetresPerPixelAcross() > 0.0; }));
        const auto label = QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString();
        ASSERT_GT(chart.millimetresPerPixelAcross(), 0.0) << label;
        EXPECT_NEAR(chart.millimetresPerPixelAcross() / chart.millimetresPerPixelDown(), 1.0, 0.01) << label;

        const auto* x = static_cast<const QtCharts::QValueAxis*>(chart.chart()->axes(Qt::Horizontal).front());
        const auto* y = static_cast<const QtCharts::QValueAxis*>(chart.chart()->axes(Qt::Vertical).front());
        EXPECT_LE(x->min(), 480.0) << label;
        EXPECT_GE(x->max(), 1800.0) << label << ": the move from the arm's first place runs out of the picture";
        EXPECT_LE(y->min(), -600.0) << label << ": the move from the arm's first place runs out of the picture";
        EXPECT_GE(y->max(), 120.0) << label;
        for (const auto* axis : {x, y}) {
            const double interval = axis->tickInterval();
            const double mantissa = interval / std::pow(10.0, std::floor(std::log10(interval)));
            EXPECT_TRUE(
                std::abs(mantissa - 1.0) < 1e-9 || std::abs(mantissa - 2.0) < 1e-9 || std::abs(mantissa - 5.0) < 1e-9)
                << label << ": tick interval " << interval;
            EXPECT_EQ(axis->tickAnchor(), 0.0) << label;
        }

        EXPECT_TRUE(chart.chart()->legend()->isVisible()) << label;
        std::map<QString, QColor> legend;
        for (QtCharts::QLegendMarker* marker : chart.chart()->legend()->markers())
            if (marker->isVisible())
                legend[marker->label()] = static_cast<QtCharts::QLineSeries*>(marker->series())->pen().color();
        EXPECT_EQ(legend,
            (std::map<QString, QColor>{{QStringLiteral("Arc on"), ToolPathChart::kArcColour},
                {QStringLiteral("Arc off"), ToolPathChart::kTravelColour}}))
            << label;
    }
}

// A move's path is drawn as far as the arm went: up to a pause or stop that
// came during the move (the rest of a paused move comes as a move of its
// own when the run goes on, from where the arm stood), all of it otherwise.
// Where the controller reports the arm standing after the cut, the path
// ends there, whatever the move's time reckons.
TEST(RunPanel, ToolPathChartDrawsAMoveAsFarAsTheArmWent)
{
    // 100 mm along x in 10 s with the arc on, sampled every 10 mm.
    nlohmann::json seam = nlohmann::json::array();
    for (int i = 0; i <= 10; ++i)
        seam.push_back({0.5 + 0.01 * i, 0.1, 0.3});
    const nlohmann::json approach{
        {"t", 0.0}, {"kind", "move"}, {"duration", 2.0}, {"arc", false}, {"path", {{0.4, 0.1, 0.3}, {0.5, 0.1, 0.3}}}};
    const nlohmann::json weld{{"t", 2.0}, {"kind", "move"}, {"duration", 10.0}, {"arc", true}, {"path", seam}};
    const auto halt = [](double t, const char* text) {
        return nlohmann::json{{"t", t}, {"kind", "run"}, {"text", text}};
    };
    const auto message = [](double t) { return nlohmann::json{{"t", t}, {"kind", "message"}, {"text", "welding"}}; };
    struct Case
    {
        const char* name;
        nlohmann::json after; // the events after the seam's move
        double end; // mm along x where the orange stretch ends
        // Where the controller reports the arm, and how far from the seam.
        std::optional<QPointF> arm = std::nullopt;
        double endY = 100.0;
    };
    const Case cases[] = {
        {"run to its end", nlohmann::json::array({halt(12.0, "finished")}), 600.0},
        {"stopped 4.5 s into the seam", nlohmann::json::array({message(3.0), halt(6.5, "stop")}), 545.0},
        {"stopped as the program aborted", nlohmann::json::array({halt(4.0, "stop: the program aborted")}), 520.0},
        {"paused 3 s into the seam and gone on with",
            nlohmann::json::array({halt(5.0, "pause"), halt(5.0, "play (going on after the pause)"),
                {{"t", 5.0}, {"kind", "move"}, {"duration", 7.0}, {"arc", true}, {"resumed", true},
                    {"path", {seam[3], seam[4], seam[10]}}},
                halt(12.0, "finished")}),
            600.0},
        {"paused, gone on with and stopped",
            nlohmann::json::array({halt(5.0, "pause"),
                {{"t", 5.0}, {"kind", "move"}, {"duration", 7.0}, {"arc", true}, {"resumed", true},
                    {"path", {seam[3], seam[4], seam[5], seam[6], seam[7], seam[8], seam[9], seam[10]}}},
                halt(8.5, "stop")}),
            565.0},
        {"stopped after the move had ended", nlohmann::json::array({halt(12.5, "stop")}), 600.0},
        {"stopped where the arm is reported, short of the time's reckoning",
            nlohmann::json::array({message(3.0), halt(6.5, "stop")}), 543.0, QPointF(543.0, 100.0)},
        {"paused where the arm is reported, past the time's reckoning", nlohmann::json::array({halt(5.0, "pause")}),
            533.2, QPointF(533.2, 100.0)},
        {"stopped with the arm beside the drawn path (a weave's centre)", nlohmann::json::array({halt(6.5, "stop")}),
            545.0, QPointF(545.0, 101.0), 101.0},
        {"paused and gone on with from where the arm stood, then stopped where it is reported",
            nlohmann::json::array({halt(5.0, "pause"),
                {{"t", 5.0}, {"kind", "move"}, {"duration", 7.0}, {"arc", true}, {"resumed", true},
                    {"path", {{0.528, 0.1, 0.3}, seam[4], seam[5], seam[6], seam[7], seam[8], seam[9], seam[10]}}},
                halt(8.5, "stop")}),
            558.0, QPointF(558.0, 100.0)},
        {"run to its end, wherever the arm is reported", nlohmann::json::array({halt(12.0, "finished")}), 600.0,
            QPointF(580.0, 100.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json events = nlohmann::json::array({approach, weld});
        for (const auto& event : c.after)
            events.push_back(event);
        ToolPathChart chart;
        chart.showMoves(events, c.arm);
        ASSERT_EQ(chart.arcStretches(), 1);
        QPointF end;
        std::vector<QPointF> welded;
        for (QtCharts::QAbstractSeries* series : chart.chart()->series()) {
            const auto* line = static_cast<QtCharts::QLineSeries*>(series);
            if (line->pen().color() == ToolPathChart::kArcColour) {
                end = line->at(line->count() - 1);
                for (int i = 0; i < line->count(); ++i)
                    welded.push_back(line->at(i));
            }
        }
        EXPECT_NEAR(end.x(), c.end, 1e-6);
        EXPECT_NEAR(end.y(), c.endY, 1e-6);
        // Never on past the end and back: the seam goes one way.
        EXPECT_TRUE(std::is_sorted(
            welded.begin(), welded.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x() - 1e-9; }));
    }
}
