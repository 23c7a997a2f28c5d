#include <gtest/gtest.h>

#include <QSet>

#include "brenk_common/models/integrations/fergus.h"
#include "brenk_common/models/integrations/myob.h"
#include "brenk_common/models/integrations/quickbooks.h"
#include "brenk_common/models/integrations/xero.h"
#include "brenk_common/utils/real_text.h"

using namespace brenk;

namespace {

Json parseIntegrations(const char* text) { return json::parse(std::string_view(text)); }
QByteArray dumpBytes(const Json& j) { return json::dump(j); }

}  // namespace

TEST(IntegrationSettings, DefaultsComeFromTheProvider) {
  struct Case {
    const char* id;
    const char* written;
  } cases[] = {
      {"fergus", R"({"integrationId":"fergus","instanceId":"","displayName":"Fergus","isEnabled":false,)"
                 R"("isConfigured":false,"isDefault":false,"customSettings":{}})"},
      {"xero", R"({"integrationId":"xero","instanceId":"","displayName":"Xero","isEnabled":false,)"
               R"("isConfigured":false,"isDefault":false,"customSettings":{}})"},
      {"quickbooks", R"({"integrationId":"quickbooks","instanceId":"","displayName":"QuickBooks","isEnabled":false,)"
                     R"("isConfigured":false,"isDefault":false,"customSettings":{}})"},
      {"myob", R"({"integrationId":"myob","instanceId":"","displayName":"MYOB","isEnabled":false,)"
               R"("isConfigured":false,"isDefault":false,"customSettings":{}})"},
      {"unknown", R"({"integrationId":"fergus","instanceId":"","displayName":"Fergus","isEnabled":false,)"
                  R"("isConfigured":false,"isDefault":false,"customSettings":{}})"},
  };
  for (const auto& c : cases) {
    const auto settings = IntegrationSettings::fromJsonFor(QString::fromLatin1(c.id), parseIntegrations("{}"));
    EXPECT_EQ(dumpBytes(settings->toJson()), QByteArray(c.written)) << c.id;
  }
  EXPECT_TRUE(std::dynamic_pointer_cast<const FergusSettings>(
      IntegrationSettings::fromJsonFor(QStringLiteral("unknown"), parseIntegrations("{}"))));
}

TEST(IntegrationSettings, ReadsStrictlyAndKeepsTheZoneOfTheDate) {
  const auto s = XeroSettings::fromJson(parseIntegrations(
      R"({"instanceId":"i1","displayName":"Main","isEnabled":true,"customSettings":{"tenantName":"Acme"},)"
      R"("updatedAt":"2024-05-01T21:30:00+12:00","isDefault":null})"));
  EXPECT_EQ(s.tenantName(), QStringLiteral("Acme"));
  EXPECT_FALSE(s.defaultTaxType().has_value());
  EXPECT_EQ(dumpBytes(s.toJson()), QByteArray(R"({"integrationId":"xero","instanceId":"i1","displayName":"Main",)"
                                              R"("isEnabled":true,"isConfigured":false,"isDefault":false,)"
                                              R"("customSettings":{"tenantName":"Acme"},)"
                                              R"("updatedAt":"2024-05-01T09:30:00.000Z"})"));
  EXPECT_EQ(
      dumpBytes(
          MyobSettings::fromJson(parseIntegrations(R"({"updatedAt":"2024-05-01T09:30:00"})")).toJson()["updatedAt"]),
      QByteArray(R"("2024-05-01T09:30:00.000")"));
  EXPECT_FALSE(MyobSettings::fromJson(parseIntegrations(R"({"updatedAt":null})")).updatedAt.has_value());

  const char* failing[] = {R"({"isEnabled":"true"})", R"({"displayName":3})", R"({"customSettings":[]})",
                           R"({"updatedAt":"soon"})", R"({"updatedAt":5})"};
  for (const char* text : failing) EXPECT_ANY_THROW(QuickBooksSettings::fromJson(parseIntegrations(text))) << text;
  const auto bad = QuickBooksSettings::fromJson(parseIntegrations(R"({"customSettings":{"companyName":7}})"));
  EXPECT_THROW(bad.companyName(), TypeError);
}

