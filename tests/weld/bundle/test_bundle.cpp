// weld.so loaded as a bundle through the framework, as the pendant loads it.
#include <QImage>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <cppmicroservices/bundle_activator.h>
#include <cppmicroservices/framework.h>
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <velk_scope/installation_node_service.h>
#include <velk_scope/program_contribution_configuration.h>
#include <velk_scope/program_node_service.h>

#include "installation/weld_installation_node_service.h"
#include "positioning/approach/approach_program_node_service.h"
#include "positioning/exit/exit_program_node_service.h"
#include "positioning/initial/initial_program_node_service.h"
#include "positioning/transition/transition_program_node_service.h"
#include "program_root/multi_weld/multi_weld_program_node_service.h"
#include "program_root/weld/weld_program_node_service.h"
#include "program_root/weld_patterns/weld_patterns_program_node_service.h"
#include "seam/bind/bind_program_node_service.h"
#include "seam/circular/circular_program_node_service.h"
#include "seam/intersection_line/intersection_line_program_node_service.h"
#include "seam/linear/linear_program_node_service.h"
#include "spot/spot/spot_program_node_service.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_service.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_service.h"
#include "weld_start/weld_start/weldstart_program_node_service.h"

using cppmicroservices::any_cast;
using tesk::velk_scope::InstallationNodeService;
using tesk::velk_scope::ProgramNodeService;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

// Declared here so that weldLibrary() can take its address. C linkage keeps the name unmangled,
// the same spelling that the dlsym lookups in this file pass as text.
extern "C" void _us_destroy_activator_weld(cppmicroservices::BundleActivator*);

/// weld.so in $WELD_BIN_DIR; without it, the weld.so this program is linked with.
std::string weldLibrary()
{
    // The folder is joined as given and not checked: /opt/weld gives /opt/weld/weld.so, and a
    // wrong folder shows up later, when the bundle is installed or an entry point looked up.
    if (const char* folder = std::getenv("WELD_BIN_DIR"))
        return std::string(folder) + "/weld.so";
    // Zeroed because the result of dladdr is not looked at: if it fails, dli_fname is still null
    // and the bare name weld.so is returned.
    Dl_info info{};
    // dladdr tells which loaded object an address lies in, so the address of a function of the
    // library leads to the path the library was loaded from.
    dladdr(reinterpret_cast<void*>(&_us_destroy_activator_weld), &info);
    return info.dli_fname ? info.dli_fname : "weld.so";
}

// The program-node services in the order the host must see them.
const std::vector<std::string> kProgramNodeNames{"22WeldProgramNodeService", "30WeldPatternsProgramNodeService",
    "26ApproachProgramNodeService", "22ExitProgramNodeService", "32WeldParametersProgramNodeService",
    "27WeldStartProgramNodeService", "24LinearProgramNodeService", "26CircularProgramNodeService",
    "22BindProgramNodeService", "25InitialProgramNodeService", "22SpotProgramNodeService",
    "28TransitionProgramNodeService", "33SpotWeldProjectProgramNodeService", "27MultiWeldProgramNodeService",
    "34IntersectionLineProgramNodeService"};

// Finds a C function of weld.so by name and returns it as the pointer type the caller names.
// Nothing can check that type against the real function, so it must match the function's
// signature. The result is null both when the library is not loaded and when it has no such
// symbol.
template <typename Entry>
Entry entryPoint(const char* name)
{
    // RTLD_NOLOAD gives a handle only if the library is in the process already. The tests thus ask
    // the copy in use, with its present state, and do not load one by asking.
    void* library = dlopen(weldLibrary().c_str(), RTLD_NOW | RTLD_NOLOAD);
    void* address = library ? dlsym(library, name) : nullptr;
    // Even with RTLD_NOLOAD a successful dlopen adds a reference, which is given back here. The
    // address stays good only as long as something else keeps the library loaded, such as the
    // started bundle or this program's own link to it.
    if (library)
        dlclose(library);
    // C++ leaves a cast from an object pointer to a function pointer to the platform; POSIX needs
    // it to work for what dlsym returns.
    return reinterpret_cast<Entry>(address);
}

} // namespace

