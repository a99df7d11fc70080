#ifndef PENDANT_TOOL_PATH_CHART_H
#define PENDANT_TOOL_PATH_CHART_H

#include <QPointF>
#include <QVector>
#include <optional>
#include <utility>
#include <vector>

#include <QtCharts/QChartView>

#include <nlohmann/json.hpp>

#include "tool_path_moves.h"

namespace QtCharts {
class QLineSeries;
}

// The robot's tool path of a run seen from above (x and y in millimetres),
// from the moves of the run's timeline, each as far as the arm went before a
// pause or stop; stretches moved with the arc on in another colour, so that a
// person can see the seams and their weave, and how much of them was welded.
// The axes hold the whole path, the move from where the arm stood before
// the program included, and a legend says which colour is the arc.
class ToolPathChart : public QtCharts::QChartView
{
    Q_OBJECT
public:
    static const QColor kArcColour;
    static const QColor kTravelColour;

    explicit ToolPathChart(QWidget* parent = nullptr);

    // `armAt`: where the controller reports the arm's tool standing now
    // (millimetres), once the run is paused or has ended: a move that a
    // pause or stop cut short is drawn to there. Without it, as far as the
    // move's time went before the cut.
    void showMoves(const nlohmann::json& events, const std::optional<QPointF>& armAt = std::nullopt);
    // The same for the moves kept of a timeline read page by page.
    void showPath(const ToolPathMoves& toolPath, const std::optional<QPointF>& armAt = std::nullopt);
    // The chart drawn at `size` without showing it, saved as an image file
    // (its format from the file name); false when it cannot be written.
    bool savePicture(const QString& file, const QSize& size = QSize(900, 720));
    // Number of stretches drawn with the arc on and off.
    int arcStretches() const { return m_arcStretches; }
    int travelStretches() const { return m_travelStretches; }
    // Millimetres one pixel of the plot area stands for, across and down:
    // the same, so that a circle is drawn round.
    double millimetresPerPixelAcross() const;
    double millimetresPerPixelDown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitAxes();
    void showLegend();
    // The series drawn with their points, or empty while they are laid out.
    void showPoints(bool shown);

    // The chart's series and the points of each.
    std::vector<std::pair<QtCharts::QLineSeries*, QVector<QPointF>>> m_series;
    int m_arcStretches = 0;
    int m_travelStretches = 0;
    // What the axes frame: the program's own path, in millimetres.
    QRectF m_frame;
    bool m_framed = false;
};

#endif