TEST(Integration, MembersFollowTheSettings) {
  const XeroIntegration bare = XeroIntegration::fromSettings(nullptr);
  EXPECT_EQ(bare.displayName(), QStringLiteral("Xero"));
  EXPECT_EQ(bare.instanceId(), QString());
  EXPECT_FALSE(bare.isEnabled() || bare.isConfigured() || bare.isDefault());
  EXPECT_EQ(bare.icon(), char16_t(0xE0CC));
  EXPECT_EQ(bare.description(), QStringLiteral("Accounting software. Export assessments as quotes with line items."));

  const auto settings = IntegrationSettings::fromJsonFor(
      QStringLiteral("myob"), parseIntegrations(R"({"instanceId":"m1","displayName":"Books","isConfigured":true})"));
  const MyobIntegration myob = MyobIntegration::fromSettings(settings);
  EXPECT_EQ(myob.id(), QStringLiteral("myob"));
  EXPECT_EQ(myob.name(), QStringLiteral("MYOB"));
  EXPECT_EQ(myob.displayName(), QStringLiteral("Books"));
  EXPECT_EQ(myob.instanceId(), QStringLiteral("m1"));
  EXPECT_TRUE(myob.isConfigured());
  EXPECT_FALSE(myob.isEnabled());
  EXPECT_THROW(XeroIntegration::fromSettings(settings), TypeError);
  EXPECT_EQ(FergusIntegration::fromSettings(nullptr).icon(), char16_t(0xE062));
  EXPECT_EQ(QuickBooksIntegration::fromSettings(nullptr).icon(), char16_t(0xE05F));
}

TEST(LineItemTypeMapping, IsAValue) {
  const auto m =
      LineItemTypeMapping::fromJson(parseIntegrations(R"({"lineItemType":"LABOUR","targetCostCode":"810"})"));
  EXPECT_EQ(m, (LineItemTypeMapping{"LABOUR", "810", false}));
  EXPECT_NE(m, (LineItemTypeMapping{"LABOUR", "810", true}));
  EXPECT_EQ(qHash(m), qHash(LineItemTypeMapping{"LABOUR", "810", false}));
  EXPECT_EQ(QSet<LineItemTypeMapping>({m, LineItemTypeMapping{"LABOUR", "810", false}}).size(), 1);
  EXPECT_EQ(dumpBytes(m.toJson()), QByteArray(R"({"lineItemType":"LABOUR","targetCostCode":"810","isDefault":false})"));
  EXPECT_EQ(m.toString(), QStringLiteral("LineItemTypeMapping(lineItemType: LABOUR, targetCostCode: 810, isDefault: false)"));
  const char* failing[] = {R"({"lineItemType":"LABOUR"})", R"({"lineItemType":1,"targetCostCode":"8"})",
                           R"({"lineItemType":"L","targetCostCode":"8","isDefault":"no"})"};
  for (const char* text : failing) EXPECT_ANY_THROW(LineItemTypeMapping::fromJson(parseIntegrations(text))) << text;
}

TEST(ExportRequests, WriteTheChosenOverrides) {
  XeroExportRequest xero;
  xero.assessmentId = QStringLiteral("a1");
  MyobExportRequest myob;
  myob.assessmentId = QStringLiteral("a1");
  QuickBooksExportRequest qb;
  qb.assessmentId = QStringLiteral("a1");
  FergusExportRequest fergus;
  fergus.assessmentId = QStringLiteral("a1");
  for (const ExportRequest* r : std::initializer_list<const ExportRequest*>{&xero, &myob, &qb, &fergus}) {
    EXPECT_EQ(dumpBytes(r->toJson()), QByteArray(R"({"assessmentId":"a1"})"));
  }
  xero.taxType = QStringLiteral("OUTPUT2");
  EXPECT_EQ(dumpBytes(xero.toJson()), QByteArray(R"({"assessmentId":"a1","taxType":"OUTPUT2"})"));
  myob.groupBy = QStringLiteral("location");
  EXPECT_EQ(dumpBytes(myob.toJson()), QByteArray(R"({"assessmentId":"a1","overrides":{"groupBy":"location"}})"));
  qb.taxCodeRef = QStringLiteral("TAX");
  qb.customerId = QStringLiteral("c9");
  EXPECT_EQ(dumpBytes(qb.toJson()),
            QByteArray(R"({"assessmentId":"a1","overrides":{"customerId":"c9","taxCodeRef":"TAX"}})"));
  fergus.jobId = QStringLiteral("123");
  EXPECT_EQ(dumpBytes(fergus.toJson()), QByteArray(R"({"assessmentId":"a1","overrides":{"jobId":123}})"));
  fergus.customerId = QStringLiteral("C-7");
  try {
    fergus.toJson();
    FAIL() << "a customer id that is not a number was written";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.message(), QStringLiteral(R"(The Fergus customer id "C-7" is not a number)"));
  }
}

