// Stored installations, as the versions before saved them or as edited by
// hand, and what each does with a seam: it opens or is refused naming what
// cannot be read; a program writes its script or is refused naming the node
// and the value it would weld wrongly with; or it strikes with the analog
// commands its machine gives. What a node does not weld with never stops
// an installation from opening.

#include <QTemporaryDir>
#include <functional>
#include <optional>

#include <velk_scope/host_file_error.h>

#include "installation/calibration/calibration_curves.h"
#include "stored_installations/stored_installation.h"
#include "weld_start_run_fixture.h"

using namespace weldstart_test;
using json = nlohmann::json;

namespace {

// The program around the seam, where it concerns the weld-parameters node
// (a child of the weld start, its current set to `parametersCurrent`), the
// seam's own arc, or a seam taught after the installation was opened.
enum class Program {
    Seam,
    ParametersStruck,
    ParametersDryRun,
    ParametersArcOff,
    // The weld start's arc switched off: its segments still move at its
    // row's speed.
    SeamArcOff,
    // A seam taught anew, its weld start made new under the installation
    // opened: it takes the row the installation gives a new weld start.
    NewSeam,
    // The program of a stored file (`programFile`) in place of the seam.
    StoredProgram,
};

using stored_installation::Edit;
using stored_installation::infiniteSlopeOf;
using stored_installation::renamed;
using stored_installation::secondRowIdTypedAsFirst;

Edit setKey(const char* key, json entry)
{
    return [key, entry](json& data) { data[key] = entry; };
}

Edit machine(int type, const char* name)
{
    return [type, name](json& data) {
        data["weldingMachineType"] = {{"type", "int"}, {"value", type}};
        data["selectWeldingMachineName"] = {{"type", "string"}, {"value", name}};
    };
}

Edit firstRow(const CraftParam& row)
{
    return [row](json& data) { data["processParameters"]["value"][0] = ProcessParameterRows::formatArc(row); };
}

// A row that weaves (a sine of 2 Hz and 2 mm) at 50 A and 22 V, changed by
// `change`: values no cell of the table lets in, by hand.
CraftParam sineRow(const std::function<void(CraftParam&)>& change)
{
    CraftParam row = arcRow(1, 50, 22, 0, 0, 0);
    row.craft_weave = 1;
    row.craft_frequency = 2;
    row.craft_amplitude = 2;
    change(row);
    return row;
}

// The first stored record of a list key, with `from` replaced by `to`.
Edit replaceInFirst(const char* key, const char* from, const char* to)
{
    return [key, from, to](json& data) {
        std::string& record = data[key]["value"][0].get_ref<std::string&>();
        const std::size_t at = record.find(from);
        ASSERT_NE(at, std::string::npos) << record;
        record.replace(at, std::string(from).size(), to);
    };
}

// The first row's text with `from` written as `to`.
std::function<std::string(std::string)> replaced(std::string from, std::string to)
{
    return [from, to](std::string row) {
        const std::size_t at = row.find(from);
        EXPECT_NE(at, std::string::npos) << row;
        return at == std::string::npos ? row : row.replace(at, from.size(), to);
    };
}

std::function<std::string(std::string)> without(std::string piece)
{
    return replaced(std::move(piece), "");
}

// A second row, 7, made of the first by `change` and listed after it, as a
// hand edit or an earlier version left it.
Edit secondRow(const std::function<std::string(std::string)>& change)
{
    return [change](json& data) {
        std::string row = data["processParameters"]["value"][0];
        row.replace(0, row.find('/'), "ID:7.000000");
        data["processParameters"]["value"].push_back(change(row));
        data["processParameterId"]["value"].push_back(7);
    };
}

Edit both(Edit first, Edit second)
{
    return [first, second](json& data) {
        first(data);
        second(data);
    };
}

// A value of the installation as a node reads it.
struct Reads
{
    double (*value)(WeldInstallationNode&) = nullptr;
    double expected = 0;
};

class StoredInstallations : public WeldStartRun
{
protected:
    // Loads the stored file, changed by `edit`; the host's refusal, "" when
    // the installation opened.
    std::string open(const char* name, const Edit& edit)
    {
        json stored = stored_installation::read(name);
        if (edit)
            edit(stored["data"]);
        const std::string path = dir.filePath(QFileInfo(QString::fromLatin1(name)).fileName()).toStdString();
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(stored.dump(2)));
        file.close();
        try {
            fixture->host.loadInstallation(path);
        } catch (const tesk::velk_scope::HostFileError& error) {
            const std::string prefix = "installation file '" + path + "': ";
            const std::string why = error.what();
            return why.rfind(prefix, 0) == 0 ? why.substr(prefix.size()) : why;
        }
        return std::string();
    }

