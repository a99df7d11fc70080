// The installation screen opened on stored settings: what it shows, which
// page it picks, what its keyboards accept, and that opening it stores nothing.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "installation/device_service/installation_read_back_worker.h"
#include "support/decimal_comma_locale.h"
#include "support/message_collector.h"
#include "test_view_host.h"
#include "widgets/weldabout.h"

using namespace view_test;

namespace {

class ScreenTest : public ::testing::Test
{
protected:
    ViewHost host;
};

TEST_F(ScreenTest, OpeningShowsStoredSettingsAndStoresNothing)
{
    auto& m = *host.model;
    m.set("prepareTimeParam", 2.5);
    m.set("repeatTimesParam", 4);
    m.set("manualCurrent", 12.5);
    m.set("giveVoltageParam", 21.0);
    m.set("gasOutputIoPort", 9);
    m.set("feedVoltageIoPort", 0);
    m.set("isModifyIoPort", true);
    m.set("buttonIoTypeIndex", 1);
    m.set("workingModeIndex", 1);
    const std::string before = host.stored();

    host.open();
    host.node->openView(); // a second opening changes nothing either

    EXPECT_EQ(host.stored(), before);
    struct Shown
    {
        const char* field;
        const char* text;
    };
    for (const Shown& c : {Shown{"le_prepare_time_para", "2.5"}, Shown{"le_repea_times_para", "4"},
             Shown{"le_manual_give_current", "12.5"}, Shown{"le_manual_give_voltage", "1.4"},
             Shown{"le_voltage_para", "21"}, Shown{"le_current_para", "180"}, Shown{"le_burn_back_time_para", "0.5"}}) {
        EXPECT_EQ(host.edit(c.field)->text(), QString::fromLatin1(c.text)) << c.field;
    }
    EXPECT_EQ(host.combo("cmb_gas")->currentText(), "DO_11");
    EXPECT_EQ(host.combo("cmb_feed_voltage")->currentText(), "VI0");
    EXPECT_EQ(host.combo("cmb_working_mode")->currentText(), "Separate mode");
    EXPECT_TRUE(host.w<QWidget>("frm_arc_port")->isEnabled());
    EXPECT_EQ(host.currentPage("stk_config_type"), "wd_process_config");
    EXPECT_TRUE(host.button("pbn_process_config")->isChecked());
    EXPECT_EQ(host.combo("cmb_arc")->count(), 16) << "fixed items are added once";
}

TEST_F(ScreenTest, SelectorsHoldTheirFixedItems)
{
    host.open();
    EXPECT_EQ(host.combo("cmb_weld_communication")->itemText(0), "IO");
    EXPECT_EQ(host.combo("cmb_weld_communication")->itemText(1), "Modbus TCP");
    EXPECT_EQ(host.combo("cmb_working_mode")->itemText(0), "DC unification");
    EXPECT_EQ(host.combo("cmb_working_mode")->itemText(1), "Separate mode");
    for (const char* name : {"cmb_arc", "cmb_detection", "cmb_run", "cmb_arc_display"}) {
        QComboBox* selector = host.combo(name);
        ASSERT_EQ(selector->count(), 16) << name;
        EXPECT_TRUE(selector->itemText(7).endsWith("_07")) << name;
        EXPECT_TRUE(selector->itemText(8).endsWith("_10")) << name;
        EXPECT_TRUE(selector->itemText(15).endsWith("_17")) << name;
    }
    EXPECT_EQ(host.combo("cmb_feed_current")->itemText(1), "VI1");
    EXPECT_EQ(host.combo("cmb_peak_power")->itemText(1), "VO1");
    EXPECT_EQ(host.combo("cmb_tool_voltage_output")->count(), 3);
    EXPECT_EQ(host.combo("cmb_weld_machine_type")->itemText(4), "Ehave2");
}

TEST_F(ScreenTest, HiddenAndReadOnlyParts)
{
    host.open();
    for (const char* hidden : {"frame_4", "frame_11", "frm_run_type", "lbl_water_cooler", "pbn_welder_status"})
        EXPECT_TRUE(host.w<QWidget>(hidden)->isHidden()) << hidden;
    EXPECT_FALSE(host.edit("le_actual_current")->isEnabled());
    EXPECT_FALSE(host.edit("le_actual_valtage")->isEnabled());
    EXPECT_EQ(host.w<QLabel>("label_3")->text(), "Voltage");
}

TEST_F(ScreenTest, EveryNamedSlotFindsItsWidget)
{
    test_support::MessageCollector unmatched(
        [](QtMsgType, const QString& message) { return message.contains("No matching signal"); });
    host.open();
    EXPECT_TRUE(unmatched.messages().isEmpty()) << unmatched.joined();
}

TEST_F(ScreenTest, SwitchingToLaserStoresAndShowsTheLaserPages)
{
    host.open();
    host.combo("cmb_weld_type")->setCurrentIndex(1);

    EXPECT_EQ(host.model->get("weldTypeIndex", 0), 1);
    EXPECT_EQ(host.currentPage("wd_base_function"), "wd_laser_welder");
    EXPECT_EQ(host.currentPage("stk_communication_welder_type"), "wd_laser_com_config");
    EXPECT_EQ(host.currentPage("stk_process_welder_config"), "page");
    ASSERT_EQ(host.combo("cmb_weld_machine_type")->count(), 1);
    EXPECT_EQ(host.combo("cmb_weld_machine_type")->itemText(0), "Bwt 1000");
}

TEST_F(ScreenTest, CommunicationTypeSelectsPageAndDeviceControls)
{
    struct Case
    {
        int machine;
        int communication;
        const char* page;
        bool faultReset;
        bool workingMode;
    };
    for (const Case& c : {Case{0, 0, "wd_artsen350plus_com_io", false, false}, Case{0, 1, "page_2", true, false},
             Case{4, 1, "page_2", true, true}, Case{2, 1, "page_2", false, false},
             Case{4, 0, "wd_artsen350plus_com_io", false, false}}) {
        ViewHost h;
        h.model->set("weldingMachineType", c.machine);
        h.open();
        h.combo("cmb_weld_communication")->setCurrentIndex(c.communication);
        const std::string what = "machine " + std::to_string(c.machine) + " mode " + std::to_string(c.communication);
        EXPECT_EQ(h.model->get("communicationTypeIndex", 0), c.communication) << what;
        EXPECT_EQ(h.currentPage("stk_artsen350plus_com_type"), c.page) << what;
        EXPECT_EQ(!h.button("pbn_err_clear")->isHidden(), c.faultReset) << what;
        EXPECT_EQ(!h.combo("cmb_working_mode")->isHidden(), c.workingMode) << what;
    }
}

// Every welder form but 0 drives the welder through weld_agent, as the
// scripts and the read-back read it; files hold 2 too. Such a file opens
// (it was refused), its screen shows "Modbus TCP" and the device page, and
// the key stays as stored. The fault reset belongs to the form 1 alone.
TEST_F(ScreenTest, AStoredWelderFormOtherThan0ShowsWeldAgentsForm)
{
    for (const int communication : {2, -1}) {
        SCOPED_TRACE(communication);
        ViewHost h;
        h.model->set("communicationTypeIndex", communication);
        ASSERT_NO_THROW(h.open());
        EXPECT_EQ(h.combo("cmb_weld_communication")->currentText(), "Modbus TCP");
        EXPECT_EQ(h.currentPage("stk_artsen350plus_com_type"), "page_2");
        EXPECT_TRUE(h.button("pbn_err_clear")->isHidden());
        EXPECT_EQ(h.model->get("communicationTypeIndex", 0), communication) << "opening writes no key";
        h.combo("cmb_weld_communication")->setCurrentIndex(0);
        EXPECT_EQ(h.model->get("communicationTypeIndex", 7), 0) << "IO picked";
    }
}

TEST_F(ScreenTest, ReopeningRestoresTheConfigurationPage)
{
    struct Case
    {
        int page;
        int peripheral;
        const char* shown;
        const char* subPage;
        const char* checked;
    };
    for (const Case& c : {Case{3, 2, "wd_option", "wd_force_config", "pbn_force_config"},
             Case{3, 0, "wd_option", "wd_option_config", "pbn_force_config"},
             Case{3, 4, "wd_option", "wd_weld_curve_adaptation", "pbn_force_config"},
             Case{3, 3, "wd_option", "wd_button_selection", "pbn_force_config"},
             Case{1, 2, "wd_process_config", "wd_weld_curve_adaptation", "pbn_process_config"},
             Case{0, 0, "wd_communication_config", "wd_weld_curve_adaptation", "pbn_communication_config"}}) {
        ViewHost h;
        h.model->set("buttonIoTypeIndex", c.page);
        h.model->set("peripheralType", c.peripheral);
        h.open();
        EXPECT_EQ(h.currentPage("stk_config_type"), c.shown) << c.page << "/" << c.peripheral;
        EXPECT_EQ(h.currentPage("stk_peripheral"), c.subPage) << c.page << "/" << c.peripheral;
        EXPECT_TRUE(h.button(c.checked)->isChecked()) << c.checked;
    }
}

TEST_F(ScreenTest, ConfigurationButtonsSwitchAndRememberThePage)
{
    host.open();
    host.button("pbn_force_config")->click();
    EXPECT_EQ(host.currentPage("stk_config_type"), "wd_option");
    EXPECT_EQ(host.model->get("buttonIoTypeIndex", -1), 3);
    host.button("pbn_process_config")->click();
    EXPECT_EQ(host.currentPage("stk_config_type"), "wd_process_config");
    EXPECT_EQ(host.model->get("buttonIoTypeIndex", -1), 1);
}

TEST_F(ScreenTest, KeyboardsCheckRangesAndStoreAcceptedEntries)
{
    host.open();
    struct Entry
    {
        const char* field;
        const char* text;
        bool accepted;
        std::function<bool(ViewHost&)> stored;
    };
    const std::vector<Entry> entries{
        {"le_repea_times_para", "7", true, [](ViewHost& h) { return h.model->get("repeatTimesParam", 0) == 7; }},
        {"le_prepare_time_para", "11", false, [](ViewHost& h) { return !h.model->isSet("prepareTimeParam"); }},
        {"le_lag_gas_supply_time_para", "2.25", true,
            [](ViewHost& h) { return h.model->get("lagGasSupplyTimeParam", 0.0) == 2.25; }},
        {"le_current_para", "351", false, [](ViewHost& h) { return !h.model->isSet("giveCurrentParam"); }},
        {"le_off_voltage", "50", true, [](ViewHost& h) { return h.model->get("offVoltageParam", 0.0) == 50.0; }},
        {"le_manual_give_voltage", "-3", true, [](ViewHost& h) { return h.model->get("manualVoltage", 0.0) == -3.0; }},
        {"le_manual_give_voltage", "2.5", false,
            [](ViewHost& h) { return h.model->get("manualVoltage", 0.0) == -3.0; }},
        {"le_manual_give_current", "551", false, [](ViewHost& h) { return !h.model->isSet("manualCurrent"); }},
        {"le_frequency", "5", true,
            [](ViewHost& h) { return h.model->get("scanningFrequencyNumberParam", 0.0) == 5.0; }},
    };
    for (const Entry& e : entries) {
        QLineEdit* field = host.edit(e.field);
        const QString before = field->text();
        EXPECT_EQ(host.enter(field, e.text), e.accepted) << e.field << " " << e.text;
        EXPECT_EQ(field->text(), e.accepted ? QString::fromLatin1(e.text) : before) << e.field;
        EXPECT_TRUE(e.stored(host)) << e.field << " " << e.text;
    }
    host.enter(host.edit("le_prepare_time_para"), "11");
    EXPECT_EQ(host.keyboards->lastMessage(), "Error: The value is between 0 and 10.");
    EXPECT_FALSE(host.enter(host.edit("le_current_para"), "10.5"));
    EXPECT_EQ(host.keyboards->lastMessage(), "Error: Currents are set in whole amperes, between 0 and 350.");
}

// An empty entry holds no number: the field would show nothing and store 0.
TEST_F(ScreenTest, KeypadsRefuseAnEmptyEntryWhereANumberIsStored)
{
    host.open();
    const std::string before = host.stored();
    for (const char* name : {"le_current_para", "le_voltage_para", "le_prepare_time_para", "le_repea_times_para",
             "le_manual_give_current", "le_manual_give_voltage", "le_power"}) {
        QLineEdit* field = host.edit(name);
        const QString shown = field->text();
        EXPECT_FALSE(host.enter(field, "")) << name;
        EXPECT_EQ(field->text(), shown) << name;
    }
    EXPECT_EQ(host.stored(), before);
}

// The keypads write a point before the decimals, as the fields read it: a
// German locale must not let 10.5 s into a field of 0 to 10 s.
TEST_F(ScreenTest, KeypadsReadThePointAsTheDecimalPointInAnyLocale)
{
    test_support::DecimalCommaLocale german;
    if (!german.active())
        GTEST_SKIP() << german.why().toStdString();
    host.open();
    EXPECT_FALSE(host.enter(host.edit("le_prepare_time_para"), "10.5"));
    EXPECT_FALSE(host.model->isSet("prepareTimeParam"));
    EXPECT_TRUE(host.enter(host.edit("le_prepare_time_para"), "2.5"));
    EXPECT_EQ(host.model->get("prepareTimeParam", 0.0), 2.5);
    EXPECT_FALSE(host.enter(host.edit("le_voltage_para"), "50.5"));
    EXPECT_EQ(host.model->get("giveVoltageParam", 0.0), 0.0);
}

// Every write to the data model while the recorder counts.
class CountingRecorder : public tesk::velk_scope::EditRecorder
{
public:
    bool isRecording() const override { return true; }
    void record(std::unique_ptr<tesk::velk_scope::UndoableEdit>) override { ++writes; }
    int writes = 0;
};

// Opening the screen shows what is stored and writes nothing, not even the
// value a selector already shows: the stored tool voltage is sent to the
// controller, not stored again.
TEST(ScreenOpening, WritesNoKey)
{
    auto recorder = std::make_shared<CountingRecorder>();
    ViewHost host;
    host.model = std::make_shared<MemoryDataModel>(recorder);
    host.model->set("toolVoltageOutput", 2);
    host.model->set("weldingMachineType", 1);
    host.model->set("selectWeldingMachineName", std::string("OTC CPVE 500"));
    host.model->set("processParameters",
        std::vector<std::string>{"ID:1.000000/plate_thickness:6.000000/craft_speed:10.000000/craft_current:180.000000/"
                                 "craft_voltage:30.000000/craft_weave:0.000000/craft_frequency:1.000000/"
                                 "craft_amplitude:10.000000/craft_standing_time:0.000000/craft_hold_distance:0.000000/"
                                 "craft_angle:0.000000/craft_direction:0.000000/craft_off_voltage:0.000000/"
                                 "craft_off_current:0.000000/craft_arc_extinguishing_time:0.000000/"});
    host.model->set("processParameterId", std::vector<int>{1});
    recorder->writes = 0;
    host.open();
    host.node->openView();
    EXPECT_EQ(recorder->writes, 0);
    EXPECT_EQ(host.combo("cmb_tool_voltage_output")->currentText(), "24V");
    EXPECT_EQ(host.combo("cmb_weld_machine_type")->currentText(), "OTC CPVE 500");
}

TEST_F(ScreenTest, LaserPowerFieldFeedsThePeakPowerField)
{
    host.model->set("weldTypeIndex", 1);
    host.open();
    ASSERT_TRUE(host.enter(host.edit("le_power"), "3"));
    EXPECT_EQ(host.model->get("peakPowerNumberParam", 0.0), 3.0);
    host.node->openView();
    EXPECT_EQ(host.edit("le_peak_power")->text(), "3");
}

TEST_F(ScreenTest, AboutPanelShowsTheVersion)
{
    host.open();
    host.container.show();
    host.button("pbn_about")->click();
    auto* about = host.view->findChild<WeldAbout*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->findChild<QLabel*>("lbl_version_information")->text(), ": 1.0.8");
}