// Gives each test a framework of its own with weld.so installed and started. GoogleTest makes a
// new fixture object per test, so a test may stop the bundle without upsetting the next.
class WeldBundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // at(0) throws when nothing was installed, which fails the test here rather than at some
        // later use of an empty handle.
        bundle = framework.InstallBundles(weldLibrary()).at(0);
        bundle.Start();
    }

    // Searches the registered program-node services for the first whose Name property equals
    // `name` and fetches it through the framework; null when there is none. The any_cast throws if
    // a service carries a Name that is not a std::string.
    std::shared_ptr<ProgramNodeService> programNodeService(const std::string& name) const
    {
        for (const auto& reference : context.GetServiceReferences<ProgramNodeService>()) {
            if (any_cast<std::string>(reference.GetProperty("Name")) == name)
                return context.GetService(reference);
        }
        return nullptr;
    }

    // The order of these members matters: the context is made from the framework, so the framework
    // must be declared first. Destruction runs the other way, and the bundle and context handles
    // go before it.
    cppmicroservices::Framework framework;
    cppmicroservices::BundleContext context = framework.GetBundleContext();
    cppmicroservices::Bundle bundle;
};

// Sixteen is the one installation service plus the fifteen names of kProgramNodeNames. The two
// kinds are registered under different interfaces, so they are fetched apart.
TEST_F(WeldBundle, RegistersTheSixteenServicesInOrderWithTheirProperties)
{
    EXPECT_EQ(bundle.GetSymbolicName(), "weld");

    const auto installations = context.GetServiceReferences<InstallationNodeService>();
    // ASSERT rather than EXPECT, since installations[0] is read from here on.
    ASSERT_EQ(installations.size(), 1u);
    EXPECT_EQ(any_cast<std::string>(installations[0].GetProperty("Name")), "27WeldInstallationNodeService");

    const auto programNodes = context.GetServiceReferences<ProgramNodeService>();
    std::vector<std::string> names;
    for (const auto& reference : programNodes) {
        names.push_back(any_cast<std::string>(reference.GetProperty("Name")));
        // The framework hands out service ids in rising order, so a greater id means a later
        // registration.
        EXPECT_GT(reference.GetServiceId(), installations[0].GetServiceId()) << "the installation comes first";
    }
    // Comparing whole vectors checks count and order too: the same fifteen names with two of them
    // swapped would fail.
    EXPECT_EQ(names, kProgramNodeNames);

    // References to different interfaces are different types; their common base lets one loop
    // check the properties all sixteen share.
    std::vector<cppmicroservices::ServiceReferenceBase> all(installations.begin(), installations.end());
    all.insert(all.end(), programNodes.begin(), programNodes.end());
    for (const auto& reference : all) {
        SCOPED_TRACE(reference.GetProperty("Name").ToString());
        EXPECT_EQ(reference.GetBundle(), bundle);
        EXPECT_EQ(reference.GetProperty("VendorName").Type(), typeid(std::string));
        EXPECT_EQ(any_cast<std::string>(reference.GetProperty("VendorName")), "velk-robotics");
        // The type is checked before the value is read, because any_cast wants the exact type and
        // throws otherwise. With a Version of "0" as text, this message is recorded before the
        // next line throws.
        EXPECT_EQ(reference.GetProperty("Version").Type(), typeid(int)) << "a number, not a text";
        EXPECT_EQ(any_cast<int>(reference.GetProperty("Version")), 0);
    }
}

