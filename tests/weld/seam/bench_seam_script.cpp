// Writing the script of a program of 1,000 and of 5,000 linear seams (100 mm
// each), once with a crescent weave of 1 mm steps and once without weave;
// prints the minimum and median of a few writes, the woven / plain ratio and
// how the time grows from 1,000 to 5,000 seams (5 for linear growth). The
// weave points are computed in the plug-in (the pose maths of a robot proxy
// work without a controller): no controller call per point. Not a test: run
// it by hand in a network namespace of its own (its installation node reaches
// for the controller's ports).

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "seam_host.h"

using namespace seam_test;

namespace {

struct Timing
{
    double minimum = 0.0;
    double median = 0.0;
    std::size_t lines = 0;
};

Timing timeWrites(SeamHost& fixture, int weave, int repeats)
{
    CraftParam row = plainRow();
    row.craft_speed = 12; // 12 mm/s at 10 Hz: a crescent step of 12 / 10 / 1.2 = 1 mm
    row.craft_frequency = 10;
    row.craft_amplitude = 2;
    row.craft_weave = static_cast<uint8_t>(weave);
    fixture.setRows({row});
    std::vector<double> seconds;
    Timing timing;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::string script = fixture.host.generateScript();
        seconds.push_back(timer.nsecsElapsed() / 1e9);
        timing.lines = static_cast<std::size_t>(std::count(script.begin(), script.end(), '\n'));
    }
    std::sort(seconds.begin(), seconds.end());
    timing.minimum = seconds.front();
    timing.median = seconds[seconds.size() / 2];
    return timing;
}

struct ProgramTimings
{
    Timing plain;
    Timing woven;
};

ProgramTimings timeProgram(int seams, int repeats)
{
    SeamHost fixture;
    fixture.weldStart->weldstart_pose = std::vector<double>{0, 0, 0.1, 3.14159265358979, 0, 0};
    for (int i = 0; i < seams; ++i) {
        auto linear = fixture.addLinear();
        linear->identity().setNumber(static_cast<short>(i));
        linear->endPose = std::vector<double>{0.1 * (i + 1), 0, 0.1, 3.14159265358979, 0, 0};
        linear->endJoints = std::vector<double>(6, 0.0);
        linear->nodeIsDefine = true;
    }
    return {timeWrites(fixture, 0, repeats), timeWrites(fixture, 3, repeats)};
}

void print(int seams, const char* kind, const Timing& timing)
{
    std::printf("%5d seams, %-14s min %8.1f ms, median %8.1f ms, %zu lines\n", seams, kind, timing.minimum * 1e3,
        timing.median * 1e3, timing.lines);
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const ProgramTimings thousand = timeProgram(1000, 7);
    const ProgramTimings fiveThousand = timeProgram(5000, 3);
    print(1000, "no weave:", thousand.plain);
    print(1000, "crescent 1 mm:", thousand.woven);
    print(5000, "no weave:", fiveThousand.plain);
    print(5000, "crescent 1 mm:", fiveThousand.woven);
    std::printf("woven / plain (medians):       %.1f at 1,000 seams, %.1f at 5,000\n",
        ratio(thousand.woven.median, thousand.plain.median),
        ratio(fiveThousand.woven.median, fiveThousand.plain.median));
    std::printf("5,000 / 1,000 seams (medians): %.1f no weave, %.1f crescent (5.0 is linear)\n",
        ratio(fiveThousand.plain.median, thousand.plain.median),
        ratio(fiveThousand.woven.median, thousand.woven.median));
    return 0;
}
