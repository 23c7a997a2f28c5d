/*
 * Answers a GET for an assessment's line items with a CSV attachment. The route settles the
 * columns first and refuses an unknown name, then loads the items into a flat list and walks it as
 * a tree, from the empty parent id down. Each row is built cell by cell from the item's JSON, and
 * header and rows pass through the same quoting step. The check, the header and the choice of cell
 * all rely on the same exact column names.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

using namespace routes;

constexpr const char* kCsvLineItems = "line-items";
// The names a request may ask for, matched exactly, case included. csvCell needs a branch for
// each: a name added only here would pass the route's check and give a column of empty cells.
const char* const kCsvColumns[] = {"Name", "Type", "Quantity", "Unit", "Unit Price", "Margin", "Discount",
                                   "Total Cost", "Source"};
// Used when the request names no columns. It goes through the same split and check as a requested
// list, so it may hold only names from kCsvColumns; Margin and Discount appear only on request.
const char* const kCsvDefaultColumns = "Name,Type,Quantity,Unit,Unit Price,Total Cost,Source";

// Splits at commas without trimming, so "Name, Type" gives " Type", which the route refuses. An
// empty part in the middle is kept, while a single trailing comma adds nothing: "Name," gives one
// column.
std::vector<std::string> splitCsvColumns(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  std::istringstream in(text);
  while (std::getline(in, current, ',')) out.push_back(current);
  return out;
}

std::string csvNumber(const Json& item, const char* key) {
  if (!item.contains(key) || !item[key].is_number()) return {};
  const double value = item[key].get<double>();
  std::ostringstream out;
  // The bound keeps the cast to long long in range; larger whole values take the stream's own
  // format.
  if (std::floor(value) == value && std::abs(value) < 1e15) {
    out << static_cast<long long>(value);
  } else {
    out.precision(10);
    out << value;
  }
  return out.str();
}

// A money column: two decimals ("45.00", "107.10").
std::string csvMoney(const Json& item, const char* key) {
  if (!item.contains(key) || !item[key].is_number()) return {};
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(2);
  out << item[key].get<double>();
  return out.str();
}

// The type as people read it: "MATERIAL" is written "Material", "SITESERVICE" "Site Service".
std::string csvTypeLabel(const Json& item) {
  if (!item.contains("lineItemType") || !item["lineItemType"].is_string()) return {};
  std::string label = item["lineItemType"].get<std::string>();
  // Returned early because the loop below would turn it into "Soq".
  if (label == "SOQ") return label;
  if (label == "SITESERVICE") return "Site Service";
  for (std::size_t i = 0; i < label.size(); ++i) {
    const auto c = static_cast<unsigned char>(label[i]);
    label[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return label;
}

std::string csvText(const Json& item, const char* key) {
  return item.contains(key) && item[key].is_string() ? item[key].get<std::string>() : std::string();
}

std::string csvCell(const Json& item, const std::string& column) {
  if (column == "Name") return csvText(item, "name");
  if (column == "Type") return csvTypeLabel(item);
  if (column == "Quantity") return csvNumber(item, "quantity");
  if (column == "Unit") return csvText(item, "unit");
  if (column == "Unit Price") return csvMoney(item, "unitPrice");
  if (column == "Margin") return csvNumber(item, "margin");
  if (column == "Discount") return csvNumber(item, "discount");
  if (column == "Total Cost") return csvMoney(item, "cost");
  if (column == "Source") {
    const std::string source = csvText(item, "source");
    if (!source.empty()) return source;
    // Without a stated source, the mere presence of confidenceScore decides, whatever its value.
    return item.contains("confidenceScore") ? "AI" : "Manual";
  }
  return {};
}

// Whether `text` is a plain decimal number ("-5", "12.5", "-1.25"): a spreadsheet takes it as the
// number it is, so it is written as it is.
bool isPlainNumber(const std::string& text) {
  // The sign is skipped only when something follows it, so a lone "-" is not a number and still
  // gets the apostrophe.
  std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// Every field quoted, its double quotes doubled. A text a spreadsheet would run as a formula (one
// beginning with "=", "+", "-", "@", a tab or a carriage return) gets a leading apostrophe, so it
// is shown as the text it is.
std::string quotedCsv(const std::string& text) {
  std::string out = "\"";
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos && !isPlainNumber(text)) {
    out += '\'';
  }
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string csvLine(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) line += ',';
    line += quotedCsv(cells[i]);
  }
  return line + "\r\n";
}

struct CsvTree {
  std::vector<Json> items;
  // Gives indices into items, in orderKey order; a missing orderKey counts as 0 and the stable
  // sort leaves equal keys in list order. Each call scans the whole list.
  std::vector<std::size_t> childrenOf(const std::string& parent) const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (refId(items[i], "parentLineItem") == parent) out.push_back(i);
    }
    std::stable_sort(out.begin(), out.end(), [this](std::size_t a, std::size_t b) {
      return items[a].value("orderKey", 0.0) < items[b].value("orderKey", 0.0);
    });
    return out;
  }
};

// Writes the rows under `parent` depth first. With `hideLeaves`, a group whose children are all
// leaves is one row carrying their summed cost.
void writeCsvRows(const CsvTree& tree, const std::string& parent, const std::vector<std::string>& columns,
                  bool hideLeaves, std::string& out) {
  for (std::size_t index : tree.childrenOf(parent)) {
    // A copy, because a collapsed group's cost is overwritten below and the tree must keep the
    // stored one.
    Json item = tree.items[index];
    const std::string id = item["id"].get<std::string>();
    const std::vector<std::size_t> children = tree.childrenOf(id);
    // A group with even one child that has children of its own is not collapsed. If group A holds
    // group B, and B holds leaves costing 10 and 20, A is written with its own cost and B as one
    // row of 30.00.
    const bool allLeaves = !children.empty() && std::all_of(children.begin(), children.end(), [&](std::size_t c) {
      return tree.childrenOf(tree.items[c]["id"].get<std::string>()).empty();
    });
    if (hideLeaves && allLeaves) {
      double cost = 0;
      for (std::size_t c : children) cost += tree.items[c].value("cost", 0.0);
      item["cost"] = cost;
    }
    std::vector<std::string> cells;
    for (const std::string& column : columns) cells.push_back(csvCell(item, column));
    out += csvLine(cells);
    if (!(hideLeaves && allLeaves)) writeCsvRows(tree, id, columns, hideLeaves, out);
  }
}

}  // namespace

// The CSV of an assessment's line items, as the service writes it: every field quoted, the
// requested columns in the requested order, "hideLeafItems" collapsing groups of leaves.
void registerLineItemCsvRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  server.addRoute("GET", R"(/go-api/assessments/([^/]+)/line-items-csv)", RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    const auto assessment = store->get("assessments", p[0]);
    if (!assessment) return notFound(res, "assessment", p[0]);
    const std::string requested = req.has_param("columns") && !req.get_param_value("columns").empty()
                                      ? req.get_param_value("columns")
                                      : std::string(kCsvDefaultColumns);
    const std::vector<std::string> columns = splitCsvColumns(requested);
    for (const std::string& column : columns) {
      if (std::find(std::begin(kCsvColumns), std::end(kCsvColumns), column) == std::end(kCsvColumns)) {
        return StandinServer::sendError(res, 400, "INVALID_COLUMN", "unknown column: " + column);
      }
    }
    const bool hideLeaves = req.get_param_value("hideLeafItems") == "true";
    CsvTree tree{referring(*store, kCsvLineItems, "assessment", p[0])};
    std::string body = csvLine(columns);
    // The walk starts at the empty parent id, so an item whose parent is not in this list gets no
    // row.
    writeCsvRows(tree, std::string(), columns, hideLeaves, body);
    res.status = 200;
    res.set_header("Content-Disposition", "attachment; filename=\"lineitems_" + p[0] + ".csv\"");
    res.set_content(body, "text/csv; charset=utf-8");
  });
}

}  // namespace standin
