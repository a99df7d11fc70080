#include "tool_path_chart.h"

#include <QGraphicsLayout>
#include <QLineF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

const QColor ToolPathChart::kArcColour(230, 90, 20);
const QColor ToolPathChart::kTravelColour(90, 110, 140);

ToolPathChart::ToolPathChart(QWidget* parent)
    : QChartView(new QChart, parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->setTitle(tr("Tool path seen from above (mm)"));
    QLegend* legend = chart()->legend();
    legend->setAlignment(Qt::AlignBottom);
    QFont small = legend->font();
    if (small.pointSizeF() > 0.0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    legend->setFont(small);
    legend->setVisible(false);
    setMinimumSize(320, 240);
}

namespace {

using Move = ToolPathMoves::Move;

// The share of the move the arm travelled: all of it, or up to a pause or
// stop that came before its end. A move's path is sampled evenly, so the
// share of its time is the share of its samples, as the controller reckons
// the rest of a paused move.
double shareTravelled(const Move& move)
{
    if (!move.haltedAt || *move.haltedAt >= move.start + move.duration)
        return 1.0;
    return move.duration > 0.0 ? std::clamp((*move.haltedAt - move.start) / move.duration, 0.0, 1.0) : 1.0;
}

// Where the arm stood once a pause had cut the move at `index` short: the
// rest of the move, when it went on, begins there.
std::optional<QPointF> wentOnFrom(const std::vector<Move>& moves, std::size_t index)
{
    if (index + 1 >= moves.size())
        return std::nullopt;
    const Move& next = moves[index + 1];
    if (!next.resumed || next.path.isEmpty())
        return std::nullopt;
    return next.path.front();
}

// The path up to `reach` samples of it, the last stretch interpolated.
QVector<QPointF> cutByTime(const QVector<QPointF>& samples, double reach)
{
    const auto whole = static_cast<int>(std::floor(reach));
    QVector<QPointF> points = samples.mid(0, whole + 1);
    const double rest = reach - double(whole);
    if (rest > 0.0 && whole + 1 < samples.size())
        points << points.last() + (samples[whole + 1] - points.last()) * rest;
    return points;
}

// The path up to the place nearest to where the arm stood, and that place
// itself (the arm follows a weave's centre line). Where the path passes it
// at several places alike (a full circle, a weave's crossings), the one the
// move's time points at (`reach` samples along).
QVector<QPointF> cutWhereTheArmStood(const QVector<QPointF>& samples, double reach, const QPointF& arm)
{
    // Millimetres within which two places of the path pass the arm alike.
    constexpr double kAlike = 0.5;
    struct Place
    {
        int segment;
        double along;
        double distance;
    };
    std::vector<Place> places;
    double nearest = std::numeric_limits<double>::max();
    for (int i = 0; i + 1 < samples.size(); ++i) {
        const QPointF step = samples[i + 1] - samples[i];
        const double length = QPointF::dotProduct(step, step);
        const double along
            = length > 0.0 ? std::clamp(QPointF::dotProduct(arm - samples[i], step) / length, 0.0, 1.0) : 0.0;
        places.push_back({i, along, QLineF(samples[i] + step * along, arm).length()});
        nearest = std::min(nearest, places.back().distance);
    }
    const Place* chosen = nullptr;
    const auto offTime = [reach](const Place& place) { return std::abs(place.segment + place.along - reach); };
    for (const Place& place : places)
        if (place.distance <= nearest + kAlike && (!chosen || offTime(place) < offTime(*chosen)))
            chosen = &place;
    if (!chosen)
        return {arm};
    QVector<QPointF> points = samples.mid(0, chosen->segment + 1);
    const QPointF onPath
        = samples[chosen->segment] + (samples[chosen->segment + 1] - samples[chosen->segment]) * chosen->along;
    if (onPath != points.last())
        points << onPath;
    if (QLineF(onPath, arm).length() > 1e-6)
        points << arm;
    return points;
}

// The move's tool path seen from above in millimetres, as far as the arm
// went: all of it, or, when a pause or stop cut it short, to where the arm
// stood then. That place is known from the rest of the move after a pause,
// or from `armAt` for a move the arm stands on now; otherwise it is
// reckoned from the time the move had.
QVector<QPointF> travelledPath(const std::vector<Move>& moves, std::size_t index, const std::optional<QPointF>& armAt)
{
    const QVector<QPointF>& samples = moves[index].path;
    const double share = shareTravelled(moves[index]);
    if (samples.isEmpty() || share >= 1.0)
        return samples;
    const double reach = share * double(samples.size() - 1);
    std::optional<QPointF> stood = wentOnFrom(moves, index);
    if (!stood)
        stood = armAt;
    return stood ? cutWhereTheArmStood(samples, reach, *stood) : cutByTime(samples, reach);
}

} // namespace

void ToolPathChart::showMoves(const nlohmann::json& events, const std::optional<QPointF>& armAt)
{
    showPath(ToolPathMoves::of(events), armAt);
}

void ToolPathChart::showPath(const ToolPathMoves& toolPath, const std::optional<QPointF>& armAt)
{
    QChart* c = chart();
    c->removeAllSeries();
    m_series.clear();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    m_arcStretches = m_travelStretches = 0;
    m_framed = false;

    const std::vector<Move>& moves = toolPath.moves();
    // The arm stands on the last move only.
    std::size_t lastMove = moves.size();
    for (std::size_t index = 0; index < moves.size(); ++index)
        if (moves[index].hasPath)
            lastMove = index;

    // Consecutive moves of the same kind make one stretch, a series of its
    // own. Its points are gathered first and given to it at once, once the
    // axes are set (showPoints): a series in a chart that grows a point at
    // a time copies them all for every point.
    bool currentArc = false;
    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
    for (std::size_t index = 0; index < moves.size(); ++index) {
        const Move& move = moves[index];
        if (!move.hasPath)
            continue;
        if (m_series.empty() || move.arc != currentArc) {
            auto* series = new QLineSeries;
            QPen pen(move.arc ? kArcColour : kTravelColour);
            pen.setWidthF(move.arc ? 2.5 : 1.5);
            series->setPen(pen);
            series->setName(move.arc ? tr("Arc on") : tr("Arc off"));
            c->addSeries(series);
            QVector<QPointF> points;
            // A new stretch starts where the last one ended.
            if (!m_series.empty() && !m_series.back().second.isEmpty())
                points << m_series.back().second.last();
            m_series.emplace_back(series, points);
            currentArc = move.arc;
            ++(move.arc ? m_arcStretches : m_travelStretches);
        }
        const QVector<QPointF> path = travelledPath(moves, index, index == lastMove ? armAt : std::nullopt);
        for (const QPointF& point : path) {
            minX = std::min(minX, point.x()), maxX = std::max(maxX, point.x());
            minY = std::min(minY, point.y()), maxY = std::max(maxY, point.y());
        }
        m_series.back().second += path;
    }
    showLegend();
    if (m_series.empty() || minX > maxX)
        return;
    m_frame = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
    m_framed = true;
    auto* xAxis = new QValueAxis;
    auto* yAxis = new QValueAxis;
    xAxis->setTitleText(QStringLiteral("x"));
    yAxis->setTitleText(QStringLiteral("y"));
    c->addAxis(xAxis, Qt::AlignBottom);
    c->addAxis(yAxis, Qt::AlignLeft);
    for (const auto& [line, points] : m_series) {
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
    }
    fitAxes();
    // The points come last: each change of the axes or the size lays every
    // series out anew, and a long run's path has hundreds of thousands.
    showPoints(true);
}

void ToolPathChart::showPoints(bool shown)
{
    for (const auto& [line, points] : m_series)
        line->replace(shown ? points : QVector<QPointF>());
}

void ToolPathChart::showLegend()
{
    // One entry for each colour, however many stretches it has.
    QLegend* legend = chart()->legend();
    bool arcNamed = false;
    bool travelNamed = false;
    for (QLegendMarker* marker : legend->markers()) {
        const auto* series = static_cast<const QLineSeries*>(marker->series());
        bool& named = series->pen().color() == kArcColour ? arcNamed : travelNamed;
        marker->setVisible(!named);
        named = true;
    }
    legend->setVisible(arcNamed || travelNamed);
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
    // a first grab() delivers it, so the chart is laid out for `size`,
    // without its points for the layout's sake (showPath); the second
    // draws it.
    showPoints(false);
    grab();
    showPoints(true);
    return grab().save(file);
}