// The names are what typeid gives under the Itanium C++ ABI for a class outside any namespace: the
// length of its name, then the name. LinearProgramNodeService has 24 letters, hence
// 24LinearProgramNodeService. Renaming such a class or moving it into a namespace changes the
// string and fails this test.
TEST_F(WeldBundle, EachNameIsTheRunTimeTypeNameOfItsService)
{
    for (const auto& reference : context.GetServiceReferences<ProgramNodeService>()) {
        const auto service = context.GetService(reference);
        ASSERT_TRUE(service);
        // Dereferencing the pointer makes typeid look at the object itself, so this is the name of
        // the concrete class, not of the ProgramNodeService interface.
        EXPECT_EQ(typeid(*service).name(), any_cast<std::string>(reference.GetProperty("Name")));
    }
    const auto installation = context.GetService(context.GetServiceReference<InstallationNodeService>());
    ASSERT_TRUE(installation);
    EXPECT_STREQ(typeid(*installation).name(), "27WeldInstallationNodeService");

    // Ties each text to the class declared in the headers; the loop above would still pass if a
    // class and its Name property were changed together. Pointers are stored because type_info
    // cannot be copied, and the objects they point to last until the program ends.
    const std::map<std::string, const std::type_info*> classes{
        {"22WeldProgramNodeService", &typeid(WeldProgramNodeService)},
        {"30WeldPatternsProgramNodeService", &typeid(WeldPatternsProgramNodeService)},
        {"26ApproachProgramNodeService", &typeid(ApproachProgramNodeService)},
        {"22ExitProgramNodeService", &typeid(ExitProgramNodeService)},
        {"32WeldParametersProgramNodeService", &typeid(WeldParametersProgramNodeService)},
        {"27WeldStartProgramNodeService", &typeid(WeldStartProgramNodeService)},
        {"24LinearProgramNodeService", &typeid(LinearProgramNodeService)},
        {"26CircularProgramNodeService", &typeid(CircularProgramNodeService)},
        {"22BindProgramNodeService", &typeid(BindProgramNodeService)},
        {"25InitialProgramNodeService", &typeid(InitialProgramNodeService)},
        {"22SpotProgramNodeService", &typeid(SpotProgramNodeService)},
        {"28TransitionProgramNodeService", &typeid(TransitionProgramNodeService)},
        {"33SpotWeldProjectProgramNodeService", &typeid(SpotWeldProjectProgramNodeService)},
        {"27MultiWeldProgramNodeService", &typeid(MultiWeldProgramNodeService)},
        {"34IntersectionLineProgramNodeService", &typeid(IntersectionLineProgramNodeService)},
        {"27WeldInstallationNodeService", &typeid(WeldInstallationNodeService)},
    };
    for (const auto& [name, type] : classes)
        EXPECT_STREQ(type->name(), name.c_str());
}

