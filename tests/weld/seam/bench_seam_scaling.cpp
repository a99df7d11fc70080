// Writing the script of one weld start with 1,000 and with 5,000 plain
// linear seams; prints both times and their ratio. Each seam's questions
// (does it end the arc, where does it start) are answered from one pass
// over the weld start's children, so five times the seams should take about
// five times as long. Not a test: run it by hand under the port lock (its
// installation node reaches for the controller's ports).

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "seam_host.h"

using namespace seam_test;

namespace {

double writeSeconds(int seams)
{
    SeamHost fixture;
    fixture.weldStart->weldstart_pose = std::vector<double>{0, 0, 0.1, 3.14159265358979, 0, 0};
    for (int i = 0; i < seams; ++i) {
        auto linear = fixture.addLinear();
        linear->identity().setNumber(static_cast<short>(i % 30000));
        linear->endPose = std::vector<double>{0.001 * (i + 1), 0, 0.1, 3.14159265358979, 0, 0};
        linear->endJoints = std::vector<double>(6, 0.0);
        linear->nodeIsDefine = true;
    }
    QElapsedTimer timer;
    timer.start();
    const std::string script = fixture.host.generateScript();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double thousand = writeSeconds(1000);
    const double fiveThousand = writeSeconds(5000);
    std::printf("1000 plain seams:  %.3f s\n", thousand);
    std::printf("5000 plain seams:  %.3f s\n", fiveThousand);
    std::printf("ratio 5000 / 1000: %.1f\n", thousand > 0 ? fiveThousand / thousand : 0.0);
    return 0;
}
