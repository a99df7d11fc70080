// Writing the script of a spot-weld project of 1,000 spot points in device
// form while the installation holds 2,000 process rows: each spot looks up
// the default row for its end values. Prints the time. Not a test: run it by
// hand under the port lock (its installation node reaches for the
// controller's ports).

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "installation/process_rows/process_parameter_rows.h"
#include "spot/spot_test_host.h"

using namespace spot_test;

namespace {

constexpr int kSpots = 1000;
constexpr int kRows = 2000;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SpotHost host(true);
    host.setInstallation("communicationTypeIndex", 1);
    std::vector<std::string> rows;
    for (int id = 1; id <= kRows; ++id) {
        weld_common_datatype::weld_node_management::CraftParam row;
        row.id = static_cast<uint16_t>(id);
        row.craft_speed = 10;
        row.craft_current = 180;
        row.craft_voltage = 22;
        row.craft_off_current = 90;
        row.craft_off_voltage = 18;
        row.craft_arc_extinguishing_time = 0.2;
        rows.push_back(ProcessParameterRows::formatArc(row));
    }
    auto install = std::dynamic_pointer_cast<WeldInstallationNode>(host.host.installationNode());
    install->processParameters = rows;
    install->defaultId = kRows;

    const auto root = host.addRoot();
    SpotHost::of<WeldProgramNodeContribution>(root)->weldImitateRun = false;
    const auto project = host.addProject(root);
    for (int i = 0; i < kSpots; ++i) {
        const auto spot = project->addChild(host.make<SpotProgramNodeService>());
        auto contribution = SpotHost::of<SpotProgramNodeContribution>(spot);
        contribution->setNumber(static_cast<short>(i));
        contribution->chkSpotStandardParamClicked = false;
    }
    QElapsedTimer timer;
    timer.start();
    const std::string script = host.host.generateScript();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%d spots, %d process rows, device form: %.3f s, %zu lines\n", kSpots, kRows, seconds,
        static_cast<std::size_t>(std::count(script.begin(), script.end(), '\n')));
    return 0;
}