// One row per program-node service. The service is found by its type name, then asked for its
// identity and made to fill in a configuration, from which the insert rules are read back.
TEST_F(WeldBundle, ProgramNodeTypesIdentifyThemselvesAndTheirInsertRules)
{
    const struct
    {
        std::string name, id, title, icon;
        bool userInsertable;
        bool childrenAllowed;
        // Also decides which checks run: with 0 the configuration must report itself unrestricted
        // and its list must be empty, and firstChild and lastChild are not looked at.
        std::size_t children; // 0: no list of allowed children
        std::string firstChild, lastChild;
    } cases[] = {
        {"22WeldProgramNodeService", "WeldNode", "weld", ":/icons/weld_normal_icon.png", true, true, 20,
            "WeldParamNode", "ScriptNode"},
        {"30WeldPatternsProgramNodeService", "WeldPatternsNode", "WeldPattern", "img:node-comment.png", false, true, 22,
            "WaypointNode", "ScriptNode"},
        {"27MultiWeldProgramNodeService", "MultiWeld", "MultiWeld", "img:node-comment.png", false, false, 0, "", ""},
        {"27WeldStartProgramNodeService", "WeldStartNode", "WeldStart", "img:node-comment.png", false, true, 21,
            "WeldParamNode", "SpotPoint"},
        {"32WeldParametersProgramNodeService", "WeldParamNode", "WeldParam", ":/icons/parameter_normal_icon.png", false,
            false, 0, "", ""},
        {"24LinearProgramNodeService", "LinearNode", "Linear", "img:node-comment.png", false, false, 0, "", ""},
        {"26CircularProgramNodeService", "CircularNode", "Circular", "img:node-comment.png", false, false, 0, "", ""},
        {"22BindProgramNodeService", "BindNode", "Bind", "img:node-comment.png", false, false, 0, "", ""},
        {"34IntersectionLineProgramNodeService", "IntersectionLine", "IntersectionLine", "img:node-comment.png", false,
            false, 0, "", ""},
        {"26ApproachProgramNodeService", "ApproachNode", "Approach", "img:node-comment.png", false, true, 23,
            "WaypointNode", "SpotPoint"},
        {"22ExitProgramNodeService", "ExitNode", "Exit", "img:node-comment.png", false, false, 0, "", ""},
        {"25InitialProgramNodeService", "InitialNode", "Initial", "img:node-comment.png", false, false, 0, "", ""},
        {"28TransitionProgramNodeService", "Transition", "Transition", "img:node-comment.png", false, false, 0, "", ""},
        {"22SpotProgramNodeService", "SpotPoint", "Spot", "img:node-comment.png", false, false, 0, "", ""},
        {"33SpotWeldProjectProgramNodeService", "SpotWeldProject", "SpotWeldProject", "img:node-comment.png", false,
            true, 19, "SetNode", "ScriptNode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto service = programNodeService(c.name);
        // A failed ASSERT leaves the whole test, not just this pass, so the rows after a missing
        // service go unchecked.
        ASSERT_TRUE(service);
        EXPECT_EQ(service->getId(), c.id);
        EXPECT_EQ(service->getTitle(), c.title);
        EXPECT_EQ(service->getIcon(), c.icon);

        // A new one for each row, so that no rule set by an earlier service can pass for this
        // one's.
        auto configuration = std::make_shared<tesk::velk_scope::ProgramContributionConfiguration>();
        service->configureContribution(configuration);
        EXPECT_EQ(configuration->isUserInsertable(), c.userInsertable);
        EXPECT_EQ(configuration->isChildrenAllowed(), c.childrenAllowed);
        EXPECT_EQ(configuration->isChildrenRestricted(), c.children > 0);
        const auto& children = configuration->getChildrenAllowedOnly();
        // Must stop the test on a mismatch: front() and back() below are undefined on an empty
        // list.
        ASSERT_EQ(children.size(), c.children);
        if (c.children > 0) {
            EXPECT_EQ(children.front(), c.firstChild);
            EXPECT_EQ(children.back(), c.lastChild);
            // The checks of count, first and last entry would miss a Transition in the middle of
            // the list, so it is looked for by itself.
            EXPECT_THAT(children, Not(Contains("Transition")))
                << "transitions come only through the nodes' own commands";
        }
    }
}

// Checks the spot-weld project's list entry by entry, then uses it as the yardstick for the
// approach's list, which holds the same nineteen ids between entries of its own.
TEST_F(WeldBundle, InsertListsNameTheHostsNodeTypesInOrder)
{
    auto configuration = std::make_shared<tesk::velk_scope::ProgramContributionConfiguration>();
    programNodeService("33SpotWeldProjectProgramNodeService")->configureContribution(configuration);
    EXPECT_THAT(configuration->getChildrenAllowedOnly(),
        ElementsAre("SetNode", "SetPayloadNode", "PopupNode", "WaitNode", "TimerNode", "FolderNode", "ProgramHomeNode",
            "HaltNode", "AssignmentNode", "CommentNode", "ThreadNode", "SubProgNode", "CallNode", "LoopNode", "IfNode",
            "ElseIfNode", "ElseNode", "SwitchNode", "ScriptNode"));

    auto approach = std::make_shared<tesk::velk_scope::ProgramContributionConfiguration>();
    programNodeService("26ApproachProgramNodeService")->configureContribution(approach);
    const auto& ids = approach->getChildrenAllowedOnly();
    // Guards the iterator arithmetic below, which needs at least four entries.
    ASSERT_EQ(ids.size(), 23u);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 3),
        (std::vector<std::string>{"WaypointNode", "WeldParamNode", "MoveNode"}));
    // Leaves out the three leading ids and the last one: 23 - 3 - 1 = 19, the length of the list
    // checked above.
    EXPECT_EQ(std::vector<std::string>(ids.begin() + 3, ids.end() - 1), configuration->getChildrenAllowedOnly());
}