TEST(ReadBack, ControllerInputsAreScaledAndShownEveryTick)
{
    auto io = ioModelWithAnalogInputs("0", "0");
    ViewHost host(io);
    host.open();
    QLineEdit* current = host.edit("le_actual_current");
    QLineEdit* voltage = host.edit("le_actual_valtage");
    EXPECT_TRUE(waitFor([&] { return current->text() == "28.86" && voltage->text() == "9.30"; }, 3000))
        << current->text().toStdString() << " " << voltage->text().toStdString();

    for (const auto& point : io->points) {
        if (auto analog = std::dynamic_pointer_cast<TestAnalogIo>(point); analog && analog->isInput())
            analog->setText("10");
    }
    EXPECT_TRUE(waitFor([&] { return current->text() == "583.76" && voltage->text() == "56.97"; }, 3000))
        << current->text().toStdString() << " " << voltage->text().toStdString();
}

TEST(ReadBack, WorkerAsksTheDeviceOnlyInDeviceModeAndOnItsOwnThread)
{
    std::atomic<int> deviceReads{0};
    std::atomic<bool> onGuiThread{false};
    QThread* gui = QThread::currentThread();
    const auto reader = [&](double value) {
        return [&, value]() {
            ++deviceReads;
            if (QThread::currentThread() == gui)
                onGuiThread = true;
            return value;
        };
    };
    InstallationReadBackWorker worker(reader(120.5), reader(21.25), [] { return true; });
    QThread thread;
    worker.moveToThread(&thread);
    thread.start();
    std::vector<std::pair<double, double>> shown;
    QObject guiSide; // results arrive on the GUI thread, as the screen gets them
    QObject::connect(&worker, &InstallationReadBackWorker::valuesRead, &guiSide,
        [&](double c, double v) { shown.emplace_back(c, v); });

    worker.setSnapshot({false, 28.86, 9.3});
    QMetaObject::invokeMethod(&worker, "onTimeout", Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return shown.size() == 1; }, 2000));
    EXPECT_EQ(shown[0], std::make_pair(28.86, 9.3));
    EXPECT_EQ(deviceReads, 0);

    worker.setSnapshot({true, 0, 0});
    QMetaObject::invokeMethod(&worker, "onTimeout", Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return shown.size() == 2; }, 2000));
    EXPECT_EQ(shown[1], std::make_pair(120.5, 21.25));
    EXPECT_EQ(deviceReads, 2);
    EXPECT_FALSE(onGuiThread);
    thread.quit();
    thread.wait();
}

