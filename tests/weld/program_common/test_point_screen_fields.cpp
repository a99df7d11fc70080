// The field tables of the node screens against their forms: every widget a
// screen's table binds by name must be on the screen's form, or the field
// silently neither shows nor stores its value. One row per screen.

#include <QLineEdit>
#include <QVBoxLayout>
#include <functional>

#include <gtest/gtest.h>
#include <velk_scope/reference_host.h>

#include "positioning/approach/approach_program_node_view.h"
#include "positioning/exit/exit_program_node_view.h"
#include "positioning/initial/initial_program_node_view.h"
#include "positioning/transition/transition_program_node_view.h"
#include "program_root/multi_weld/multi_weld_program_node_view.h"
#include "seam/bind/bind_program_node_view.h"
#include "seam/circular/circular_program_node_view.h"
#include "seam/linear/linear_program_node_view.h"
#include "spot/spot/spot_program_node_view.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_view.h"
#include "weld_start/weld_start/weldstart_program_node_view.h"

namespace {

using tesk::velk_scope::ReferenceHost;

// A host and the container it builds a screen into.
struct ScreenShelf
{
    ScreenShelf() { new QVBoxLayout(&container); }

    ReferenceHost host;
    QWidget container;
};

// Builds the screen of a type without a node, as the host does first, and
// asks it which of its named widgets its form lacks.
template <typename View>
QStringList missingOn(ScreenShelf& shelf)
{
    auto* view = new View(shelf.host.viewApiProvider()); // owned by the container once built
    view->buildUi(reinterpret_cast<long>(&shelf.container), nullptr);
    return view->missingWidgets();
}

TEST(ScreenFieldTables, EveryNamedWidgetIsOnTheScreensForm)
{
    struct Screen
    {
        const char* name;
        std::function<QStringList(ScreenShelf&)> missing;
    };
    const std::vector<Screen> screens{
        {"safe point", missingOn<InitialProgramNodeView>},
        {"approach point", missingOn<ApproachProgramNodeView>},
        {"exit point", missingOn<ExitProgramNodeView>},
        {"transition point", missingOn<TransitionProgramNodeView>},
        {"spot point", missingOn<SpotProgramNodeView>},
        {"spot-weld project", missingOn<SpotWeldProjectProgramNodeView>},
        {"bind point", missingOn<BindProgramNodeView>},
        {"weld start", missingOn<WeldStartProgramNodeView>},
        {"linear seam segment", missingOn<LinearProgramNodeView>},
        {"circular seam segment", missingOn<CircularProgramNodeView>},
        {"multi-layer pass", missingOn<MultiWeldProgramNodeView>},
    };
    for (const Screen& screen : screens) {
        ScreenShelf shelf;
        EXPECT_EQ(screen.missing(shelf).join(", ").toStdString(), "") << screen.name;
    }
}

// A screen whose table names what its form does not have.
class HalfFormScreen : public PointScreen
{
public:
    explicit HalfFormScreen(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
        : PointScreen(std::move(api), nullptr)
    { }

protected:
    void setupForm() override
    {
        new QLineEdit(this);
        findChild<QLineEdit*>()->setObjectName("le_speed");
    }
    PointScreenFields declareFields() override
    {
        PointScreenFields fields;
        fields.numbers.add({"le_speed", "lbl_speed_unit", ScreenFieldTable::Kind::Speed, 0, 0, {}, {}});
        fields.chooseBlend = [](bool) {};
        return fields;
    }
};

TEST(ScreenFieldTables, ANameTheFormLacksIsReportedAndTheRestStillBuilds)
{
    ScreenShelf shelf;
    const QStringList missing = missingOn<HalfFormScreen>(shelf);
    EXPECT_TRUE(missing.contains("lbl_speed_unit"));
    EXPECT_TRUE(missing.contains("rdo_blend")) << "a part the table declares brings its widgets";
    EXPECT_TRUE(missing.contains("pbn_edit_point"));
    EXPECT_FALSE(missing.contains("le_speed"));
    EXPECT_FALSE(missing.contains("pbn_moveJ")) << "no move-type part declared";
}

} // namespace
