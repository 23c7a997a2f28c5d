/*
 * Reads the folder table out of Markdown text and judges source files against it. parseTable turns
 * the rows between two markers into rules and throws at the first bad one. checkTree gathers the
 * files below the table's folders and passes each text to checkFile and to the JSON and service
 * path checks, joining their findings in one list. ruleOf places both a file and what it includes
 * in a row, so paths are compared as written from the root, with '/' between the parts.
 */
#include "tools/include_rules/include_rules.h"

#include "tools/include_rules/json_parse_rule.h"
#include "tools/include_rules/service_path_rule.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace includerules {

namespace {

// Takes '\r' off too, so a table with CRLF line ends gives the same cells.
std::string trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// The outer bars go first, so "| a | b | yes |" splits into three cells with no empty ones at the
// ends. A line without both bars gives no cells, which parseTable refuses after the second row.
std::vector<std::string> cellsOf(const std::string& row) {
  std::vector<std::string> cells;
  std::string inner = trim(row);
  if (inner.size() < 2 || inner.front() != '|' || inner.back() != '|') return cells;
  inner = inner.substr(1, inner.size() - 2);
  std::stringstream stream(inner);
  std::string cell;
  while (std::getline(stream, cell, '|')) cells.push_back(trim(cell));
  return cells;
}

// The folders written in backticks in a cell.
std::vector<std::string> foldersOf(const std::string& cell) {
  std::vector<std::string> out;
  static const std::regex quoted("`([^`]+)`");
  for (auto it = std::sregex_iterator(cell.begin(), cell.end(), quoted); it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1].str());
  }
  return out;
}

// The '/' right after the folder keeps "kestrova/widgets" from holding "kestrova/widgets_old/a.h".
bool holds(const std::string& folder, const std::string& path) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

// The pointer leads into `rules` and lasts only while that vector is unchanged; checkFile compares
// such pointers to tell whether two paths share a row.
const Rule* Table::ruleOf(const std::string& path) const {
  const Rule* best = nullptr;
  for (const Rule& rule : rules) {
    if (holds(rule.folder, path) && (!best || rule.folder.size() > best->folder.size())) best = &rule;
  }
  return best;
}

Table parseTable(const std::string& markdown) {
  const std::string open = "<!-- include-rules -->";
  const std::string close = "<!-- /include-rules -->";
  const auto begin = markdown.find(open);
  const auto end = markdown.find(close);
  if (begin == std::string::npos || end == std::string::npos || end < begin) {
    throw std::runtime_error("no include-rules table (between " + open + " and " + close + ")");
  }
  Table table;
  std::stringstream lines(markdown.substr(begin + open.size(), end - begin - open.size()));
  std::string line;
  int row = 0;
  while (std::getline(lines, line)) {
    if (trim(line).empty()) continue;
    const auto cells = cellsOf(line);
    // Counts only lines with text, so blank lines after the marker do not shift which two are
    // skipped.
    ++row;
    if (row <= 2) continue;  // the head and its rule
    if (cells.size() != 3) throw std::runtime_error("include-rules row needs three cells: " + line);
    const auto folder = foldersOf(cells[0]);
    if (folder.size() != 1) throw std::runtime_error("include-rules row needs one folder: " + line);
    if (cells[2] != "yes" && cells[2] != "no") throw std::runtime_error("widgets cell is yes or no: " + line);
    Rule rule{folder.front(), {}, cells[2] == "yes"};
    // Text outside backticks is ignored: a cell holding just a dash leaves the set empty, and the
    // folder may then include only its own row.
    for (const auto& allowed : foldersOf(cells[1])) rule.allowed.insert(allowed);
    table.rules.push_back(std::move(rule));
  }
  // Checked after all rows are read, because a row may name a folder that comes further down.
  for (const Rule& rule : table.rules) {
    for (const auto& allowed : rule.allowed) {
      const bool known = std::any_of(table.rules.begin(), table.rules.end(),
                                     [&](const Rule& other) { return other.folder == allowed; });
      if (!known) throw std::runtime_error("include-rules row " + rule.folder + " names an unknown folder: " + allowed);
    }
  }
  if (table.rules.empty()) throw std::runtime_error("the include-rules table has no rows");
  return table;
}

// A name with its module, such as "QtWidgets/QLabel", is matched by the directory's last part
// alone; a bare "QLabel" must exist as a file there. With no module directories nothing counts as
// a widget header.
bool WidgetHeaders::isWidgetHeader(const std::string& name) const {
  for (const auto& dir : moduleDirs) {
    const std::string module = dir.filename().string();
    if (name.rfind(module + "/", 0) == 0) return true;
    if (name.find('/') == std::string::npos && std::filesystem::exists(dir / name)) return true;
  }
  return false;
}

std::string Violation::text() const {
  return file + ":" + std::to_string(line) + ": " + (isInclude ? "#include " : "") + include + " — " + reason;
}

std::vector<Violation> checkFile(const Table& table, const WidgetHeaders& widgets, const std::string& file,
                                 const std::string& content) {
  std::vector<Violation> out;
  const Rule* own = table.ruleOf(file);
  if (!own) {
    out.push_back({file, 0, {}, "the file is in no folder of the include-rules table"});
    return out;
  }
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::stringstream lines(content);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (line.find('#') == std::string::npos) continue;
    std::smatch match;
    if (!std::regex_search(line, match, include)) continue;
    const std::string name = match[2].str();
    const std::string written = match[1].str() == "<" ? "<" + name + ">" : "\"" + name + "\"";
    // Angle includes are tested for widget headers only; the folder rules apply to quoted ones.
    if (match[1].str() == "<") {
      if (!own->widgets && widgets.isWidgetHeader(name)) {
        out.push_back({file, number, written, "a widget header in " + own->folder + ", which has no widgets"});
      }
      continue;
    }
    if (name.find('/') == std::string::npos) continue;  // beside the file or generated
    // Nested folders are rows of their own: with rows a and a/b, including "a/b/x.h" from a/y.h
    // needs a/b in the list of a.
    const Rule* target = table.ruleOf(name);
    if (!target) {
      out.push_back({file, number, written, "includes a folder the include-rules table does not name"});
    } else if (target != own && !own->allowed.count(target->folder)) {
      out.push_back({file, number, written, own->folder + " → " + target->folder + " is not an allowed include"});
    }
  }
  return out;
}

std::vector<Violation> checkTree(const Table& table, const WidgetHeaders& widgets, const std::filesystem::path& root) {
  // Nested rows reach the same file twice; the set keeps it once and sorts the report, whatever
  // order the directories are walked in.
  std::set<std::string> files;
  for (const Rule& rule : table.rules) {
    const auto dir = root / rule.folder;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      // generic_string writes '/' on every platform, which holds needs to match a folder.
      files.insert(std::filesystem::relative(entry.path(), root).generic_string());
    }
  }
  std::vector<Violation> out;
  for (const auto& file : files) {
    std::ifstream in(root / file);
    std::stringstream content;
    content << in.rdbuf();
    auto found = checkFile(table, widgets, file, content.str());
    out.insert(out.end(), found.begin(), found.end());
    auto parsing = checkJsonParsing(file, content.str());
    out.insert(out.end(), parsing.begin(), parsing.end());
    auto paths = checkServicePaths(file, content.str());
    out.insert(out.end(), paths.begin(), paths.end());
  }
  return out;
}

}  // namespace includerules