// weld_agent answers a reading it cannot make with a number all the same:
// 1.0 while it drives no welder, -1.0 when the controller did not give it
// the value. Such a tick is no measurement; the screen showed "1.00" and
// "-1.00" as the welder's current and voltage.
TEST(ReadBack, WeldAgentsAnswersWithoutAReadingAreNoMeasurement)
{
    const struct
    {
        const char* what;
        double current;
        double voltage;
        bool drivesWelder;
        bool measured;
    } cases[] = {
        {"no welder driven", 1.0, 1.0, false, false},
        {"a welder that reads 1 A and 1 V", 1.0, 1.0, true, true},
        {"current not read", -1.0, 21.5, true, false},
        {"voltage not read", 120.0, -1.0, true, false},
        {"a welder at rest", 0.0, 0.0, true, true},
        {"weld_agent unanswered (the client's 0.0)", 0.0, 0.0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstallationReadBackWorker worker(
            [&] { return c.current; }, [&] { return c.voltage; }, [&] { return c.drivesWelder; });
        std::vector<std::pair<double, double>> shown;
        int nothing = 0;
        QObject::connect(&worker, &InstallationReadBackWorker::valuesRead,
            [&](double current, double voltage) { shown.emplace_back(current, voltage); });
        QObject::connect(&worker, &InstallationReadBackWorker::nothingMeasured, [&] { ++nothing; });
        worker.setSnapshot({true, 0, 0});
        worker.onTimeout();
        EXPECT_EQ(nothing, c.measured ? 0 : 1);
        EXPECT_EQ(shown.size(), c.measured ? 1u : 0u);
    }
}

// Beside a slow controller each reading through weld_agent waits for its
// request to the controller: the worker reads nothing while the screen is
// out of sight, and after readings that took a while it rests four times as
// long, so that weld_agent has turns of its own (its login, its signals, a
// run's arc checks). Before, it read every 100 ms whether shown or not.
TEST(ReadBack, ReadsOnlyInSightAndRestsAfterSlowReadings)
{
    using namespace std::chrono;
    // When each reading began and ended: the rest is judged by them, not by
    // the clock around the worker's calls, which a loaded machine stretches
    // beyond what the worker measured.
    std::vector<std::pair<steady_clock::time_point, steady_clock::time_point>> readings;
    const auto slowReader = [&] {
        const auto began = steady_clock::now();
        std::this_thread::sleep_for(milliseconds(60));
        readings.emplace_back(began, steady_clock::now());
        return 20.0;
    };
    InstallationReadBackWorker worker(slowReader, slowReader, [] { return true; });
    worker.setSnapshot({true, 0, 0});

    worker.setReading(false);
    worker.onTimeout();
    EXPECT_EQ(readings.size(), 0u) << "read out of sight";

    worker.setReading(true);
    worker.onTimeout();
    EXPECT_EQ(readings.size(), 2u);
    worker.onTimeout();
    EXPECT_EQ(readings.size(), 2u) << "read again at once";
    ASSERT_TRUE(waitFor(
        [&] {
            worker.onTimeout();
            return readings.size() == 4;
        },
        10000));
    const auto took = readings[1].second - readings[0].first;
    EXPECT_GE(readings[2].first - readings[1].second, took * InstallationReadBackWorker::restPerReadTime);
}

TEST(ReadBack, DestroyingTheScreenWhileItRunsLeavesNoTick)
{
    ViewHost host;
    host.open();
    QLineEdit* current = host.edit("le_actual_current");
    ASSERT_TRUE(waitFor([&] { return !current->text().isEmpty(); }, 3000));
    host.close();
    // Ticks queued for a destroyed screen would crash here.
    waitFor([] { return false; }, 300);
    SUCCEED();
}

TEST(ScreenLifetime, TheNodeOutlivesAScreenTheHostDeleted)
{
    ViewHost host;
    host.open();
    // The host's widget tree deletes the screen first; the node stays.
    delete host.view;
    host.view = nullptr;
    ASSERT_EQ(host.container.findChild<WeldInstallationNodeView*>(), nullptr);
    host.node->openView();
    host.node->robotArmMovement();
    EXPECT_EQ(host.node.use_count(), 1) << "the deleted screen still holds the node";
}

TEST(ReadBack, ClosingTheScreenDoesNotWaitForATickInFlight)
{
    // A weld_agent that takes connections and never answers: each device
    // read-back tick waits for the client's time-out.
    QTcpServer hungAgent;
    ASSERT_TRUE(hungAgent.listen(QHostAddress::LocalHost, 30303)) << "port 30303 is taken";
    ViewHost host;
    host.model->set("communicationTypeIndex", 1);
    host.open();
    // The first tick is under way once the hung agent has a connection.
    ASSERT_TRUE(waitFor([&] { return hungAgent.hasPendingConnections(); }, 3000));
    QTcpSocket* question = hungAgent.nextPendingConnection();

    QElapsedTimer closing;
    closing.start();
    host.close();
    EXPECT_LT(closing.elapsed(), 1000) << "the GUI thread waited for weld_agent";
    // The question was cut, not left waiting for weld_agent's answer.
    EXPECT_TRUE(waitFor([&] { return question->state() == QAbstractSocket::UnconnectedState; }, 1000));
}

// What the screen's read-back thread leaves behind when it goes is what the
// end of the process meets: a tick left waiting on a weld_agent that hangs
// was still calling as the libraries were unloaded, and the process died
// (SIGSEGV, SIGABRT) after its tests had passed, in about one run in three.
// This program runs that test again in a process of its own, which must
// end cleanly.
TEST(ReadBack, AProcessWhoseScreenClosedOnATickInFlightEndsCleanly)
{
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=ReadBack.ClosingTheScreenDoesNotWaitForATickInFlight")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // A process that hangs as it ends fails here rather than by the
        // suite's time-out.
        ASSERT_TRUE(child.waitForFinished(120000)) << child.readAll().toStdString();
        const std::string output = child.readAll().toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the process died of a signal\n" << output;
        EXPECT_EQ(child.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }
}

// A picture of `size` with something drawn on it.
void expectPicture(const QImage& image, const QSize& size, const char* name)
{
    EXPECT_EQ(image.size(), size) << name;
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; y += 3)
        for (int x = 0; x < image.width() && !drawn; x += 3)
            drawn = image.pixel(x, y) != image.pixel(0, 0);
    EXPECT_TRUE(drawn) << name << " is blank";
}