    // The seam's weld start names `row`, but for a seam taught anew or a
    // stored program.
    void shape(Program program, int row, double parametersCurrent, const char* programFile)
    {
        if (program == Program::StoredProgram) {
            fixture->host.loadProgram(stored_installation::path(programFile).toStdString());
            return;
        }
        if (program == Program::NewSeam) {
            fixture->host.programModel()->getRootTreeNode()->removeChild(fixture->rootTree);
            teachSeam();
            return;
        }
        fixture->weldStart->parameterID = row;
        fixture->weldStart->chk_whethere_to_arc = program != Program::SeamArcOff;
        if (program == Program::Seam || program == Program::SeamArcOff)
            return;
        const auto tree = fixture->add(fixture->weldStartTree, serviceTypeName<WeldParametersProgramNodeService>());
        const auto parameters = WeldStartHost::contributionOf<WeldParametersProgramNodeContribution>(tree);
        ASSERT_TRUE(parameters);
        parameters->onCurrentPara = parametersCurrent;
        fixture->root->weldImitateRun = program == Program::ParametersDryRun;
        fixture->weldStart->chk_whethere_to_arc = program != Program::ParametersArcOff;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(StoredInstallations, OpenWhatTheyCanReadAndRefuseOnlyWhatWouldWeldWrongly)
{
    struct Case
    {
        const char* what;
        const char* file;
        Edit edit;
        int row; // the weld start's; a seam taught anew takes its own
        Program program;
        double parametersCurrent;
        const char* loadRefusal; // after "installation file '...': "; empty: it opens
        std::string scriptRefusal; // empty: the script is written
        std::optional<Strike> struck; // the analog commands at the strike, when run
        Reads reads = {};
        const char* programFile = nullptr; // Program::StoredProgram's
    };
    const char* flat = "flat_current_curve.json";
    const char* falling = "falling_current_curve.json";
    const char* unused = "rows_outside_their_cells.json";
    // Loaded before as well: A selected, at B's place.
    const char* revised = "revised_machine_apart_from_its_place.json";
    // Saved by 8aa089d's build through its screen: machines Type_1 (current
    // (0, 0 A), (10, 200 A); voltage (0, 0 V), (10, 50 V)), selected, and
    // Type_2 ((0, 20 A), (10, 220 A); (0, 10 V), (10, 50 V)); rows 1 and 2
    // of 180 A and 30 V, row 1 the default; the I/O form.
    const char* saved = "two_machines_saved_by_8aa089d.json";
    const Edit deviceForm = setKey("communicationTypeIndex", {{"type", "int"}, {"value", 1}});
    const auto machineType = [](WeldInstallationNode& i) { return double(short(i.weldingMachineType)); };
    // As the versions before shipped it: a device-form installation that
    // marks no default row.
    const char* example = "../../../examples/seam_welding_installation.json";
    const std::string rowOne = "Weldstart_0: process row 1 ";
    // 8aa089d's build saved it: a new installation, a row added.
    const char* noDefaultRow = "row_added_no_default_row.json";
    const Case cases[] = {
        // Real currents (0, 20 A), (5, 120 A), (10, 120 A); voltages (0, 10 V), (10, 40 V).
        {"flat curve, a rising stretch", flat, nullptr, 1, Program::Seam, 0, "", "", Strike{4.0, 4.0}},
        {"flat curve, the peak", flat, nullptr, 4, Program::Seam, 0, "", "", Strike{5.0, 4.0}},
        {"flat curve, its lowest value", flat, nullptr, 2, Program::Seam, 0, "", "", Strike{0, 0}},
        {"flat curve, beyond its flat end", flat, nullptr, 3, Program::Seam, 0, "",
            "Weldstart_0: process row 3 (craft_current) holds the welding current 130 A, beyond the last point "
            "(120 A) of the current calibration curve of machine \"Flat\", which no command on the analog output "
            "reaches",
            std::nullopt},
        // A curve that cannot be read opens, and converts nothing.
        {"a slope that is not a number", flat,
            [](json& data) {
                data["weldingMachineCurrentMatching"]["value"][0]
                    = "Welding_machine_name:Flat/maximum_welding_current:120/min:20/max:120/k:nan/b:20/";
            },
            1, Program::Seam, 0, "",
            "Weldstart_0: process row 1 (craft_current) holds the welding current 100 A, but the current calibration "
            "curve of machine \"Flat\" cannot be read: its segment 1 holds the slope k \"nan\", which is not a "
            "number, so the analog output would be given 0",
            std::nullopt},
        // Real currents (0, 50 A), (5, 300 A), (10, 250 A).
        {"falling curve, a value its rising stretch passes", falling, nullptr, 1, Program::Seam, 0, "", "",
            Strike{4.6, 4.0}},
        {"falling curve, below its peak", falling, nullptr, 3, Program::Seam, 0, "", "", Strike{1.0, 4.0}},
        {"falling curve, above its peak", falling, nullptr, 2, Program::Seam, 0, "",
            "Weldstart_0: process row 2 (craft_current) holds the welding current 310 A, beyond the last point "
            "(250 A) of the current calibration curve of machine \"Falling\", which no command on the analog "
            "output reaches",
            std::nullopt},
        {"falling curve stored, not selected, device form", "falling_curve_unused_device_form.json", nullptr, 1,
            Program::Seam, 0, "", "", std::nullopt},
        {"the lowest current of OTC DM 350", revised,
            both(machine(2, "OTC DM 350"), firstRow(arcRow(1, 30, 22, 30, 0, 0))), 1, Program::Seam, 0, "", "",
            Strike{0, 4.0}},
        {"below the range of OTC DM 350", revised, both(machine(2, "OTC DM 350"), firstRow(arcRow(1, 29, 22, 0, 0, 0))),
            1, Program::Seam, 0, "",
            "Weldstart_0: process row 1 (craft_current) holds the welding current 29 A, below the range of machine "
            "\"OTC DM 350\", which converts it to 0 on the analog output",
            std::nullopt},
        // The selector's place and name apart, as the versions before left
        // them: the name's curve converts (A: 100 A at 10, B: 200 A at 10).
        {"revised machine apart from its place", "revised_machine_apart_from_its_place.json", nullptr, 1, Program::Seam,
            0, "", "", Strike{5.0, 4.4}},
        {"machine before the selected one deleted", "machine_before_the_selected_deleted.json", nullptr, 1,
            Program::Seam, 0, "", "", Strike{2.5, 4.4}},
        // A weld-parameters node is judged where an arc is struck with it.
        {"parameters, machine without a curve, dry run", revised, machine(4, "Ehave2"), 1, Program::ParametersDryRun,
            180, "", "", std::nullopt},
        {"parameters, machine without a curve, arc off", revised, machine(4, "Ehave2"), 1, Program::ParametersArcOff,
            180, "", "", std::nullopt},
        {"parameters below the range, dry run", revised, machine(2, "OTC DM 350"), 1, Program::ParametersDryRun, 10, "",
            "", std::nullopt},
        {"parameters below the range, struck", revised, machine(2, "OTC DM 350"), 1, Program::ParametersStruck, 10, "",
            "WeldParams_0: key 'onCurrentPara' holds the welding current 10 A, below the range of machine \"OTC DM "
            "350\", which converts it to 0 on the analog output",
            std::nullopt},
        // Rows no node strikes with: a weave angle of 150 and a dwell time of
        // 2500 ms (row 2), an amplitude of 300 mm (row 5), a laser frequency of
        // 8 and a ramp time of 6000 ms (laser row 3).
        {"rows outside their cells, unused", unused, nullptr, 1, Program::Seam, 0, "", "", Strike{180.0 / 55, 4.4}},
        {"a row outside its cells that does not weave", unused, nullptr, 2, Program::Seam, 0, "", "",
            Strike{180.0 / 55, 4.4}},
        {"a weaving row whose amplitude its field cannot keep", unused, nullptr, 5, Program::Seam, 0, "",
            "Weldstart_0: process row 5 (craft_amplitude) holds the weave amplitude 300 mm, outside 0 to 100 mm",
            std::nullopt},
        // A row's values are judged where a node uses them by the ranges
        // their cells take: a weave where the seam weaves, the end values
        // where the arc ends, each refused naming the weld start and the row.
        {"a sine weave of -2 Hz", revised, firstRow(sineRow([](CraftParam& r) { r.craft_frequency = -2; })), 1,
            Program::Seam, 0, "", rowOne + "(craft_frequency) holds the weave frequency -2 Hz, outside 1 to 100 Hz",
            std::nullopt},
        {"a sine weave of 1000 Hz", revised, firstRow(sineRow([](CraftParam& r) { r.craft_frequency = 1000; })), 1,
            Program::Seam, 0, "", rowOne + "(craft_frequency) holds the weave frequency 1000 Hz, outside 1 to 100 Hz",
            std::nullopt},
        {"a weave angle of 1e6", revised, firstRow(sineRow([](CraftParam& r) { r.craft_angle = 1e6; })), 1,
            Program::Seam, 0, "", rowOne + "(craft_angle) holds the weave angle 1000000, outside 0 to 100",
            std::nullopt},
        {"a weave angle of -90", revised, firstRow(sineRow([](CraftParam& r) { r.craft_angle = -90; })), 1,
            Program::Seam, 0, "", rowOne + "(craft_angle) holds the weave angle -90, outside 0 to 100", std::nullopt},
        {"an amplitude of 150 mm", revised, firstRow(sineRow([](CraftParam& r) { r.craft_amplitude = 150; })), 1,
            Program::Seam, 0, "", rowOne + "(craft_amplitude) holds the weave amplitude 150 mm, outside 0 to 100 mm",
            std::nullopt},
        {"a dwell of 3000 ms", revised, firstRow(sineRow([](CraftParam& r) { r.craft_standing_time = 3000; })), 1,
            Program::Seam, 0, "", rowOne + "(craft_standing_time) holds the dwell time 3000 ms, outside 0 to 2000 ms",
            std::nullopt},
        {"an arc-end time of 3000 s", revised, firstRow(arcRow(1, 50, 22, 0, 0, 3000)), 1, Program::Seam, 0, "",
            rowOne + "(craft_arc_extinguishing_time) holds the arc-end time 3000 s, outside 0 to 2000 s", std::nullopt},
        {"an arc-end time of 3000 s, the arc switched off", revised, firstRow(arcRow(1, 50, 22, 0, 0, 3000)), 1,
            Program::SeamArcOff, 0, "", "", std::nullopt},
        {"a weave at the edges of its cells", revised, firstRow(sineRow([](CraftParam& r) {
             r.craft_frequency = 100;
             r.craft_amplitude = 100;
             r.craft_standing_time = 2000;
             r.craft_hold_distance = 100;
             r.craft_angle = 100;
             r.craft_direction = 100;
         })),
            1, Program::Seam, 0, "", "", Strike{5.0, 4.4}},
        {"a laser frequency of 8", unused, setKey("weldTypeIndex", {{"type", "int"}, {"value", 1}}), 3, Program::Seam,
            0, "", "Weldstart_0: process row 3 (craft_las_frequency) holds the laser frequency 8, outside 0 to 5",
            std::nullopt},
        // A stored voltage segment whose line misses its own stretch: 22 V
        // on (10 V to 40 V, k 3, b 50) needs -9.33 on the output, which
        // gives 0.
        {"a calibration line that misses its stretch", flat,
            replaceInFirst("weldingMachineVoltageMatching", "b:10/", "b:50/"), 1, Program::Seam, 0, "",
            (rowOne
                + "(craft_voltage) holds the welding voltage 22 V, which the voltage calibration curve of machine "
                  "\"Flat\" turns into -9.33333 on the analog output, so the analog output would be given 0"),
            std::nullopt},
        // A seam that cannot move is refused as one that cannot strike,
        // naming the weld start and the row; a new weld start waits for a
        // row where the installation marks no default row.
        {"the arc off, a row of the laser table", unused, nullptr, 3, Program::SeamArcOff, 0, "",
            "Weldstart_0: its segments move at the speed of process row 3, which the arc table does not hold",
            std::nullopt},
        {"the arc off, a row the arc table holds", unused, nullptr, 1, Program::SeamArcOff, 0, "", "", std::nullopt},
        {"a seam taught anew, no default row", example, nullptr, 0, Program::NewSeam, 0, "",
            "Weldstart_0: it waits for a process row: the installation marks no default row, and none is chosen on "
            "its screen (\"No\" runs the seam without an arc)",
            std::nullopt},
        {"a seam taught anew, a default row", example, setKey("defaultId", {{"type", "int"}, {"value", 1}}), 0,
            Program::NewSeam, 0, "", "", std::nullopt},
        {"a seam taught anew, no default row, as 8aa089d saved the installation", noDefaultRow, nullptr, 0,
            Program::NewSeam, 0, "",
            "Weldstart_0: it waits for a process row: the installation marks no default row, and none is chosen on "
            "its screen (\"No\" runs the seam without an arc)",
            std::nullopt},
        // A "No" stored is kept: it cannot be told from the user's.
        {"a weld start 8aa089d made under no default row", noDefaultRow, nullptr, 0, Program::StoredProgram, 0, "", "",
            std::nullopt, {}, "new_weld_process_no_default_row_program.json"},
        // What cannot be read is refused, naming the key.
        {"a fraction in a list of whole numbers", revised,
            setKey("processParameterId", {{"type", "int_list"}, {"value", {1.9}}}), 1, Program::Seam, 0,
            "data model key 'processParameterId' holds 1.9, which is not a whole number", "", std::nullopt},
        {"a number beyond an int in a list of whole numbers", revised,
            setKey("processParameterId", {{"type", "int_list"}, {"value", {1e300}}}), 1, Program::Seam, 0,
            "data model key 'processParameterId' holds 1e+300, outside the range of an int", "", std::nullopt},
        {"the welder form stored as a fraction", revised,
            setKey("communicationTypeIndex", {{"type", "double"}, {"value", 1.5}}), 1, Program::Seam, 0,
            "installation key 'communicationTypeIndex' holds the number 1.5, not a whole number: its default in its "
            "place would change how or with what the welder is driven",
            "", std::nullopt},
        {"the welding type stored as a text that is no number", revised,
            setKey("weldTypeIndex", {{"type", "string"}, {"value", "arc"}}), 1, Program::Seam, 0,
            "installation key 'weldTypeIndex' holds the text \"arc\", not a whole number: its default in its place "
            "would change how or with what the welder is driven",
            "", std::nullopt},
        {"the tool voltage stored as a fraction", revised,
            setKey("toolVoltageOutput", {{"type", "double"}, {"value", 2.5}}), 1, Program::Seam, 0,
            "installation key 'toolVoltageOutput' holds the number 2.5, not a whole number: its default in its place "
            "would change how or with what the welder is driven",
            "", std::nullopt},
        {"the row list stored as fractions", revised,
            setKey("processParameterId", {{"type", "double_list"}, {"value", {1.5}}}), 1, Program::Seam, 0,
            "installation key 'processParameterId' holds a list of numbers, not a list of whole numbers: its default "
            "in its place would change how or with what the welder is driven",
            "", std::nullopt},
        // A row whose id cannot be read opens, and no node can name it: read
        // as an int, 2147483648 was row -2147483648. The list names it under
        // what an earlier reading made of it.
        {"a row id beyond an int", revised,
            [](json& data) {
                std::string& row = data["processParameters"]["value"][0].get_ref<std::string&>();
                row.replace(0, row.find('/'), "ID:2147483648.000000");
            },
            1, Program::Seam, 0, "",
            "Weldstart_0: it strikes the arc with process row 1, which the arc table does not hold", std::nullopt},
        // Every key is read as what it is: a number that is exactly a value
        // of the key's kind as it (2.0 as 2, 90 as 90.0), anything else
        // refuses the file where its default would drive the welder otherwise.
        // The selector's key follows the machine's name.
        {"the machine type written with a point", revised,
            both(both(setKey("weldingMachineType", {{"type", "double"}, {"value", 2.0}}),
                     setKey("selectWeldingMachineName", {{"type", "string"}, {"value", "OTC DM 350"}})),
                firstRow(arcRow(1, 180, 22, 0, 0, 0))),
            1, Program::Seam, 0, "", "", Strike{150.0 / 37, 4.0}, {machineType, 2}},
        {"the machine type stored as a fraction", revised,
            setKey("weldingMachineType", {{"type", "double"}, {"value", 2.5}}), 1, Program::Seam, 0,
            "installation key 'weldingMachineType' holds the number 2.5, not a whole number: its default in its place "
            "would change how or with what the welder is driven",
            "", std::nullopt},
        {"a built-in machine's place beside a calibrated machine's name", revised, machine(0, "A"), 1, Program::Seam, 0,
            "", "", Strike{5.0, 4.4}, {machineType, 6}},
        {"AOTAI's place beside a calibrated machine's name", revised, machine(3, "A"), 1, Program::Seam, 0, "", "",
            Strike{5.0, 4.4}, {machineType, 6}},
        // Earlier renames let a calibrated machine take a built-in machine's
        // name: where the key points at it, or at neither, its curve converts
        // (A: 50 A at 5); where the key points at the built-in machine, its
        // formula does ((50 - 30) / 37). The calibrated one converted as the
        // built-in one.
        {"a calibrated machine under a built-in name, selected", revised,
            both(renamed("A", "OTC DM 350"), machine(6, "OTC DM 350")), 1, Program::Seam, 0, "", "", Strike{5.0, 4.4},
            {machineType, 6}},
        {"a calibrated machine under a built-in name, the key apart from both", revised,
            both(renamed("A", "OTC DM 350"), machine(0, "OTC DM 350")), 1, Program::Seam, 0, "", "", Strike{5.0, 4.4},
            {machineType, 6}},
        {"a calibrated machine under a built-in name, the built-in one selected", revised,
            both(renamed("A", "OTC DM 350"), machine(2, "OTC DM 350")), 1, Program::Seam, 0, "", "",
            Strike{20.0 / 37, 4.0}, {machineType, 2}},
        {"the arc-end current stored as a whole number", revised,
            setKey("offCurrentParam", {{"type", "int"}, {"value", 90}}), 1, Program::Seam, 0, "", "", std::nullopt,
            {[](WeldInstallationNode& i) { return double(i.offCurrentParam); }, 90}},
        {"the arc-end current stored as the text of its number", revised,
            setKey("offCurrentParam", {{"type", "string"}, {"value", "90"}}), 1, Program::Seam, 0, "", "", std::nullopt,
            {[](WeldInstallationNode& i) { return double(i.offCurrentParam); }, 90}},
        {"the arc-end current stored as a text that is no number", revised,
            setKey("offCurrentParam", {{"type", "string"}, {"value", "90 A"}}), 1, Program::Seam, 0,
            "installation key 'offCurrentParam' holds the text \"90 A\", not a number: its default in its place "
            "would change how or with what the welder is driven",
            "", std::nullopt},
        {"the default row written with a point", revised, setKey("defaultId", {{"type", "int"}, {"value", 1.0}}), 1,
            Program::Seam, 0, "", "", std::nullopt, {[](WeldInstallationNode& i) { return double(i.defaultId); }, 1}},
        {"the default row written as a fraction", revised, setKey("defaultId", {{"type", "int"}, {"value", 1.5}}), 1,
            Program::Seam, 0, "data model key 'defaultId' holds 1.5, which is not a whole number", "", std::nullopt},
        // A whole number all the same, too large for a row's id.
        {"the default row beyond an int", revised, setKey("defaultId", {{"type", "double"}, {"value", 2147483648.0}}),
            1, Program::Seam, 0,
            "installation key 'defaultId' holds the whole number 2147483648, too large for a row id, which is at most "
            "2147483647: its default in its place would change how or with what the welder is driven",
            "", std::nullopt},
        {"the default row stored as a whole number beyond an int", revised,
            setKey("defaultId", {{"type", "int"}, {"value", 2147483648}}), 1, Program::Seam, 0,
            "data model key 'defaultId' holds a whole number outside the range of an int (2147483648)", "",
            std::nullopt},
        {"the welder form stored beyond an int", revised,
            setKey("communicationTypeIndex", {{"type", "double"}, {"value", -3e9}}), 1, Program::Seam, 0,
            "installation key 'communicationTypeIndex' holds the whole number -3000000000, too small for this key, "
            "which is at least -2147483648: its default in its place would change how or with what the welder is "
            "driven",
            "", std::nullopt},
        {"the welder form written with a point", revised,
            setKey("communicationTypeIndex", {{"type", "double"}, {"value", 1.0}}), 1, Program::Seam, 0, "", "",
            std::nullopt, {[](WeldInstallationNode& i) { return double(short(i.communicationTypeIndex)); }, 1}},
        {"the row list written with points", revised,
            setKey("processParameterId", {{"type", "double_list"}, {"value", {1.0}}}), 1, Program::Seam, 0, "", "",
            Strike{5.0, 4.4}},
        // A row that cannot be read as stored opens with the rest (it refused
        // every program before); a node is refused where it uses what cannot
        // be read of it, naming the row.
        {"a row no node uses lacks its current", revised, secondRow(without("craft_current:50.000000/")), 1,
            Program::Seam, 0, "", "", Strike{5.0, 4.4}},
        {"a row no node uses holds a value without a label", revised,
            secondRow(replaced("craft_current:50.000000/", "50.000000/")), 1, Program::Seam, 0, "", "",
            Strike{5.0, 4.4}},
        {"a row no node uses holds a current that is no number", revised,
            secondRow(replaced("craft_current:50.000000/", "craft_current:abc/")), 1, Program::Seam, 0, "", "",
            Strike{5.0, 4.4}},
        {"the seam strikes with the row that lacks its current", revised,
            secondRow(without("craft_current:50.000000/")), 7, Program::Seam, 0, "",
            "Weldstart_0: process row 7 (craft_current) holds no welding current, so the welder would be given 0 A",
            std::nullopt},
        {"the seam moves without an arc at the speed of the row that lacks its current", revised,
            secondRow(without("craft_current:50.000000/")), 7, Program::SeamArcOff, 0, "", "", std::nullopt},
        {"the seam strikes with the row that holds a value without a label", revised,
            secondRow(replaced("craft_current:50.000000/", "50.000000/")), 7, Program::Seam, 0, "",
            "Weldstart_0: process row 7 holds the value \"50.000000\" without a label", std::nullopt},
        // Files earlier versions saved open whatever their unused data hold;
        // a node that would use what cannot be used is refused, naming it.
        {"as saved", saved, nullptr, 1, Program::Seam, 0, "", "", Strike{9.0, 6.0}},
        {"an unused machine whose slope is \"inf\", device form", saved, both(deviceForm, infiniteSlopeOf("Type_2", 1)),
            1, Program::Seam, 0, "", "", std::nullopt},
        {"an unused machine whose slope is \"inf\", I/O form", saved, infiniteSlopeOf("Type_2", 1), 1, Program::Seam, 0,
            "", "", Strike{9.0, 6.0}},
        {"the machine whose slope is \"inf\" selected", saved, both(infiniteSlopeOf("Type_2", 1), machine(6, "Type_2")),
            1, Program::Seam, 0, "",
            "Weldstart_0: process row 1 (craft_current) holds the welding current 180 A, but the current calibration "
            "curve of machine \"Type_2\" cannot be read: its segment 1 holds the slope k \"inf\", which is not a "
            "number, so the analog output would be given 0",
            std::nullopt},
        {"an unused machine named \"A/B\"", saved, renamed("Type_2", "A/B"), 1, Program::Seam, 0, "", "",
            Strike{9.0, 6.0}},
        {"the machine named \"A/B\" selected", saved, both(renamed("Type_2", "A/B"), machine(6, "A/B")), 1,
            Program::Seam, 0, "",
            "Weldstart_0: process row 1 (craft_current) holds the welding current 180 A, but the current calibration "
            "curve of machine \"A/B\" cannot be read: its name holds \"/\", which ends a name in the stored records, "
            "so that they are read as another machine's, so the analog output would be given 0",
            std::nullopt},
        {"two rows with id 1, neither used", saved, secondRowIdTypedAsFirst(), -1, Program::Seam, 0, "", "",
            std::nullopt},
        {"two rows with id 1, one named", saved, secondRowIdTypedAsFirst(), 1, Program::Seam, 0, "",
            "Weldstart_0: process row 1, which the arc table holds more than once: which of them to weld with cannot "
            "be told; give each row an id of its own in the process table",
            std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(open(c.file, c.edit), c.loadRefusal);
        if (*c.loadRefusal)
            continue;
        if (c.reads.value) {
            EXPECT_EQ(c.reads.value(*fixture->install()), c.reads.expected);
        }
        shape(c.program, c.row, c.parametersCurrent, c.programFile);
        if (HasFatalFailure())
            return;
        const std::string refused = refusal(*fixture);
        EXPECT_EQ(refused, c.scriptRefusal);
        if (c.struck && refused.empty()) {
            const std::string script = fixture->runScript();
            const auto state = run(script);
            ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
            const auto strikes = welderValues().strikes;
            ASSERT_EQ(strikes.size(), 1u);
            EXPECT_NEAR(strikes[0].current, c.struck->current, 1e-4);
            EXPECT_NEAR(strikes[0].voltage, c.struck->voltage, 1e-4);
        }
        // The next case starts from the plain seam.
        if (c.program == Program::StoredProgram) {
            fixture->host.newProgram();
            teachSeam();
        }
        for (const auto& child : fixture->weldStartTree->getChildren()) {
            if (WeldStartHost::contributionOf<WeldParametersProgramNodeContribution>(child))
                fixture->weldStartTree->removeChild(child);
        }
        fixture->root->weldImitateRun = false;
        fixture->weldStart->chk_whethere_to_arc = true;
    }
}

// Every value of the welder form but 0 is weld_agent's, as the screen, the
// read-back and the scripts read it, and files hold 2: such a file opens
// again (it was refused, "outside its range 0 to 1") and its seam welds
// through weld_agent's Modbus welder, never the controller's I/O ports.
TEST_F(StoredInstallations, AWelderFormStoredAs2WeldsThroughWeldAgent)
{
    const char* example = "../../../examples/seam_welding_installation.json";
    ASSERT_EQ(open(example, setKey("communicationTypeIndex", {{"type", "int"}, {"value", 2}})), "");
    EXPECT_EQ(short(fixture->install()->communicationTypeIndex), 2) << "read as stored";
    shape(Program::Seam, 1, 0, nullptr);
    startAgent();
    if (HasFatalFailure())
        return;
    const std::string script = fixture->runScript();
    const auto state = run(script);
    ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
    std::vector<std::string> welder;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        const std::string kind = event.value("kind", std::string());
        EXPECT_FALSE(kind == "output" && event.value("role", std::string()) == "arc")
            << "the I/O arc port was switched: " << event.dump();
        for (const char* said :
            {"setWeldingStatus(1): arc on -> 0", "arc on (192.168.0.2,502)", "arc off (192.168.0.2,502)"})
            if (mentions(event, said))
                welder.push_back(said);
    }
    EXPECT_EQ(welder,
        (std::vector<std::string>{
            "setWeldingStatus(1): arc on -> 0", "arc on (192.168.0.2,502)", "arc off (192.168.0.2,502)"}));
}

// The stored calibrations are what the calibration page of the versions
// before saved for their points: the same records its save writes.
TEST(StoredInstallationFiles, HoldTheRecordsTheCalibrationPageSaves)
{
    using Quantity = CalibrationCurves::Quantity;
    struct Case
    {
        const char* file;
        const char* name;
        std::vector<double> simulated;
        std::vector<double> real;
    };
    const Case cases[] = {
        {"flat_current_curve.json", "Flat", {0, 5, 10}, {20, 120, 120}},
        {"falling_current_curve.json", "Falling", {0, 5, 10}, {50, 300, 250}},
        {"falling_curve_unused_device_form.json", "Falling", {0, 5, 10}, {50, 300, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const json data = stored_installation::read(c.file)["data"];
        EXPECT_EQ(data["currentTableData"]["value"][0],
            CalibrationCurves::tableRecord(c.name, Quantity::Current, c.simulated, c.real));
        EXPECT_EQ(data["weldingMachineCurrentMatching"]["value"][0],
            CalibrationCurves::segmentRecord(c.name, Quantity::Current, c.simulated, c.real));
        EXPECT_EQ(data["weldingMachineVoltageMatching"]["value"][0],
            CalibrationCurves::segmentRecord(c.name, Quantity::Voltage, {0, 10}, {10, 40}));
    }
}
