#include <gtest/gtest.h>

#include <string>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"

using standin::Json;

namespace {

class StandinLineItemCsv : public testsupport::StandinTest {
 protected:
  testsupport::ProbeReply csv(const std::string& query) {
    return testsupport::httpProbe("GET", url(QString::fromStdString("/go-api/assessments/a1/line-items-csv?" + query)),
                                  {}, {{"Authorization", "Bearer " + signedToken().toUtf8()}});
  }
  void put(const std::string& id, Json fields) {
    fields["id"] = id;
    fields["assessment"] = Json{{"id", "a1"}};
    standin().store().put("line-items", id, fields);
  }
  static Json under(const char* parent) { return Json{{"id", parent}}; }
};

TEST_F(StandinLineItemCsv, WritesTheRequestedColumnsQuotedAndCollapsesGroupsOfLeaves) {
  standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Roof"}});
  put("roof", {{"name", "Roof"}, {"lineItemType", "GROUP"}, {"orderKey", 1}});
  put("tiles", {{"name", "Tiles, \"terracotta\""}, {"lineItemType", "MATERIAL"}, {"parentLineItem", under("roof")},
                {"orderKey", 1}, {"quantity", 14}, {"unitPrice", 12.5}, {"cost", 175.0}});
  put("labour", {{"name", "Roofer"}, {"lineItemType", "LABOUR"}, {"parentLineItem", under("roof")}, {"orderKey", 2},
                 {"quantity", 4}, {"unit", "hour"}, {"cost", 380.0}});
  put("skip", {{"name", "Skip bin"}, {"lineItemType", "EQUIPMENT"}, {"orderKey", 2}, {"cost", 87.0}});

  const auto full = csv("columns=Total%20Cost,Name&hideLeafItems=false");
  ASSERT_EQ(full.status, 200) << full.body.toStdString();
  EXPECT_EQ(full.header("Content-Disposition").toStdString(), "attachment; filename=\"lineitems_a1.csv\"");
  EXPECT_EQ(full.body.toStdString(),
            "\"Total Cost\",\"Name\"\r\n\"\",\"Roof\"\r\n\"175.00\",\"Tiles, \"\"terracotta\"\"\"\r\n"
            "\"380.00\",\"Roofer\"\r\n\"87.00\",\"Skip bin\"\r\n");

  const auto collapsed = csv("columns=Name,Total%20Cost&hideLeafItems=true");
  ASSERT_EQ(collapsed.status, 200);
  EXPECT_EQ(collapsed.body.toStdString(), "\"Name\",\"Total Cost\"\r\n\"Roof\",\"555.00\"\r\n\"Skip bin\",\"87.00\"\r\n");

  // Types as people read them, money with two decimals, quantities as they are.
  put("fix", {{"name", "Fixer"}, {"lineItemType", "SITESERVICE"}, {"orderKey", 3}, {"quantity", 1.5},
              {"unitPrice", 71.4}, {"cost", 107.1}});
  const auto typed = csv("columns=Name,Type,Quantity,Unit%20Price,Total%20Cost&hideLeafItems=false");
  ASSERT_EQ(typed.status, 200);
  const std::string body = typed.body.toStdString();
  EXPECT_NE(body.find("\"Tiles, \"\"terracotta\"\"\",\"Material\",\"14\",\"12.50\",\"175.00\"\r\n"), std::string::npos) << body;
  EXPECT_NE(body.find("\"Fixer\",\"Site Service\",\"1.5\",\"71.40\",\"107.10\"\r\n"), std::string::npos) << body;

  EXPECT_EQ(csv("columns=Name,Colour&hideLeafItems=false").status, 400);
}

// Texts a spreadsheet would run as formulas are written as text; numbers stay numbers.
TEST_F(StandinLineItemCsv, FormulaTextsAreWrittenAsTextAndNumbersAsNumbers) {
  standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Roof"}});
  const std::pair<const char*, const char*> names[] = {
      {"=HYPERLINK(\"http://x.test\",\"a\")", "\"'=HYPERLINK(\"\"http://x.test\"\",\"\"a\"\")\""},
      {"+1+1", "\"'+1+1\""},
      {"-1+1", "\"'-1+1\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"=cmd|' /C calc'!A0", "\"'=cmd|' /C calc'!A0\""},
      {"\tTabbed", "\"'\tTabbed\""},
      {"\rReturned", "\"'\rReturned\""},
      {"-5", "\"-5\""},
      {"-1.25", "\"-1.25\""},
      {"Tiles - 20 mm", "\"Tiles - 20 mm\""},
  };
  int order = 0;
  std::string expected = "\"Name\",\"Discount\"\r\n";
  for (const auto& [name, written] : names) {
    const std::string id = "item-" + std::to_string(++order);
    put(id, {{"name", name}, {"lineItemType", "MATERIAL"}, {"orderKey", order}, {"discount", -order - 0.25}});
    expected += std::string(written) + ",\"" + std::to_string(-order) + ".25\"\r\n";
  }
  const auto reply = csv("columns=Name,Discount&hideLeafItems=false");
  ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
  EXPECT_EQ(reply.body.toStdString(), expected);
}

}  // namespace
