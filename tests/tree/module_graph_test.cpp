// The folders' include graph, read from the source tree: the engine never reaches into the game
// or the executable, each engine library includes only what its CMakeLists.txt says it depends on,
// and no folder reaches itself again through others.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kGameFolders = {"combat", "match", "menus", "scenery", "scores"};

struct Include {
  std::string file;    // "engine/core/world.cpp"
  std::string target;  // "engine/core/log.h"
};

std::string folderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// Every project include of the engine, the game and the executable.
std::vector<Include> readIncludes() {
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> found;
  // Relative paths, so the test has to run from the root of the source tree; the directory
  // iterator throws when a folder is not there.
  std::vector<fs::path> roots = {"engine", "app"};
  for (const std::string& game : kGameFolders) roots.emplace_back(game);
  for (const fs::path& root : roots)
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::string line;
      std::smatch m;
      // Only quoted includes with a slash count. A bare "log.h" names no folder and would give
      // folderOf an empty result.
      while (std::getline(in, line))
        if (std::regex_search(line, m, include) && m[1].str().find('/') != std::string::npos)
          found.push_back({entry.path().generic_string(), m[1]});
    }
  return found;
}

// Folder -> the folders its files include.
std::map<std::string, std::set<std::string>> folderGraph(const std::vector<Include>& includes) {
  std::map<std::string, std::set<std::string>> graph;
  for (const Include& i : includes) {
    const std::string from = folderOf(i.file), to = folderOf(i.target);
    // Includes within one folder make no edge, and neither do targets whose folder is not in the
    // source tree, such as those of an outside library.
    if (from != to && fs::exists(to)) graph[from].insert(to);
  }
  return graph;
}

// The folders that reach back to themselves, each with one way round.
std::map<std::string, std::vector<std::string>> cycles(const std::map<std::string, std::set<std::string>>& graph) {
  std::map<std::string, std::vector<std::string>> found;
  for (const auto& [start, _] : graph) {
    // For each folder, the one it was first reached from. The start is left out at first, so
    // finding it in here later means that a way leads back to it.
    std::map<std::string, std::string> cameFrom;
    std::vector<std::string> todo = {start};
    while (!todo.empty()) {
      const std::string at = todo.back();
      todo.pop_back();
      auto next = graph.find(at);
      if (next == graph.end()) continue;
      for (const std::string& to : next->second) {
        // A folder is followed once per start, which ends the search even when it runs into a
        // cycle that does not contain the start.
        if (cameFrom.count(to)) continue;
        cameFrom[to] = at;
        if (to == start) break;
        todo.push_back(to);
      }
      if (cameFrom.count(start)) break;
    }
    if (!cameFrom.count(start)) continue;
    std::vector<std::string> way = {start};
    // Walks back from the start's predecessor and puts each folder right behind the start, which
    // turns the way round again. For a -> b -> c -> a the list grows from {a} to {a, c} to {a, b,
    // c}.
    for (std::string at = cameFrom[start]; at != start; at = cameFrom[at]) way.insert(way.begin() + 1, at);
    found[start] = way;
  }
  return found;
}

// "engine/physics" -> {"engine/core", ...}: the tf_ libraries an engine folder's CMakeLists.txt names.
std::set<std::string> declaredDeps(const std::string& folder) {
  std::ifstream in(fs::path(folder) / "CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  // The list runs to the first closing parenthesis and may span several lines.
  static const std::regex module(R"(tidefire_module\(\s*\w+\s+DEPS([^)]*)\))");
  static const std::regex library(R"(tf_(\w+))");
  std::set<std::string> deps;
  std::smatch m;
  const std::string s = text.str();
  // A folder whose CMakeLists.txt is missing or declares no DEPS gets an empty set, so in the
  // include test each edge from it to another folder fails.
  if (!std::regex_search(s, m, module)) return deps;
  const std::string list = m[1];
  for (auto it = std::sregex_iterator(list.begin(), list.end(), library); it != std::sregex_iterator(); ++it)
    deps.insert("engine/" + (*it)[1].str());
  return deps;
}

// Follows the declared dependencies through to their own, so a library may also include what it
// depends on indirectly. A folder is queued only when it is new to the set, which keeps circular
// declarations from looping forever. The folder itself is not added, and need not be: folderGraph
// has no edge from a folder to itself.
std::set<std::string> reachable(const std::string& folder) {
  std::set<std::string> seen;
  std::vector<std::string> todo = {folder};
  while (!todo.empty()) {
    const std::string at = todo.back();
    todo.pop_back();
    for (const std::string& dep : declaredDeps(at))
      if (seen.insert(dep).second) todo.push_back(dep);
  }
  return seen;
}

TEST(ModuleGraph, TheEngineNeverIncludesTheGameOrTheExecutable) {
  for (const Include& i : readIncludes()) {
    // rfind from position 0 can match only at the start, so this tests for the prefix.
    if (i.file.rfind("engine/", 0) != 0) continue;
    const std::string to = folderOf(i.target);
    EXPECT_FALSE(kGameFolders.count(to) || to == "app") << i.file << " includes " << i.target;
  }
}

TEST(ModuleGraph, EachEngineLibraryIncludesOnlyWhatItDependsOn) {
  for (const auto& [from, tos] : folderGraph(readIncludes())) {
    if (from.rfind("engine/", 0) != 0) continue;
    const std::set<std::string> allowed = reachable(from);
    for (const std::string& to : tos)
      EXPECT_TRUE(allowed.count(to)) << from << " includes " << to << ", which its CMakeLists.txt does not depend on";
  }
}

TEST(ModuleGraph, NoFolderReachesItselfThroughOthers) {
  for (const auto& [folder, way] : cycles(folderGraph(readIncludes()))) {
    std::string text;
    // The way does not repeat its start at the end, so the message adds it: "a -> b -> c -> a".
    for (const std::string& f : way) text += f + " -> ";
    ADD_FAILURE() << "a cycle: " << text << folder;
  }
}

// Checks the search itself on a small graph, since the test above passes just as well when cycles
// finds nothing by mistake. The folder d leads into the cycle but nothing leads back to d, so only
// a, b and c are reported.
TEST(ModuleGraph, FindsACycle) {
  const std::map<std::string, std::set<std::string>> graph = {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}, {"d", {"a"}}};
  const auto found = cycles(graph);
  EXPECT_EQ(found.size(), 3u);
  EXPECT_FALSE(found.count("d"));
  EXPECT_EQ(found.at("a"), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