TEST_F(WeldBundle, StoppingWithdrawsEveryService)
{
    // The library's own record of its bundle context is set while the bundle runs. It is read
    // through the exported function, as the framework's context would not show it.
    EXPECT_NE(entryPoint<void* (*)()>("_us_get_bundle_context_instance_weld")(), nullptr);

    bundle.Stop();

    EXPECT_TRUE(context.GetServiceReferences("").empty());
    // Looked up afresh after the stop. The library has to be still loaded for this, since
    // entryPoint would otherwise return null and the call would go through it.
    EXPECT_EQ(entryPoint<void* (*)()>("_us_get_bundle_context_instance_weld")(), nullptr);
    // Starting again must register the full set once more. The count is fifteen, not sixteen,
    // because the installation service has another interface.
    bundle.Start();
    EXPECT_EQ(context.GetServiceReferences<ProgramNodeService>().size(), 15u);
}

// Uses no fixture, so no framework loads the library here; the lookups count on weld.so being in
// the process already.
TEST(WeldBundleEntry, DestroyingANullActivatorDoesNothing)
{
    auto create = entryPoint<cppmicroservices::BundleActivator* (*)()>("_us_create_activator_weld");
    auto destroy = entryPoint<void (*)(cppmicroservices::BundleActivator*)>("_us_destroy_activator_weld");
    ASSERT_TRUE(create);
    ASSERT_TRUE(destroy);
    // There is nothing to compare afterwards: the check is that the call returns and the test goes
    // on.
    destroy(nullptr);
    cppmicroservices::BundleActivator* activator = create();
    ASSERT_NE(activator, nullptr);
    // The activator was made by the library, so it goes back to the library's own function rather
    // than to a delete here. It was not started, so there are no services to withdraw.
    destroy(activator);
}