TEST(ExportResponses, ReadTheCommonAndOwnKeys) {
  const auto x = XeroExportResponse::fromJson(parseIntegrations(R"({"success":true})"));
  EXPECT_EQ(x.message, QString());
  EXPECT_FALSE(x.externalUrl.has_value());
  EXPECT_TRUE(x.metadata.empty());
  EXPECT_EQ(x.toString(), QStringLiteral("XeroExportResponse(success: true, message: , xeroQuoteId: null, externalUrl: null)"));
  const auto f = FergusExportResponse::fromJson(parseIntegrations(
      R"({"success":true,"message":"ok","externalUrl":"https://f.example/j/881","fergusJobId":"881"})"));
  EXPECT_EQ(f.toString(), QStringLiteral("FergusExportResponse(success: true, message: ok, fergusJobId: 881, "
                                         "externalUrl: https://f.example/j/881)"));
  EXPECT_EQ(MyobExportResponse::fromJson(parseIntegrations(R"({"myobInvoiceUid":"u","invoiceNumber":"7"})")).toString(),
            QStringLiteral("MyobExportResponse(success: false, message: , myobInvoiceUid: u, externalUrl: null)"));
  EXPECT_EQ(
      QuickBooksExportResponse::fromJson(parseIntegrations(R"({"quickBooksInvoiceId":"q","metadata":{"n":1}})"))
          .toString(),
      QStringLiteral("QuickBooksExportResponse(success: false, message: , quickBooksInvoiceId: q, externalUrl: null)"));

  EXPECT_ANY_THROW(XeroExportResponse::fromJson(parseIntegrations(R"({"message":5})")));
  EXPECT_ANY_THROW(XeroExportResponse::fromJson(parseIntegrations(R"({"metadata":"x"})")));
  EXPECT_ANY_THROW(FergusExportResponse::fromJson(parseIntegrations(R"({"fergusJobId":881})")));
  EXPECT_ANY_THROW(MyobExportResponse::fromJson(parseIntegrations(R"({"invoiceNumber":7})")));
  EXPECT_ANY_THROW(QuickBooksExportResponse::fromJson(parseIntegrations(R"({"invoiceNumber":7})")));
}

TEST(FergusSettings, MappingsAndCredentials) {
  struct Case {
    const char* in;
    qsizetype count;
  } cases[] = {
      {R"({})", 0},
      {R"({"customSettings":{"lineItemTypeMappings":"MATERIAL=1"}})", 0},
      {R"({"customSettings":{"lineItemTypeMappings":[]}})", 0},
      {R"({"customSettings":{"lineItemTypeMappings":[{"lineItemType":"MATERIAL","targetCostCode":"100"},)"
       R"({"lineItemType":"LABOUR","targetCostCode":"200","isDefault":true}]}})",
       2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FergusSettings::fromJson(parseIntegrations(c.in)).lineItemTypeMappings().size(), c.count);
  const auto two = FergusSettings::fromJson(parseIntegrations(cases[3].in)).lineItemTypeMappings();
  EXPECT_EQ(two[1], (LineItemTypeMapping{"LABOUR", "200", true}));
  EXPECT_ANY_THROW(FergusSettings::fromJson(parseIntegrations(R"({"customSettings":{"lineItemTypeMappings":[1]}})"))
                       .lineItemTypeMappings());

  FergusAuth auth;
  EXPECT_EQ(dumpBytes(auth.toJson()), QByteArray(R"({"integrationId":"fergus","apiToken":null})"));
  auth.apiToken = QStringLiteral("tok");
  EXPECT_EQ(dumpBytes(auth.toJson()), QByteArray(R"({"integrationId":"fergus","apiToken":"tok"})"));
}

TEST(XeroPickLists, ReadAndShowTheirEntries) {
  const auto c = XeroContact::fromJson(parseIntegrations(R"({"contactID":"c-1","name":"Ann"})"));
  EXPECT_EQ(c.contactId, QStringLiteral("c-1"));
  EXPECT_EQ(dumpBytes(c.toJson()), QByteArray(R"({"contactId":"c-1","name":"Ann"})"));
  EXPECT_ANY_THROW(XeroContact::fromJson(parseIntegrations(R"({"contactId":7,"contactID":"c-1","name":"Ann"})")));
  EXPECT_ANY_THROW(XeroContact::fromJson(parseIntegrations(R"({"contactId":"c","name":null})")));

  const auto rate = XeroTaxRate::fromJson(parseIntegrations(R"({"taxType":"OUTPUT2","name":"Sales tax","rate":15})"));
  EXPECT_EQ(rate.toString(), QStringLiteral("Sales tax (15.0%)"));
  EXPECT_EQ(dumpBytes(rate.toJson()), QByteArray(R"({"taxType":"OUTPUT2","name":"Sales tax","rate":15.0})"));
  struct Case {
    double rate;
    const char* text;
  } rates[] = {{12.5, "12.5"}, {0, "0.0"}, {0.1, "0.1"}, {15.25, "15.25"}};
  for (const auto& r : rates) EXPECT_EQ(realText(r.rate), QString::fromLatin1(r.text));
  EXPECT_ANY_THROW(XeroTaxRate::fromJson(parseIntegrations(R"({"taxType":"T","name":"n","rate":"15"})")));

  const auto code = XeroAccountCode::fromJson(parseIntegrations(R"({"code":"200","name":"Sales","type":"REVENUE"})"));
  EXPECT_EQ(code.toString(), QStringLiteral("200 - Sales"));
  EXPECT_ANY_THROW(XeroAccountCode::fromJson(parseIntegrations(R"({"code":"200","name":"Sales"})")));
}

TEST(MyobPickLists, ReadTwinKeysAndWritePascalCase) {
  struct Case {
    const char* in;
    const char* displayName;
  } cases[] = {
      {R"({"uid":"u1","FirstName":"Jo"})", "Jo"},
      {R"({"uid":"u1"})", "u1"},
      {R"({"UID":"u1","DisplayName":"","displayName":"Other"})", "u1"},
      {R"({"UID":"u1","displayName":"Camel","FirstName":"Jo"})", "Camel"},
      {R"({"UID":"u1","FirstName":" Jo ","LastName":"Lee"})", "Jo  Lee"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MyobCustomer::fromJson(parseIntegrations(c.in)).displayName, QString::fromLatin1(c.displayName)) << c.in;
  }
  EXPECT_EQ(
      dumpBytes(MyobCustomer::fromJson(parseIntegrations(R"({"uid":"u1","displayName":"Jo","email":"j@x"})")).toJson()),
      QByteArray(R"({"UID":"u1","DisplayName":"Jo","email":"j@x"})"));
  const auto account =
      MyobAccount::fromJson(parseIntegrations(R"({"uid":"a1","name":"Sales","accountNumber":"4-1000"})"));
  EXPECT_EQ(dumpBytes(account.toJson()), QByteArray(R"({"UID":"a1","Name":"Sales","DisplayID":"4-1000"})"));
  EXPECT_EQ(account.toString(), QStringLiteral("4-1000 - Sales"));
  EXPECT_EQ(MyobAccount::fromJson(parseIntegrations(R"({"UID":"a1","Name":"Sales"})")).toString(),
            QStringLiteral("Sales"));
  const auto tax =
      MyobTaxCode::fromJson(parseIntegrations(R"({"uid":"t1","code":"GST","description":"Goods and services"})"));
  EXPECT_EQ(tax.toString(), QStringLiteral("GST - Goods and services"));
  EXPECT_EQ(dumpBytes(tax.toJson()), QByteArray(R"({"UID":"t1","Code":"GST","Description":"Goods and services"})"));
  const char* failing[] = {R"({"UID":5,"uid":"u"})", R"({"Name":"x"})"};
  for (const char* text : failing) EXPECT_ANY_THROW(MyobAccount::fromJson(parseIntegrations(text))) << text;
}

TEST(QuickBooksPickLists, ReadTwinKeysAndWritePascalCase) {
  EXPECT_EQ(dumpBytes(QuickBooksCustomer::fromJson(parseIntegrations(R"({"id":"1","displayName":"Ann"})")).toJson()),
            QByteArray(R"({"Id":"1","DisplayName":"Ann"})"));
  EXPECT_ANY_THROW(QuickBooksCustomer::fromJson(parseIntegrations(R"({"Id":"1"})")));
  EXPECT_EQ(dumpBytes(QuickBooksItem::fromJson(parseIntegrations(R"({"Id":"i1","name":"Labour"})")).toJson()),
            QByteArray(R"({"Id":"i1","Name":"Labour","Type":""})"));
  EXPECT_ANY_THROW(QuickBooksItem::fromJson(parseIntegrations(R"({"Id":3,"id":"i1","Name":"x"})")));
  EXPECT_EQ(dumpBytes(QuickBooksTaxCode::fromJson(parseIntegrations(R"({"id":"t","Name":"GST"})")).toJson()),
            QByteArray(R"({"Id":"t","Name":"GST"})"));
}
