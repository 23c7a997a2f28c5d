/*
 * Converts document records and their pages between JSON, objects in memory and a map of field
 * names to QVariants. A reader fills the inherited fields first and then its own; a writer or map
 * builder starts from the base class output and adds to it. The two readers call each other,
 * because a file holds pages and a page may hold a file, so the nesting of the input sets how deep
 * they go. Reader, writer and map each spell out the key names, so a new field has to be added in
 * all three.
 */
#include "brenk_common/models/assessment_file.h"

#include "brenk_common/models/json_readers.h"
#include "brenk_common/models/record_links.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/measurement_result.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/usage.h"
#include "brenk_common/models/user_role.h"

namespace brenk {

namespace {

// None becomes an invalid QVariant, so the key can stay in the map without a value. A totalPages
// of 12 gives a QVariant holding the qint64 12, while none gives one whose isValid() is false.
template <typename T>
QVariant optAssessmentFile(const std::optional<T>& v) {
  return v ? QVariant::fromValue(*v) : QVariant();
}
// The same rule for record pointers: null gives an invalid QVariant, not a valid one holding a
// null pointer, so testing isValid() is enough for a reader of the map.
template <typename T>
QVariant ptr(const std::shared_ptr<T>& v) {
  return v ? QVariant::fromValue(v) : QVariant();
}
// Makes a new S3Object on each call, so a file and its thumbnail do not share one even when their
// JSON is equal. Gives null when there is no nested object to read.
std::shared_ptr<S3Object> readObject(const Json& json, const char* key) {
  if (const Json* o = json::optionalObject(json, key)) return std::make_shared<S3Object>(S3Object::fromJson(*o));
  return nullptr;
}

}  // namespace

// ---- AssessmentFile

AssessmentFile AssessmentFile::fromJson(const Json& json) {
  AssessmentFile f;
  // Fills the inherited fields before the record's own. A missing or null id does not stop the
  // read here.
  f.readBaseWithStatus(json, false);
  f.name = json::optionalString(json, "name");
  f.description = json::optionalString(json, "description");
  f.location = json::optionalString(json, "location");
  f.path = json::optionalString(json, "path");
  f.summary = json::optionalString(json, "summary");
  f.file = readObject(json, "file");
  f.thumbnail = readObject(json, "thumbnail");
  f.isChecked = json::optionalBool(json, "isChecked");
  f.lineItems = records::readRecords<LineItem>(json, "lineItems");
  f.userRoles = records::readRecords<UserRole>(json, "userRoles");
  f.usages = records::readRecords<Usage>(json, "usages");
  f.pages = records::readRecords<PDFPage>(json, "pages");
  f.totalPages = json::optionalInt(json, "totalPages");
  f.isProcessed = json::optionalBool(json, "isProcessed");
  // Assigned only when there is a text to convert. Without this test an absent status would go
  // through the enum conversion and could no longer be told from one that was sent.
  if (auto s = json::optionalString(json, "pageExtractionStatus")) f.pageExtractionStatus = processingStatusFromString(s);
  // A count of 2.7 is read as 2, whereas totalPages above goes through the plain integer reader.
  f.speakerCount = json::optionalTruncatedInt(json, "speakerCount");
  f.durationSec = json::optionalDouble(json, "durationSec");
  // Kept as the text that was received and not parsed here, so toJson writes it back as a JSON
  // string and not as a nested object.
  f.transcriptJson = json::optionalString(json, "transcriptJson");
  f.mindmap = json::optionalString(json, "mindmap");
  return f;
}

Json AssessmentFile::toJson() const {
  Json out = BaseModelWithStatus::toJson();
  json::putString(out, "name", name);
  json::putString(out, "description", description);
  json::putString(out, "location", location);
  json::putString(out, "path", path);
  json::putString(out, "summary", summary);
  // A null pointer leaves the key out altogether, and the same holds for the thumbnail.
  if (file) out["file"] = file->toJson();
  if (thumbnail) out["thumbnail"] = thumbnail->toJson();
  // Unlike the pointers above, an unset flag is written as an explicit null, so the key is in
  // every output. Both arms are wrapped in Json because a bool and nullptr have no common type for
  // the conditional.
  out["isChecked"] = isChecked ? Json(*isChecked) : Json(nullptr);
  records::putRecords(out, "lineItems", lineItems);
  records::putRecords(out, "userRoles", userRoles);
  records::putRecords(out, "usages", usages);
  records::putRecords(out, "pages", pages);
  json::putValue(out, "totalPages", totalPages);
  json::putValue(out, "isProcessed", isProcessed);
  // The status goes out as its wire word, the form fromJson reads back. The tree stores
  // std::string, hence the conversion from QString.
  if (pageExtractionStatus) out["pageExtractionStatus"] = toWire(*pageExtractionStatus).toStdString();
  json::putValue(out, "speakerCount", speakerCount);
  json::putValue(out, "durationSec", durationSec);
  json::putString(out, "transcriptJson", transcriptJson);
  json::putString(out, "mindmap", mindmap);
  return out;
}

// Unlike toJson, this inserts every key whether or not the field is set. The pointers in the map
// and in its lists are shared with this object, so a change to a record reached through the map is
// seen here too.
FieldMap AssessmentFile::toMap() const {
  FieldMap out = BaseModelWithStatus::toMap();
  out.insert(QStringLiteral("name"), optAssessmentFile(name));
  out.insert(QStringLiteral("description"), optAssessmentFile(description));
  out.insert(QStringLiteral("location"), optAssessmentFile(location));
  out.insert(QStringLiteral("path"), optAssessmentFile(path));
  out.insert(QStringLiteral("summary"), optAssessmentFile(summary));
  out.insert(QStringLiteral("file"), ptr(file));
  out.insert(QStringLiteral("thumbnail"), ptr(thumbnail));
  out.insert(QStringLiteral("isChecked"), optAssessmentFile(isChecked));
  out.insert(QStringLiteral("lineItems"), QVariant::fromValue(lineItems));
  out.insert(QStringLiteral("userRoles"), QVariant::fromValue(userRoles));
  out.insert(QStringLiteral("usages"), QVariant::fromValue(usages));
  out.insert(QStringLiteral("pages"), QVariant::fromValue(pages));
  out.insert(QStringLiteral("totalPages"), optAssessmentFile(totalPages));
  out.insert(QStringLiteral("isProcessed"), optAssessmentFile(isProcessed));
  // Holds the enum value itself and not its wire word, so it has to be taken out of the map as a
  // ProcessingStatus.
  out.insert(QStringLiteral("pageExtractionStatus"), optAssessmentFile(pageExtractionStatus));
  out.insert(QStringLiteral("speakerCount"), optAssessmentFile(speakerCount));
  out.insert(QStringLiteral("durationSec"), optAssessmentFile(durationSec));
  out.insert(QStringLiteral("transcriptJson"), optAssessmentFile(transcriptJson));
  out.insert(QStringLiteral("mindmap"), optAssessmentFile(mindmap));
  return out;
}

// ---- PDFPage

PDFPage PDFPage::fromJson(const Json& json) {
  PDFPage p;
  p.readBaseWithStatus(json, false);
  // The page number is a plain integer, so a page without one gets 0 and cannot be told from a
  // page sent as 0.
  p.pageNumber = json::optionalInt(json, "pageNumber").value_or(0);
  p.fileName = json::optionalString(json, "fileName");
  p.pageImage = readObject(json, "pageImage");
  p.pageWidth = json::optionalDouble(json, "pageWidth");
  p.pageHeight = json::optionalDouble(json, "pageHeight");
  // Cuts the fraction off instead of rounding: 299.9 is kept as 299.
  p.dpi = json::optionalTruncatedInt(json, "dpi");
  p.imageMeasurementResults = records::readRecords<ImageMeasurementResult>(json, "imageMeasurementResults");
  p.lineItems = records::readRecords<LineItem>(json, "lineItems");
  p.summary = json::optionalString(json, "summary");
  p.extractedText = json::optionalString(json, "extractedText");
  p.scaleDenominator = json::optionalDouble(json, "scaleDenominator");
  p.paperFormat = json::optionalString(json, "paperFormat");
  p.scaleConfidence = json::optionalInt(json, "scaleConfidence");
  // Reads the nested file into an object of its own, together with any pages inside it. Pointing
  // back to the file that holds this page would make two shared_ptr owners keep each other alive.
  if (const Json* f = json::optionalObject(json, "assessmentFile")) {
    p.assessmentFile = std::make_shared<AssessmentFile>(AssessmentFile::fromJson(*f));
  }
  return p;
}

Json PDFPage::toJson() const {
  Json out = BaseModelWithStatus::toJson();
  out["pageNumber"] = pageNumber;
  json::putString(out, "fileName", fileName);
  // Writes the whole nested file, with its pages. Code that sets this link must not let it lead
  // back to a file holding this page, or the two writers would call each other without end.
  if (assessmentFile) out["assessmentFile"] = assessmentFile->toJson();
  if (pageImage) out["pageImage"] = pageImage->toJson();
  json::putValue(out, "pageWidth", pageWidth);
  json::putValue(out, "pageHeight", pageHeight);
  json::putValue(out, "dpi", dpi);
  records::putRecords(out, "imageMeasurementResults", imageMeasurementResults);
  records::putRecords(out, "lineItems", lineItems);
  json::putString(out, "summary", summary);
  json::putString(out, "extractedText", extractedText);
  json::putValue(out, "scaleDenominator", scaleDenominator);
  json::putString(out, "paperFormat", paperFormat);
  json::putValue(out, "scaleConfidence", scaleConfidence);
  return out;
}

FieldMap PDFPage::toMap() const {
  FieldMap out = BaseModelWithStatus::toMap();
  // Inserted directly because it has a value in every page, so this entry is valid even when the
  // number was not sent.
  out.insert(QStringLiteral("pageNumber"), pageNumber);
  out.insert(QStringLiteral("fileName"), optAssessmentFile(fileName));
  out.insert(QStringLiteral("pageImage"), ptr(pageImage));
  out.insert(QStringLiteral("pageWidth"), optAssessmentFile(pageWidth));
  out.insert(QStringLiteral("pageHeight"), optAssessmentFile(pageHeight));
  out.insert(QStringLiteral("dpi"), optAssessmentFile(dpi));
  out.insert(QStringLiteral("imageMeasurementResults"), QVariant::fromValue(imageMeasurementResults));
  out.insert(QStringLiteral("lineItems"), QVariant::fromValue(lineItems));
  out.insert(QStringLiteral("summary"), optAssessmentFile(summary));
  out.insert(QStringLiteral("extractedText"), optAssessmentFile(extractedText));
  out.insert(QStringLiteral("scaleDenominator"), optAssessmentFile(scaleDenominator));
  out.insert(QStringLiteral("paperFormat"), optAssessmentFile(paperFormat));
  out.insert(QStringLiteral("scaleConfidence"), optAssessmentFile(scaleConfidence));
  out.insert(QStringLiteral("assessmentFile"), ptr(assessmentFile));
  return out;
}

}  // namespace brenk
