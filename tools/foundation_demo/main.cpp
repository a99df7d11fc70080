// A look at the plug-in's foundation without a teach pendant: what the three
// built-in welder models command for a few currents and voltages, the
// identity record a node gets, and the crescent and trapezoid weave paths
// the linear seam computes between two taught poses.

#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <vector>

#include <velk_sdk/robot_proxy.h>

#include "foundation/artsen350.h"
#include "foundation/cpve500.h"
#include "foundation/otcmd350.h"
#include "foundation/weave_param.h"
#include "foundation/weld_node_manage.h"
#include "foundation/weldmanagementfactory.h"
#include "weave/crescentweave.h"
#include "weave/weldmathfactory.h"

namespace {

using Pose = std::vector<double>;

// The commands go out on a 0-10 V analog output; a model's formula can ask
// for more than the output gives, and the table says so.
constexpr double kAnalogOutputMin = 0.0;
constexpr double kAnalogOutputMax = 10.0;

void printCommand(double volts)
{
    const bool outside = volts < kAnalogOutputMin || volts > kAnalogOutputMax;
    std::printf("  %13.4f%c", volts, outside ? '*' : ' ');
}

void printConversions()
{
    struct Model
    {
        const char* name;
        std::unique_ptr<WelderClass> welder;
    };
    Model models[] = {{"Atsen 350", std::make_unique<Artsen350>()}, {"OTC CPVE 500", std::make_unique<Cpve500>()},
        {"OTC DM 350", std::make_unique<Otcmd350>()}};

    std::printf("Welding current (A) to analog command value\n");
    std::printf("  %8s", "A");
    for (const auto& model : models)
        std::printf("  %14s", model.name);
    std::printf("\n");
    for (double current : {0.0, 30.0, 67.0, 110.0, 180.0, 300.0, 550.0}) {
        std::printf("  %8.1f", current);
        for (auto& model : models)
            printCommand(model.welder->currentConversion(current));
        std::printf("\n");
    }

    std::printf("\nWelding voltage (V) to analog command value\n");
    std::printf("  %8s", "V");
    for (const auto& model : models)
        std::printf("  %14s", model.name);
    std::printf("\n");
    for (double voltage : {0.0, 12.0, 12.3, 13.0, 20.0, 25.0, 50.0}) {
        std::printf("  %8.1f", voltage);
        for (auto& model : models)
            printCommand(model.welder->voltageConversion(voltage));
        std::printf("\n");
    }
    std::printf("\n  * beyond the %.0f to %.0f V of the analog output: more than the output can command\n",
        kAnalogOutputMin, kAnalogOutputMax);
}

void printIdentity()
{
    using namespace weld_common_datatype::weld_node_management;
    const auto holder = WeldManagementFactory::getWeldManageInstance()->createWeldNodeManage();
    const auto record = holder->getWeldNodeInformationPtr(INITIAL_NODE);
    std::printf("\nIdentity record of a safe point node\n");
    std::printf("  display name: \"%s\"\n  type id:      \"%s\"\n  basic name:   \"%s\"\n  reserved:     \"%s\"\n",
        record->displayName.c_str(), record->typeId.c_str(), record->basicName.c_str(), record->reserved.c_str());
}

void printPose(const Pose& pose)
{
    std::printf(
        "  (%9.6f, %9.6f, %9.6f | %8.5f, %8.5f, %8.5f)\n", pose[0], pose[1], pose[2], pose[3], pose[4], pose[5]);
}

void printPath(const char* title, const std::vector<Pose>& path)
{
    std::printf("\n%s: %zu poses (m, rad)\n", title, path.size());
    for (const auto& pose : path)
        printPose(pose);
}

void printWeavePaths()
{
    // A 12.5 mm seam along base x, torch pointing straight down.
    const double pi = 3.141592653589793;
    const Pose start = {0.400, 0.000, 0.200, pi, 0.0, 0.0};
    const Pose end = {0.4125, 0.000, 0.200, pi, 0.0, 0.0};
    std::printf("\nSeam from");
    printPose(start);
    std::printf("      to");
    printPose(end);

    // The controller's pose maths work on a proxy that never connected.
    const auto proxy = std::make_shared<tesk::velk_sdk::RobotProxy>();
    const auto calculator = std::dynamic_pointer_cast<CrescentWeave>(
        WeldManagementFactory::getWeldManageInstance()->getWeldMathFactory()->createCrescentWeavePtr());

    weld_common_datatype::welder_move::CrescentWeaveParam crescent;
    crescent.step = 0.001;
    crescent.amplitude = 0.002;
    crescent.depth = 0.2;
    crescent.direction = true;
    printPath("Crescent weave (step 1 mm, amplitude 2 mm, depth 0.2)",
        calculator->getWeavePathPointPoseByHoldDistance(start, end, crescent, proxy));

    weld_common_datatype::welder_move::CrescentWeaveParam trapezoid;
    trapezoid.step = 0.004;
    trapezoid.amplitude = 0.0015;
    trapezoid.depth = 0.0;
    trapezoid.hold_distance[0] = 0.001;
    trapezoid.hold_distance[1] = 0.001;
    trapezoid.direction = true;
    printPath("Trapezoid weave (step 4 mm, amplitude 1.5 mm, dwell 1 mm a side)",
        calculator->getWeavePathPointPoseByHoldDistance(start, end, trapezoid, proxy));

    crescent.step = 0.0;
    printPath("Crescent weave with a zero step (no path)",
        calculator->getWeavePathPointPoseByHoldDistance(start, end, crescent, proxy));
}

// The calculators and the factory log for the pendant's debug log; the demo
// prints its own tables and passes on only warnings and worse.
void dropDebugMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(dropDebugMessages);
    QCoreApplication app(argc, argv);

    printConversions();
    printIdentity();
    printWeavePaths();
    return 0;
}