// The paths beginning with a colon are Qt resources, built into a binary and not read from disk. A
// picture left out of the resources or replaced by one of another size fails under its own path.
TEST(WeldIcons, LoadWithTheirSizes)
{
    const struct
    {
        const char* path;
        int width, height;
    } cases[] = {
        {":/icons/12.png", 800, 800},
        {":/icons/Line_normal_jiachang.png", 578, 398},
        {":/icons/Line_normal_red.png", 578, 578},
        {":/icons/about_normal.png", 38, 38},
        {":/icons/circle_all_detech_1.png", 150, 150},
        {":/icons/circle_end_detech_1.png", 150, 150},
        {":/icons/circle_normal_via_green_end_green.png", 180, 180},
        {":/icons/circle_normal_via_green_end_red.png", 180, 180},
        {":/icons/circle_normal_via_red_end_green.png", 180, 180},
        {":/icons/circle_normal_via_red_end_red.png", 180, 180},
        {":/icons/circle_not_detech_1.png", 150, 150},
        {":/icons/circle_via_detech_1.png", 150, 150},
        {":/icons/circular_normal_jiachang.png", 578, 398},
        {":/icons/circular_picture.png", 270, 160},
        {":/icons/confirm_normal.png", 9, 9},
        {":/icons/coordinate.png", 290, 180},
        {":/icons/coordinate_last.png", 350, 220},
        {":/icons/crescent_jiachang.png", 1640, 680},
        {":/icons/default_2_normal.png", 19, 25},
        {":/icons/delete.png", 36, 28},
        {":/icons/delete_2_press.png", 43, 36},
        {":/icons/edit_3_normal.png", 36, 36},
        {":/icons/edit_3_press.png", 36, 36},
        {":/icons/error_normal.png", 9, 9},
        {":/icons/jiaofen.png", 247, 247},
        {":/icons/line_normal_green_1.png", 180, 180},
        {":/icons/line_normal_green_2.png", 180, 180},
        {":/icons/line_normal_red_1.png", 180, 180},
        {":/icons/line_normal_red_2.png", 180, 180},
        {":/icons/linear_detech_1.png", 150, 150},
        {":/icons/linear_not_detech_1.png", 150, 150},
        {":/icons/link_normal.png", 36, 36},
        {":/icons/link_press.png", 36, 36},
        {":/icons/multi_layer_picture.png", 270, 160},
        {":/icons/multi_weld_normal.png", 578, 278},
        {":/icons/parameter-icon.png", 24, 24},
        {":/icons/parameter_normal_icon.png", 26, 26},
        {":/icons/rename.png", 36, 36},
        {":/icons/robot_missing.png", 157, 141},
        {":/icons/sine_normal.png", 800, 800},
        {":/icons/weave_normal_01.png", 600, 600},
        {":/icons/weave_normal_02.png", 600, 472},
        {":/icons/weave_normal_03.png", 600, 600},
        {":/icons/weave_normal_04.png", 200, 200},
        {":/icons/weave_sine_jiachang.png", 1640, 680},
        {":/icons/weld_normal_icon.png", 26, 26},
        {":/icons/weld_normal_tmp.png", 816, 419},
        {":/icons/weld_robot.png", 235, 355},
        {":/icons/weld_state_break.png", 30, 30},
        {":/icons/weld_state_normal.png", 35, 35},
        {":/icons/weld_state_normal_1.png", 30, 30},
        {":/icons/weld_state_running.png", 30, 30},
        {":/robot_missing.png", 157, 141},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QImage image;
        // Naming the format makes Qt read the data as PNG instead of finding out the format
        // itself, so another kind of picture under a .png name fails.
        ASSERT_TRUE(image.load(c.path, "PNG"));
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
    }
    // Both paths are in the table above, whose ASSERT ends the test if either fails to load, so
    // two empty images cannot pass as equal here.
    EXPECT_EQ(QImage(":/robot_missing.png"), QImage(":/icons/robot_missing.png")) << "one picture in two places";
}

// A picture of the robot shows all of it: its outermost rows and columns are
// the white it is drawn on, so nothing of the arm or torch is cut at an edge.
TEST(WeldIcons, RobotPicturesLieWithinTheirFrame)
{
    for (const char* path : {":/icons/robot_missing.png", ":/icons/weld_robot.png"}) {
        SCOPED_TRACE(path);
        QImage image;
        ASSERT_TRUE(image.load(path, "PNG"));
        // RGB32 carries no transparency, so pixel() gives opaque values that can be compared
        // directly with qRgb, whose alpha is 255.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        // Counts edge pixels that are not exactly white; each comparison adds 0 or 1. The corners
        // belong to a row and a column and are counted twice, which does no harm as the sum must
        // be 0. For the 157 by 141 picture, 2 * 157 + 2 * 141 = 596 pixels are read.
        int drawnOnEdge = 0;
        for (int x = 0; x < rgb.width(); ++x)
            for (int y : {0, rgb.height() - 1})
                drawnOnEdge += rgb.pixel(x, y) != qRgb(255, 255, 255);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x : {0, rgb.width() - 1})
                drawnOnEdge += rgb.pixel(x, y) != qRgb(255, 255, 255);
        // EXPECT, so that a fault in the first picture does not keep the second from being
        // checked.
        EXPECT_EQ(drawnOnEdge, 0);
    }
}
