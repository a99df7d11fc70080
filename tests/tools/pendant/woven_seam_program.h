#pragma once

// The seam example grown into a program of many woven seams, for the
// pendant's tests and benchmarks of large programs: its weld start holds
// `seams` copies of the example's second linear seam (the row's crescent
// weave), each about 100 mm long, zigzagging along x from the weld start's
// point, back to its x after every hundred seams so that the arm reaches
// every seam of however many and the program runs to its end; its
// installation is the example's in the I/O form, so no weld_agent is
// started for it.

#include <QDir>
#include <QString>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace pendant_test {

struct WovenSeamFiles
{
    QString installation;
    QString program;
};

namespace woven_seam_detail {

inline nlohmann::json readJson(const QString& path)
{
    std::ifstream in(path.toStdString());
    if (!in)
        throw std::runtime_error("cannot read " + path.toStdString());
    return nlohmann::json::parse(in);
}

inline void writeJson(const QString& path, const nlohmann::json& document)
{
    std::ofstream out(path.toStdString());
    out << document.dump();
    if (!out)
        throw std::runtime_error("cannot write " + path.toStdString());
}

inline nlohmann::json* findNode(nlohmann::json& node, const std::string& type)
{
    if (node.value("type", std::string()) == type)
        return &node;
    if (!node.contains("children"))
        return nullptr;
    for (auto& child : node["children"]) {
        if (auto* found = findNode(child, type))
            return found;
    }
    return nullptr;
}

} // namespace woven_seam_detail

// Seams side by side before the next one goes back to the first's x: 200 mm.
constexpr int kSeamsInARow = 100;

// Writes the two files into `folder`; throws std::runtime_error when the
// example cannot be read or no longer has the shape this relies on.
inline WovenSeamFiles writeWovenSeamProgram(const QString& examplesDir, const QString& folder, int seams)
{
    using namespace woven_seam_detail;
    const QDir examples(examplesDir);
    const QDir out(folder);
    WovenSeamFiles files{out.filePath(QStringLiteral("woven_%1_installation.json").arg(seams)),
        out.filePath(QStringLiteral("woven_%1_program.json").arg(seams))};

    nlohmann::json installation = readJson(examples.filePath(QStringLiteral("seam_welding_installation.json")));
    installation["data"]["communicationTypeIndex"]["value"] = 0;
    writeJson(files.installation, installation);

    nlohmann::json program = readJson(examples.filePath(QStringLiteral("seam_welding_program.json")));
    nlohmann::json* weldStart = findNode(program["program"], "27WeldStartProgramNodeService");
    if (!weldStart || (*weldStart)["children"].size() < 2)
        throw std::runtime_error("the seam example has no weld start with two seams");
    const nlohmann::json seam = (*weldStart)["children"][1];
    if (seam.value("type", std::string()) != "24LinearProgramNodeService")
        throw std::runtime_error("the seam example's second seam is no linear seam");
    const std::vector<double> start = (*weldStart)["data"]["weldstart_pose"]["value"];
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < seams; ++i) {
        nlohmann::json copy = seam;
        std::vector<double> end = start;
        end[0] += 0.002 * (i % kSeamsInARow + 1);
        end[1] += i % 2 == 0 ? 0.1 : 0.0;
        copy["data"]["endPose"]["value"] = end;
        copy["data"]["nodeGussNumberName"] = {{"type", "int"}, {"value", i}};
        copy["data"]["nodeName"]["value"] = "Linear_" + std::to_string(i);
        children.push_back(copy);
    }
    (*weldStart)["children"] = children;
    writeJson(files.program, program);
    return files;
}

} // namespace pendant_test
