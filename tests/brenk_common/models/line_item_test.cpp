/*
 * Pins how a line item is read from JSON, derives its cost, edits its custom fields, applies
 * partial updates and is written back. Most tests are tables of JSON texts run through fromJson
 * and then compared by field or by the exact text of toJson. Reading and updating are deliberately
 * separate sets of rules: a value that fails a full read can merely clear a field in an update.
 * The cost ties several tests together, because toJson writes the derived cost and not the stored
 * one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/message.h"
#include "brenk_common/models/user.h"

using namespace brenk;

namespace {

Json parseLineItem(const char* text) { return json::parse(std::string_view(text)); }
// Lets exceptions from fromJson through, which the tables of failing input rely on.
LineItem readLineItem(const char* text) { return LineItem::fromJson(parseLineItem(text)); }

}  // namespace

// The own price is unitPrice * quantity * (1 - discount) / (1 - margin). In the first case 10 * 3
// = 30, less 10 percent is 27, and 27 / 0.75 = 36. A margin of 1 or more gives 0, which avoids
// dividing by zero or a negative number. Discount and quantity aren't clamped, so a discount of
// 1.5 on 10 gives -5.
TEST(LineItemCost, DerivedFromPricesStoredCostAndChildren) {
  struct Case {
    const char* json;
    // nullopt means no cost can be derived, which differs from 0: a stored cost of 0 is a real
    // cost and wins over the prices. Costs of children are derived the same way, so the nested
    // case adds 10 * 2 and the grandchild's 5 to get 25.
    std::optional<double> expected;
  } cases[] = {
      {R"({"unitPrice":10,"quantity":3,"discount":0.1,"margin":0.25})", 36.0},
      {R"({"unitPrice":20,"quantity":2,"margin":0.2})", 50.0},
      {R"({"unitPrice":20,"quantity":2})", 40.0},
      {R"({"unitPrice":20,"quantity":2,"margin":1})", 0.0},
      {R"({"unitPrice":20,"quantity":2,"margin":1.5,"discount":0.1})", 0.0},
      {R"({"unitPrice":10,"quantity":1,"discount":1.5})", -5.0},
      {R"({"unitPrice":10,"quantity":-2})", -20.0},
      {R"({"quantity":3})", std::nullopt},
      {R"({"unitPrice":3})", std::nullopt},
      {R"({"cost":0,"unitPrice":10,"quantity":3})", 0.0},
      {R"({"cost":12.5,"unitPrice":10,"quantity":3})", 12.5},
      // Children with a cost win over the item's own stored cost and prices.
      {R"({"cost":999,"childLineItems":[{"cost":100},{"name":"no cost"}]})", 100.0},
      {R"({"childLineItems":[{"unitPrice":10,"quantity":2},{"childLineItems":[{"cost":5}]}]})", 25.0},
      // No child with a cost: the stored cost, then the item's own prices.
      {R"({"cost":70,"childLineItems":[{"name":"a"}]})", 70.0},
      {R"({"unitPrice":4,"quantity":2,"childLineItems":[{"name":"a"}]})", 8.0},
      {R"({"childLineItems":[{"name":"a"}]})", std::nullopt},
  };
  for (const auto& c : cases) {
    const LineItem li = readLineItem(c.json);
    // Stops here on a mismatch, since the next check dereferences the cost.
    ASSERT_EQ(li.cost().has_value(), c.expected.has_value()) << c.json;
    if (c.expected) {
      EXPECT_DOUBLE_EQ(*li.cost(), *c.expected) << c.json;
    }
    // The written "cost" is the derived one.
    EXPECT_EQ(li.toJson().contains("cost"), c.expected.has_value()) << c.json;
    if (c.expected) {
      EXPECT_DOUBLE_EQ(li.toJson()["cost"].get<double>(), *c.expected) << c.json;
    }
  }
}

// Custom fields are kept as JSON text of the form {"v":1,"fields":{...}}. Reading tolerates unset,
// empty, malformed or wrongly shaped text and gives an empty object. It doesn't check the version,
// so "v":2 is still read.
TEST(LineItemCustomFields, ReadSetAndRemove) {
  struct Case {
    const char* text;  // nullptr: unset
    const char* fields;
  } reads[] = {
      {nullptr, "{}"},
      {"", "{}"},
      {"not json", "{}"},
      {"[1,2]", "{}"},
      {R"({"v":1})", "{}"},
      {R"({"v":1,"fields":[1]})", "{}"},
      {R"({"v":2,"fields":{"b":1,"a":"x"}})", R"({"b":1,"a":"x"})"},
  };
  for (const auto& c : reads) {
    LineItem li;
    if (c.text) li.customFieldValues = QString::fromUtf8(c.text);
    // Comparing dumped text also checks key order: "b" stays ahead of "a" as stored.
    EXPECT_EQ(json::dump(li.customFieldValuesMap()), QByteArray(c.fields)) << (c.text ? c.text : "unset");
  }
  LineItem li;
  // The odd version and the additional key make it visible that edits rebuild the wrapper: each
  // result below has "v":1 and no "extra".
  li.customFieldValues = QStringLiteral(R"({"v":7,"extra":true,"fields":{"b":1,"a":"x"}})");
  // Replacing a value keeps the key's place, so "b" stays first.
  EXPECT_EQ(li.setCustomFieldValue("b", Json{{"n", 2}}), QStringLiteral(R"({"v":1,"fields":{"b":{"n":2},"a":"x"}})"));
  // A null is stored as a value and does not remove the key. "b" is 1 again because each call
  // starts from the held text, not from the previous result.
  EXPECT_EQ(li.setCustomFieldValue("c", nullptr), QStringLiteral(R"({"v":1,"fields":{"b":1,"a":"x","c":null}})"));
  EXPECT_EQ(li.removeCustomFieldValue("b"), QStringLiteral(R"({"v":1,"fields":{"a":"x"}})"));
  // Removing an unknown key is no error, but the returned text is still rewritten with "v":1.
  EXPECT_EQ(li.removeCustomFieldValue("zz"), QStringLiteral(R"({"v":1,"fields":{"b":1,"a":"x"}})"));
  // The record itself is not changed.
  EXPECT_EQ(li.customFieldValues, QStringLiteral(R"({"v":7,"extra":true,"fields":{"b":1,"a":"x"}})"));
  li.customFieldValues = QStringLiteral(R"({"v":1,"fields":{"only":1}})");
  // Removing the last field leaves an empty "fields" object, not an empty text.
  EXPECT_EQ(li.removeCustomFieldValue("only"), QStringLiteral(R"({"v":1,"fields":{}})"));
  li.customFieldValues = QStringLiteral("garbage");
  // Unreadable text counts as having no fields, so setting a value starts a new wrapper.
  EXPECT_EQ(li.setCustomFieldValue("f", 3), QStringLiteral(R"({"v":1,"fields":{"f":3}})"));
}

// The text must stay in the order and number format that toJson writes, or the comparison fails.
// Its costs must also agree with the derived ones: the parent's 150 is 100 + 50 from its children,
// although its own prices would give 36. Any change to a child's price or cost here has to be
// carried up to that number.
TEST(LineItem, FullRecordRoundTripsExactly) {
  // Every kind of nested value: children with their own citations and references, a parent,
  // dependencies, compliance entries, a damage item with its own line items, photo, document,
  // PDF page, assignees, comments, edit log, citations and measurement references.
  const char* text =
      R"({"id":"li-1","status":"SUCCEEDED","errorMessage":"warn","createdAt":"2024-05-01T09:30:00.000Z",)"
      R"("updatedAt":"2024-05-02T10:00:00.250Z","isChecked":false,"isSelected":true,"name":"Roof",)"
      R"("lineItemType":"GROUP","unitPrice":10.0,"quantity":3.0,"unit":"m2","margin":0.25,"discount":0.1,)"
      R"("cost":150.0,"costBeforeMargin":90.0,)"
      R"("codeCompliances":[{"id":"cc1","code":"B2","description":"Durability","category":"SPECIFIC","status":"COMPLIANT"}],)"
      R"("explanation":"why","inclusions":"in","exclusions":"out","costExplanation":"sum","description":"desc",)"
      R"("confidenceScore":0.9,"materialName":"Tile","brand":"Acme","sourceUrl":"https://example.com/tile",)"
      R"("damageItem":{"id":"d1","isChecked":true,"damageType":"IMPACT","boundingBox":[1.0,2.0,3.0,4.0],)"
      R"("confidenceScore":0.8},)"
      R"("assessmentImage":{"id":"img1","name":"North","location":"Roof","isChecked":null},)"
      R"("assessmentFile":{"id":"f1","name":"plan.pdf","isChecked":true},)"
      R"("pdfPageId":"p1","pdfPage":{"id":"p1","pageNumber":2},"extractedFromPdfPage":true,"pdfPageNumber":2,)"
      R"("pdfBoundingBox":[0.5,1.0,2.25,3.0],"pdfExtractionConfidence":0.75,)"
      R"("parentLineItem":{"id":"parent","isChecked":true,"isSelected":false,"name":"Exterior","orderKey":1},)"
      R"("childLineItems":[{"id":"c1","isChecked":true,"isSelected":false,"name":"Tiles","unitPrice":50.0,)"
      R"("quantity":2.0,"cost":100.0,"orderKey":0,"citations":[{"id":"ct2","type":"web_url","sourceUrl":"https://a.b"}],)"
      R"("measurementRefs":[{"annotationId":"an2","value":4.5,"unit":"m"}]},)"
      R"({"id":"c2","isChecked":true,"isSelected":false,"cost":50.0,"orderKey":1}],)"
      R"("dependencyLineItems":[{"id":"dep","isChecked":true,"isSelected":false,"lineItemType":"TASK","orderKey":null}],)"
      R"("tags":"roof,urgent","priority":"HIGH","customFieldValues":"{\"v\":1,\"fields\":{\"f1\":3}}","orderKey":4,)"
      R"("timeStart":"2024-06-01T08:00:00.000Z","timeEnd":"2024-06-02T17:00:00.000","warningMessage":"check",)"
      R"("timeSpent":3600.0,"timeEstimated":7200.5,"isTimerRunning":false,)"
      R"("assignedUser":[{"id":"u1","email":"a@b.c","firstName":"Ann","userType":"CONTRACTOR"},{"id":"u2","userType":"CONTRACTOR"}],)"
      R"("messages":[{"id":"m1","content":"Looks good","sender":"Ann","photoIds":["img1"],"metadata":"{\"k\":1}"}],)"
      R"("attachments":[{"id":"f2","name":"photo.jpg","isChecked":null}],)"
      R"("approvedBy":[{"id":"e1","user":{"id":"u1","userType":"CONTRACTOR"},"createdAt":"2024-05-03T00:00:00.000Z"}],)"
      R"("modifiedBy":[{"id":"e2","user":{"id":"u2","userType":"CONTRACTOR"},"createdAt":"2024-05-04T12:00:00.000"}],)"
      R"("citations":[{"id":"ct1","type":"measurement","label":"Area","fileId":"f1","pageNumber":2,"chunkNumber":3,)"
      R"("confidence":0.5},{"type":"assessment_image","imageId":"img1"}],)"
      R"("measurementRefs":[{"annotationId":"an1","label":"Ridge","resultId":"r1","source":"ai_agent","pageId":"p1",)"
      R"("pageNumber":2,"fileId":"f1","imageId":"img1","value":12.5,"unit":"m"},{"annotationId":""}]})";
  const LineItem li = readLineItem(text);
  // Compares whole texts, so a dropped key, a changed order, 10.0 turned into 10 or a zone added
  // to the timestamps without "Z" would all show.
  EXPECT_EQ(json::dump(li.toJson()).toStdString(), std::string(text));
  EXPECT_EQ(li.toJsonText(), std::string(text));
  ASSERT_EQ(li.childLineItems.size(), 2);
  EXPECT_EQ(li.childLineItems[0]->citations[0].sourceUrl, QStringLiteral("https://a.b"));
  // The text has no location of its own at the top level; this one is taken from the assessment
  // image.
  EXPECT_EQ(li.location, QStringLiteral("Roof"));
  // Comes from modifiedBy, which holds u2, and not from approvedBy, which holds u1.
  EXPECT_EQ(li.lastModifiedByUser()->id, QStringLiteral("u2"));
  EXPECT_TRUE(li.isGroupItem());
  // The parent is its own object, read from the same answer.
  EXPECT_EQ(li.parentLineItem->name, QStringLiteral("Exterior"));
  // Reading doesn't link the parent back to this item, so its list of children stays as empty as
  // in the text.
  EXPECT_TRUE(li.parentLineItem->childLineItems.isEmpty());
}

TEST(LineItem, ReadingRules) {
  // An empty object is a valid record. The defaults differ: isChecked starts true and isSelected
  // false.
  const LineItem empty = readLineItem("{}");
  EXPECT_EQ(empty.id, QString());
  EXPECT_TRUE(empty.isChecked);
  EXPECT_FALSE(empty.isSelected);
  EXPECT_FALSE(empty.status.has_value());
  EXPECT_FALSE(empty.codeCompliances.has_value());
  // These four keys are written even for an empty record, with orderKey as null, while other unset
  // fields are left out.
  EXPECT_EQ(json::dump(empty.toJson()), QByteArray(R"({"id":"","isChecked":true,"isSelected":false,"orderKey":null})"));

  // An empty list is told apart from a missing one in memory, but the difference is lost on
  // writing because an empty list is omitted.
  EXPECT_TRUE(readLineItem(R"({"codeCompliances":[]})").codeCompliances.has_value());
  EXPECT_FALSE(readLineItem(R"({"codeCompliances":[]})").toJson().contains("codeCompliances"));
  // Numbers may arrive as text; text that isn't a number throws FormatError, as checked further
  // down.
  EXPECT_DOUBLE_EQ(*readLineItem(R"({"confidenceScore":"0.85"})").confidenceScore, 0.85);

  const LineItem page = readLineItem(R"({"pdfPage":{"id":"p9","pageNumber":1}})");
  // Without a pdfPageId of its own, the item takes the id of the nested page.
  EXPECT_EQ(page.pdfPageId, QStringLiteral("p9"));
  ASSERT_NE(page.pdfPage, nullptr);

  // A nested image or parent without an id is not kept as an object. The image's location is still
  // copied to the item, but it isn't written out once there is no image to carry it.
  const LineItem photoless =
      readLineItem(R"({"assessmentImage":{"location":"Kitchen"},"parentLineItem":{"name":"x"}})");
  EXPECT_EQ(photoless.location, QStringLiteral("Kitchen"));
  EXPECT_EQ(photoless.assessmentImage, nullptr);
  EXPECT_EQ(photoless.parentLineItem, nullptr);
  EXPECT_FALSE(photoless.toJson().contains("assessmentImage"));
  EXPECT_FALSE(photoless.toJson().contains("location"));

  // Entries that are not objects, or have a missing or null id, are skipped without an error, so
  // one of the four remains.
  EXPECT_EQ(readLineItem(R"({"assignedUser":[{"id":"u1"},"text",{"name":"no id"},{"id":null}]})").assignedUser.size(),
            1);

  const LineItem group = readLineItem(R"({"lineItemType":"group"})");
  // isGroupItem wants the exact upper-case word, whereas lineItemTypeFromString ignores case. Code
  // that switches between the two changes its answer for "group".
  EXPECT_FALSE(group.isGroupItem());
  EXPECT_EQ(lineItemTypeFromString(group.lineItemType), LineItemType::group);
  // An unknown type maps to material, but the record keeps the raw word and writes "PAINT" back,
  // so reading and saving doesn't lose it.
  EXPECT_EQ(lineItemTypeFromString(QStringLiteral("PAINT")), LineItemType::material);
  EXPECT_EQ(readLineItem(R"({"lineItemType":"PAINT"})").toJson()["lineItemType"], "PAINT");
  EXPECT_EQ(lineItemTypeWireNames().join(','),
            QStringLiteral("SOQ,MATERIAL,LABOUR,EQUIPMENT,SUBCONTRACT,OVERHEAD,SITESERVICE,GROUP,EPIC,SPRINT,STORY,TASK,BUG,FEATURE"));

  // Wrong kinds that a full read refuses. Errors inside children, citations and other nested lists
  // fail the whole record, and a fractional orderKey is refused rather than cut to a whole number.
  const char* failing[] = {
      R"({"id":5})",
      R"({"name":3})",
      R"({"isChecked":"yes"})",
      R"({"childLineItems":{"id":"x"}})",
      R"({"childLineItems":["x"]})",
      R"({"assessmentImage":"img"})",
      R"({"orderKey":1.5})",
      R"({"timeStart":"soon"})",
      R"({"citations":[{"pageNumber":"2"}]})",
      R"({"measurementRefs":[{"annotationId":3}]})",
      R"({"modifiedBy":[{"user":"u1"}]})",
      R"({"childLineItems":[{"name":3}]})",
  };
  for (const char* t : failing) EXPECT_ANY_THROW(readLineItem(t)) << t;
  EXPECT_THROW(readLineItem(R"({"confidenceScore":"high"})"), FormatError);
  // An empty time counts as unset, unlike "soon" above, which throws.
  EXPECT_TRUE(readLineItem(R"({"timeStart":""})").timeStart == std::nullopt);
}

// updateFromJson changes the record in place. A missing key leaves its field alone, while the
// effect of null depends on the key: it clears name, resets isSelected to false and leaves
// parentLineItem as it was.
TEST(LineItem, PartialUpdateTable) {
  // The values are chosen so that each fallback gives a different result: the stored cost is 30,
  // the child has no cost, and the prices give 10 * 2 = 20.
  const char* held =
      R"({"id":"li","name":"Roof","quantity":2,"unitPrice":10,"cost":30,"materialName":"Tile","brand":"Acme",)"
      R"("sourceUrl":"https://x.y","assessmentImage":{"id":"img","location":"North"},"isSelected":true,)"
      R"("parentLineItem":{"id":"p","name":"Parent"},"childLineItems":[{"id":"c"}],"tags":"a",)"
      R"("codeCompliances":[{"code":"B1"}],"assignedUser":[{"id":"u1"},{"id":"u2"}]})";
  struct Case {
    const char* update;
    std::function<void(const LineItem&)> check;
  } cases[] = {
      {"{}",
       [held](const LineItem& li) { EXPECT_EQ(json::dump(li.toJson()), json::dump(readLineItem(held).toJson())); }},
      {R"({"name":"Wall"})",
       [](const LineItem& li) {
         EXPECT_EQ(li.name, QStringLiteral("Wall"));
         EXPECT_EQ(li.tags, QStringLiteral("a"));
       }},
      {R"({"name":null})", [](const LineItem& li) { EXPECT_FALSE(li.name.has_value()); }},
      {R"({"isSelected":null})", [](const LineItem& li) { EXPECT_FALSE(li.isSelected); }},
      {R"({"quantity":"4.5","unitPrice":3})",
       [](const LineItem& li) {
         // Updates accept numbers as text too, mixed freely with real numbers.
         EXPECT_DOUBLE_EQ(*li.quantity, 4.5);
         EXPECT_DOUBLE_EQ(*li.unitPrice, 3.0);
       }},
      // A cleared stored cost falls back to the children, then the prices.
      {R"({"cost":null,"childLineItems":null})",
       [](const LineItem& li) {
         EXPECT_FALSE(li.storedCost.has_value());
         EXPECT_TRUE(li.childLineItems.isEmpty());
         // With the stored cost cleared and the children gone, only 10 * 2 is left.
         EXPECT_DOUBLE_EQ(*li.cost(), 20.0);
       }},
      {R"({"codeCompliances":"text","tags":"b"})",
       [](const LineItem& li) {
         // Code compliances that can't be read clear the field instead of stopping the update, so
         // the tags after them are still applied. One bad entry is enough to clear the whole list,
         // as the next case shows.
         EXPECT_FALSE(li.codeCompliances.has_value());
         EXPECT_EQ(li.tags, QStringLiteral("b"));
       }},
      {R"({"codeCompliances":[{"code":5}]})", [](const LineItem& li) { EXPECT_FALSE(li.codeCompliances.has_value()); }},
      {R"({"assessmentImage":{"location":"South"}})",
       [](const LineItem& li) {
         // An image without an id changes only the item's location and keeps the held image.
         EXPECT_EQ(li.location, QStringLiteral("South"));
         EXPECT_EQ(li.assessmentImage->id, QStringLiteral("img"));
       }},
      {R"({"assessmentImage":{"id":"img2"}})",
       [](const LineItem& li) {
         // An image with an id replaces the held one, and its missing location clears the old
         // "North", which belonged to the other photo.
         EXPECT_FALSE(li.location.has_value());
         EXPECT_EQ(li.assessmentImage->id, QStringLiteral("img2"));
       }},
      {R"({"parentLineItem":{"id":"p2","name":5},"tags":"after"})",
       [](const LineItem& li) {
         // A parent that can't be read is dropped, not kept, and the update goes on. A null
         // parent, in the next case, leaves the held one in place.
         EXPECT_EQ(li.parentLineItem, nullptr);
         EXPECT_EQ(li.tags, QStringLiteral("after"));
       }},
      {R"({"parentLineItem":null,"pdfPage":null})",
       [](const LineItem& li) { EXPECT_EQ(li.parentLineItem->id, QStringLiteral("p")); }},
      {R"({"materialName":"Slate","brand":null,"sourceUrl":"https://other"})",
       [](const LineItem& li) {
         // Material name, brand and source address that are already held win over the update,
         // whether it brings new text or null.
         EXPECT_EQ(li.materialName, QStringLiteral("Tile"));
         EXPECT_EQ(li.brand, QStringLiteral("Acme"));
         EXPECT_EQ(li.sourceUrl, QStringLiteral("https://x.y"));
       }},
      // The service's assignee list replaces the held one, so removals take effect.
      {R"({"assignedUser":[{"id":"u2"},{"id":"u3"},"x",{"id":null}]})",
       [](const LineItem& li) {
         // u1 is gone, u2 stays and u3 is added in the order sent; the text entry and the one with
         // a null id are skipped.
         ASSERT_EQ(li.assignedUser.size(), 2);
         EXPECT_EQ(li.assignedUser[0]->id, QStringLiteral("u2"));
         EXPECT_EQ(li.assignedUser[1]->id, QStringLiteral("u3"));
       }},
      {R"({"assignedUser":[]})", [](const LineItem& li) { EXPECT_TRUE(li.assignedUser.isEmpty()); }},
      {R"({"assignedUser":null})", [](const LineItem& li) { EXPECT_TRUE(li.assignedUser.isEmpty()); }},
      {R"({"assignedUser":{"id":"u9"}})",
       [](const LineItem& li) {
         // A single object is taken as a list of one, which a full read of childLineItems would
         // refuse.
         ASSERT_EQ(li.assignedUser.size(), 1);
         EXPECT_EQ(li.assignedUser[0]->id, QStringLiteral("u9"));
       }},
      {R"({"timeStart":"2024-01-01T00:00:00Z","timeEnd":""})",
       [](const LineItem& li) {
         // Times are written with milliseconds even if the update had none.
         EXPECT_EQ(li.timeStart->toIso8601(), QStringLiteral("2024-01-01T00:00:00.000Z"));
         EXPECT_FALSE(li.timeEnd.has_value());
       }},
  };
  for (const auto& c : cases) {
    // Each case gets a freshly read record, since updates would otherwise build on one another.
    LineItem li = readLineItem(held);
    li.updateFromJson(parseLineItem(c.update));
    // The checks run inside lambdas, so the trace is what names the update text in a failure
    // message.
    SCOPED_TRACE(c.update);
    c.check(li);
  }

  // Wrong kinds fail at their key; the keys before stay applied, the later ones are not.
  const char* failing[] = {R"({"isChecked":null})", R"({"isChecked":"yes"})", R"({"damageItem":null})",
                           R"({"assessmentImage":null})", R"({"name":3})", R"({"messages":{"id":"m"}})",
                           R"({"parentLineItem":"p"})", R"({"childLineItems":[1]})"};
  for (const char* t : failing) {
    LineItem li = readLineItem(held);
    // Null fails here for isChecked, damageItem and assessmentImage although other keys accept it,
    // so null can't be used as a general way to clear a field.
    EXPECT_THROW(li.updateFromJson(parseLineItem(t)), TypeError) << t;
  }
  LineItem li = readLineItem(held);
  // A failed update isn't rolled back: "New" is already in place when "many" fails as a quantity,
  // and the tags are never reached. A caller that catches the error holds a partly updated record.
  EXPECT_THROW(li.updateFromJson(parseLineItem(R"({"name":"New","quantity":"many","tags":"late"})")), FormatError);
  EXPECT_EQ(li.name, QStringLiteral("New"));
  EXPECT_EQ(li.tags, QStringLiteral("a"));
  // A record without assignees takes the first ones.
  LineItem fresh = readLineItem("{}");
  fresh.updateFromJson(parseLineItem(R"({"assignedUser":[{"id":"u1"}]})"));
  EXPECT_EQ(fresh.assignedUser.size(), 1);
}

// Records of one answer repeat their status words: each record still reads its own status,
// whatever the record before it held.
TEST(LineItemReading, EachRecordReadsItsOwnStatus) {
  struct StatusCase {
    const char* text;
    ProcessingStatus status;
  } statuses[] = {{"SUCCEEDED", ProcessingStatus::succeeded}, {"SUCCEEDED", ProcessingStatus::succeeded},
                  {"queued", ProcessingStatus::queued},       {"IN_PROGRESS", ProcessingStatus::inProgress},
                  {"nonsense", ProcessingStatus::notStarted}, {"SUCCEEDED", ProcessingStatus::succeeded}};
  // SUCCEEDED comes right after itself and again after other words, so a status carried over from
  // an earlier record would show up. Lower-case "queued" is accepted, and an unknown word reads as
  // notStarted instead of throwing.
  for (const auto& c : statuses) {
    EXPECT_EQ(LineItem::fromJson(Json{{"id", "li"}, {"status", c.text}}).status, c.status) << c.text;
  }
}