TEST(Screenshots, EveryPage)
{
    // The host's own style sheet draws the selectors' borders, whose colour
    // the clash marks change; without one the marks would not show.
    qApp->setStyleSheet(QStringLiteral("QComboBox{border: 1px solid #999999;}"));
    struct RestoreStyle
    {
        ~RestoreStyle() { qApp->setStyleSheet(QString()); }
    } restoreStyle;
    ViewHost host;
    host.model->set("weldingMachineType", 4);
    host.open();
    const QSize pageSize = host.container.size();
    expectPicture(host.screenshot("communication_io"), pageSize, "communication_io");
    host.button("rdo_alter_io")->click();
    host.combo("cmb_gas")->setCurrentIndex(0);
    host.combo("cmb_current")->setCurrentIndex(1);
    expectPicture(host.screenshot("communication_io_clashes"), pageSize, "communication_io_clashes");
    host.combo("cmb_weld_communication")->setCurrentIndex(1);
    expectPicture(host.screenshot("communication_device"), pageSize, "communication_device");
    host.combo("cmb_weld_communication")->setCurrentIndex(0);
    host.button("pbn_process_config")->click();
    host.button("pb_add")->click();
    expectPicture(host.screenshot("process_table"), pageSize, "process_table");
    host.button("pbn_force_config")->click();
    struct Sub
    {
        int page;
        const char* name;
    };
    for (const Sub& s : {Sub{0, "option_peripherals"}, Sub{1, "option_force_sensor"}, Sub{2, "option_torch_buttons"},
             Sub{3, "option_machine_curves"}}) {
        host.w<QStackedWidget>("stk_peripheral")->setCurrentIndex(s.page);
        expectPicture(host.screenshot(s.name), pageSize, s.name);
    }
    host.button("pbn_curve_adaptation_add")->click();
    host.button("pbn_voltage_curve_fitting_add")->click();
    expectPicture(host.screenshot("option_machine_curves_editing"), pageSize, "option_machine_curves_editing");
    host.combo("cmb_weld_type")->setCurrentIndex(1);
    host.button("pbn_process_config")->click();
    host.button("pb_add")->click();
    expectPicture(host.screenshot("laser_process_table"), pageSize, "laser_process_table");
    host.button("pbn_communication_config")->click();
    expectPicture(host.screenshot("laser_communication"), pageSize, "laser_communication");
    host.button("pbn_about")->click();
    QWidget* about = host.view->findChild<WeldAbout*>()->window();
    expectPicture(host.screenshot("about", about), about->size(), "about");
}

} // namespace
