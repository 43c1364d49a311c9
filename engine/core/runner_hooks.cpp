/*
 * Keeps three separate name tables, filled by the register functions and searched by the find
 * functions, so one name may stand in several of them. Registering a name again replaces its
 * entry. Nothing here erases entries, so a pointer handed out stays valid, though it then reaches
 * the replacement.
 */
#include "engine/core/runner_hooks.h"

#include <map>

namespace tf {

namespace {
std::map<std::string, ScriptAction, std::less<>>& actions() {
  // Built on first call, so registration from another file's static initialisers finds a live map;
  // the transparent std::less<> lets a string_view be looked up without making a string.
  static std::map<std::string, ScriptAction, std::less<>> instance;
  return instance;
}
std::map<std::string, WatchGlobal, std::less<>>& globals() {
  static std::map<std::string, WatchGlobal, std::less<>> instance;
  return instance;
}
std::map<std::string, ScriptAction, std::less<>>& setters() {
  static std::map<std::string, ScriptAction, std::less<>> instance;
  return instance;
}
}  // namespace

void registerScriptAction(std::string key, ScriptAction action) { actions()[std::move(key)] = std::move(action); }

const ScriptAction* findScriptAction(std::string_view key) {
  auto it = actions().find(key);
  return it == actions().end() ? nullptr : &it->second;
}

std::vector<std::string> scriptActionKeys() {
  std::vector<std::string> keys;
  // The map's order makes the keys come out sorted.
  for (auto& [k, a] : actions()) keys.push_back(k);
  return keys;
}

void registerWatchGlobal(std::string name, WatchGlobal read) { globals()[std::move(name)] = std::move(read); }

const WatchGlobal* findWatchGlobal(std::string_view name) {
  auto it = globals().find(name);
  return it == globals().end() ? nullptr : &it->second;
}

void registerSetGlobal(std::string name, ScriptAction set) { setters()[std::move(name)] = std::move(set); }

const ScriptAction* findSetGlobal(std::string_view name) {
  auto it = setters().find(name);
  return it == setters().end() ? nullptr : &it->second;
}

}  // namespace tf
