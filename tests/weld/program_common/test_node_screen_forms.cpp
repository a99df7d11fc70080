// The look the node screens' forms set in their style sheets: every sheet
// parses (Qt drops one it cannot parse whole, with a warning, each time the
// screen is styled), and every title label shows the marker its sheet names.

#include <QApplication>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <functional>

#include <gtest/gtest.h>
#include <velk_scope/reference_host.h>

#include "positioning/approach/approach_program_node_view.h"
#include "positioning/exit/exit_program_node_view.h"
#include "positioning/initial/initial_program_node_view.h"
#include "positioning/transition/transition_program_node_view.h"
#include "program_root/multi_weld/multi_weld_program_node_view.h"
#include "program_root/weld/weld_program_node_view.h"
#include "program_root/weld_patterns/weld_patterns_program_node_view.h"
#include "seam/bind/bind_program_node_view.h"
#include "seam/circular/circular_program_node_view.h"
#include "seam/intersection_line/intersection_line_program_node_view.h"
#include "seam/linear/linear_program_node_view.h"
#include "spot/spot/spot_program_node_view.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_view.h"
#include "support/message_collector.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_view.h"
#include "weld_start/weld_start/weldstart_program_node_view.h"
#include "widgets/plu_label.h"

namespace {

using tesk::velk_scope::ReferenceHost;

// Qt's warnings about style sheets while it is alive.
class StyleWarnings
{
public:
    QStringList taken() const { return m_collector.messages(); }

private:
    test_support::MessageCollector m_collector{[](QtMsgType, const QString& message) {
        return message.contains(QStringLiteral("stylesheet"), Qt::CaseInsensitive)
            || message.contains(QStringLiteral("style sheet"), Qt::CaseInsensitive);
    }};
};

// A screen of a type built, without a node, into a shown container, as the
// host builds it; every widget of it styled.
struct ShownScreen
{
    ShownScreen()
    {
        container.resize(1024, 700);
        new QVBoxLayout(&container);
    }

    template <typename View>
    QWidget* build()
    {
        auto* view = new View(host.viewApiProvider(), nullptr); // owned by the container once built
        view->buildUi(reinterpret_cast<long>(&container), nullptr);
        container.show();
        for (QWidget* widget : view->template findChildren<QWidget*>())
            widget->ensurePolished();
        QApplication::processEvents();
        return view;
    }

    ReferenceHost host;
    QWidget container;
};

// The marker a label's own style sheet names ("PluLabel::PluLabelShape_X"),
// or nothing.
QString namedShape(const PluLabel* label)
{
    static const QRegularExpression shape(QStringLiteral("PluLabel::(PluLabelShape_\\w+)"));
    const auto match = shape.match(label->styleSheet());
    return match.hasMatch() ? match.captured(1) : QString();
}

QString shownShape(const PluLabel* label)
{
    const QMetaEnum shapes = QMetaEnum::fromType<PluLabel::PluLabelShape>();
    return QString::fromLatin1(shapes.valueToKey(label->shape()));
}

template <typename View>
QWidget* build(ShownScreen& shelf)
{
    return shelf.build<View>();
}

} // namespace

TEST(NodeScreenForms, StyleSheetsParseAndTitleLabelsShowTheirMarker)
{
    using Marker = std::pair<const char*, const char*>; // label, shape
    struct Screen
    {
        const char* name;
        std::function<QWidget*(ShownScreen&)> build;
        // Markers the form sets in a sheet the screen later replaces.
        std::vector<Marker> markers;
    };
    const Marker addRowCaption{"lbl_add_newnode_title", "PluLabelShape_Left_Point"};
    const std::vector<Screen> screens{
        {"weld program root", build<WeldProgramNodeView>, {}},
        {"weld pattern", build<WeldPatternsProgramNodeView>, {}},
        {"multi-layer pass", build<MultiWeldProgramNodeView>, {}},
        {"safe point", build<InitialProgramNodeView>, {addRowCaption}},
        {"approach point", build<ApproachProgramNodeView>, {addRowCaption}},
        {"exit point", build<ExitProgramNodeView>, {addRowCaption}},
        {"transition point", build<TransitionProgramNodeView>, {}},
        {"weld start", build<WeldStartProgramNodeView>, {addRowCaption}},
        {"weld parameters", build<WeldParametersProgramNodeView>, {}},
        {"linear seam segment", build<LinearProgramNodeView>, {addRowCaption}},
        {"circular seam segment", build<CircularProgramNodeView>, {addRowCaption}},
        {"bind point", build<BindProgramNodeView>, {{"label_13", "PluLabelShape_Left_Point"}}},
        {"intersection line", build<IntersectionLineProgramNodeView>, {}},
        {"spot point", build<SpotProgramNodeView>, {}},
        {"spot-weld project", build<SpotWeldProjectProgramNodeView>, {}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        ShownScreen shelf;
        StyleWarnings warnings;
        QWidget* view = screen.build(shelf);
        EXPECT_EQ(warnings.taken().join("\n").toStdString(), "");
        for (const PluLabel* label : view->findChildren<PluLabel*>()) {
            const QString named = namedShape(label);
            if (!named.isEmpty()) {
                EXPECT_EQ(shownShape(label).toStdString(), named.toStdString()) << label->objectName().toStdString();
            }
        }
        for (const auto& [name, shape] : screen.markers) {
            const auto* label = view->findChild<PluLabel*>(QString::fromLatin1(name));
            ASSERT_TRUE(label) << name;
            EXPECT_EQ(shownShape(label).toStdString(), shape) << name;
        }
    }
}
