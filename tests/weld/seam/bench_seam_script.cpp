// Writing the script of a program with 1,000 linear seams (100 mm each),
// once with a crescent weave of 1 mm steps and once without weave; prints
// both times and their ratio. The weave points are computed in the plug-in
// (the pose maths of a robot proxy work without a controller): no
// controller call per point. Not a test: run it by hand under the port lock
// (its installation node reaches for the controller's ports).

#include "seam_host.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace seam_test;

namespace {

constexpr int kSeams = 1000;

double writeSeconds(SeamHost& fixture, int weave, std::size_t* lineCount)
{
    CraftParam row = plainRow();
    row.craft_speed = 12; // 12 mm/s at 10 Hz: a crescent step of 12 / 10 / 1.2 = 1 mm
    row.craft_frequency = 10;
    row.craft_amplitude = 2;
    row.craft_weave = static_cast<uint8_t>(weave);
    fixture.setRows({row});
    QElapsedTimer timer;
    timer.start();
    const std::string script = fixture.host.generateScript();
    const double seconds = timer.nsecsElapsed() / 1e9;
    *lineCount = static_cast<std::size_t>(std::count(script.begin(), script.end(), '\n'));
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SeamHost fixture;
    fixture.weldStart->weldstart_pose = std::vector<double>{0, 0, 0.1, 3.14159265358979, 0, 0};
    for (int i = 0; i < kSeams; ++i) {
        auto linear = fixture.addLinear();
        linear->identity().setNumber(static_cast<short>(i));
        linear->endPose = std::vector<double>{0.1 * (i + 1), 0, 0.1, 3.14159265358979, 0, 0};
        linear->nodeIsDefine = true;
    }
    std::size_t plainLines = 0;
    std::size_t wovenLines = 0;
    const double plain = writeSeconds(fixture, 0, &plainLines);
    const double woven = writeSeconds(fixture, 3, &wovenLines);
    std::printf("%d seams, no weave:       %.3f s, %zu lines\n", kSeams, plain, plainLines);
    std::printf("%d seams, crescent 1 mm:  %.3f s, %zu lines\n", kSeams, woven, wovenLines);
    std::printf("ratio woven / plain:      %.1f\n", plain > 0 ? woven / plain : 0.0);
    return 0;
}
