// The node-type folders of the plug-in stand in layers: a folder may include
// the headers of a folder below it, never of one above it, so no two folders
// depend on each other in a circle. Node types further down reach those
// above them through the small interfaces in program_common (the root's pose
// helpers, the weld pattern as its children see it, the weld start as the
// arc's owner, the node context). The test reads the sources, so a new
// include that climbs is caught at once.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Top to bottom. A file belongs to the longest entry its path starts with;
// seam's shared files and its segment types are one family.
const std::vector<std::string> kLayers{
    "program_root/weld",
    "program_root/weld_patterns",
    "program_root/multi_weld",
    "weld_start/weld_start",
    "seam",
    "weld_start/weld_parameters",
    "spot/spot_weld_project",
    "spot/spot",
    "positioning/transition",
    "positioning/approach",
    "positioning/exit",
    "positioning/initial",
    "positioning/single_point",
    "program_common",
};

fs::path weldSources()
{
    return fs::path(WELD_SOURCES_DIR);
}

// Index into kLayers, or -1 for a file outside the node-type folders.
int layerOf(const std::string& path)
{
    int best = -1;
    for (std::size_t i = 0; i < kLayers.size(); ++i) {
        const std::string& folder = kLayers[i];
        const bool inside = path.compare(0, folder.size(), folder) == 0
            && (path.size() == folder.size() || path[folder.size()] == '/');
        if (inside && (best < 0 || folder.size() > kLayers[std::size_t(best)].size()))
            best = int(i);
    }
    return best;
}

// "from -> to" of every folder pair joined by an include that climbs, with
// the includes that do it.
std::map<std::string, std::vector<std::string>> climbingIncludes(const fs::path& root)
{
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::map<std::string, std::vector<std::string>> climbing;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        const std::string file = fs::relative(entry.path(), root).generic_string();
        const int from = layerOf(file);
        if (from < 0)
            continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, match, include))
                continue;
            const int to = layerOf(match[1].str());
            if (to >= 0 && to < from)
                climbing[kLayers[std::size_t(from)] + " -> " + kLayers[std::size_t(to)]].push_back(
                    file + " includes " + match[1].str());
        }
    }
    return climbing;
}

TEST(NodeTypeLayers, NoFolderIncludesOneAboveIt)
{
    ASSERT_TRUE(fs::is_directory(weldSources() / "program_common")) << weldSources();
    for (const auto& [pair, includes] : climbingIncludes(weldSources())) {
        std::string list;
        for (const std::string& include : includes)
            list += "\n  " + include;
        ADD_FAILURE() << pair << " climbs: use an interface in program_common" << list;
    }
}

// A node type outside the list would escape the check above.
TEST(NodeTypeLayers, EveryNodeTypeFolderStandsInALayer)
{
    for (const auto& entry : fs::recursive_directory_iterator(weldSources())) {
        const std::string name = entry.path().filename().string();
        const std::string suffix = "_program_node_contribution.h";
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string file = fs::relative(entry.path(), weldSources()).generic_string();
        EXPECT_GE(layerOf(file), 0) << file << " is in no layer: add its folder to kLayers";
    }
}

TEST(NodeTypeLayers, AFileBelongsToTheDeepestFolderNamed)
{
    struct Case
    {
        const char* path;
        const char* folder; // nullptr: outside the layers
    };
    for (const Case& c : {Case{"seam/linear/linear_program_node_script.cpp", "seam"},
             Case{"weld_start/weld_parameters/x.h", "weld_start/weld_parameters"},
             Case{"program_root/weld/weld_program_tree.cpp", "program_root/weld"},
             Case{"program_root/weld_patterns/x.h", "program_root/weld_patterns"}, Case{"seamless/x.h", nullptr},
             Case{"installation/weld_installation_node.h", nullptr}}) {
        SCOPED_TRACE(c.path);
        const int layer = layerOf(c.path);
        if (!c.folder)
            EXPECT_EQ(layer, -1);
        else
            EXPECT_EQ(layer >= 0 ? kLayers[std::size_t(layer)] : std::string(), c.folder);
    }
}

} // namespace
