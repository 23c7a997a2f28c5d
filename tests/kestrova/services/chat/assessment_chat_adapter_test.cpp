/*
 * Drives the assessment chat adapter through a container, a fake workspace, a fake picker and the
 * test service. The adapter's options name the photo, file and page, the panel controller holds
 * dismissed chips and selected line items, and chips and message metadata are made from both. The
 * upload tests follow picked files through stored objects and created photos or files to
 * attachments, indexing and notices; pick() has to be set up before the upload runs. The rest
 * follow finished tools to counters and reloads, citation links to the browser or a workspace
 * jump, and peer sessions to their listeners.
 */
#include "kestrova/services/chat/assessment_chat_adapter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "chat_adapter_test_support.h"
#include "drawing_engine/controllers/drawables/shape/line_drawable.h"
#include "drawing_engine/controllers/drawables/shape/shape_drawable.h"
#include "kestrova/services/chat/assessment_chat_attachments.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/events_providers.h"

namespace {

using brenk::ChatNotifyLevel;
using brenk::ChatPanelMode;
using brenk::Json;
using kestrova::AssessmentChatAdapter;
using kestrova::AssessmentChatAdapterOptions;
using kestrova::CitationJumpResult;

// Encodes a small real picture in memory; save() needs the buffer open for writing. Different
// colours give different bytes, so pictures meant to be distinct also get distinct
// content-addressed keys.
QByteArray chatPngBytes(QColor color) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Two calls with the same id give equal but separate annotations, so a test can build its expected
// JSON apart from the annotation its getter hands out.
std::shared_ptr<brenk::Annotation> chatLine(const QString& id) {
  return std::make_shared<brenk::LinearAnnotation>(id, brenk::AnnotationType::line, brenk::AnnotationPaint{},
                                                   QPointF(0.1, 0.2), QPointF(0.5, 0.2));
}

// Takes the place of the system browser: it notes the address and reports success without opening
// anything.
class BrowserRecorder : public brenk::BrowserLauncher {
 public:
  QStringList opened;
  bool openUrl(const QUrl& url) override {
    opened << url.toString();
    return true;
  }
};

class AssessmentChatAdapterTest : public testsupport::ChatAdapterTest {
 protected:
  // The controller comes from the same container the adapter is given, so chips dismissed here are
  // seen by the adapter, and the other way round.
  brenk::FloatingChatPanelController& panel() { return container().notifier(brenk::floatingChatPanelControllerProvider); }
  // Builds a new adapter for the call, so what carries over from one call to the next, such as a
  // dismissed chip, lives in the container and not in the adapter.
  Json metadataOf(AssessmentChatAdapterOptions options, QStringList attachments = {}) {
    AssessmentChatAdapter adapter(std::move(options));
    return adapter.buildMessageMetadata(container(), brenk::ChatMessageDraft{attachments});
  }
  // Leaves the mode at its default, which is what the cases below call primary mode. Without an
  // image the options name an assessment and no context.
  static AssessmentChatAdapterOptions photo(std::optional<QString> image) {
    AssessmentChatAdapterOptions o;
    o.assessmentId = QStringLiteral("a-1");
    o.assessmentImageId = std::move(image);
    return o;
  }
  // Sets document mode explicitly. File and page are separate optionals, since a file can be open
  // without a known page.
  static AssessmentChatAdapterOptions document(std::optional<QString> file, std::optional<int> page) {
    AssessmentChatAdapterOptions o;
    o.assessmentId = QStringLiteral("a-1");
    o.mode = ChatPanelMode::document;
    o.assessmentFileId = std::move(file);
    o.pageNumber = page;
    return o;
  }
};

TEST_F(AssessmentChatAdapterTest, MetadataFollowsTheModeTheDismissedChipsAndTheSelectedLineItems) {
  testsupport::FakeWorkspaceLink& workspace = registerWorkspace(QStringLiteral("a-1"));
  auto plan = std::make_shared<brenk::AssessmentFile>();
  plan->id = QStringLiteral("f-1");
  plan->name = QStringLiteral("plan.pdf");
  // The file_name in the metadata comes from this list, which is why f-9, absent from it, is sent
  // with its id alone.
  workspace.workspaceFiles = {plan};
  const Json line = chatLine(QStringLiteral("n-1"))->toAIAnalysisFormat();

  AssessmentChatAdapterOptions withAnnotations = photo(QStringLiteral("img-1"));
  withAnnotations.annotationsGetter = [] {
    return std::optional<QList<std::shared_ptr<brenk::Annotation>>>({chatLine(QStringLiteral("n-1"))});
  };
  // The canvas's drawables, converted when the host gives no prepared annotations.
  AssessmentChatAdapterOptions withDrawables = photo(QStringLiteral("img-1"));
  withDrawables.drawablesGetter = [] {
    kestrova::MeasurementCanvasDrawables canvas;
    // The point (150, 100) lies inside the fitted rectangle, which spans x from 100 to 500 and y
    // from 50 to 250. The number and type of the converted annotations are checked below, not
    // their coordinates.
    canvas.drawables.push_back(std::make_shared<drawing::LineDrawable>(drawing::ShapeDrawable::defaultPaint(),
                                                                       QPointF(150, 100), 100, 0));
    canvas.imageSize = QSizeF(1000, 500);
    canvas.fittedRect = QRectF(100, 50, 400, 200);
    return std::optional<kestrova::MeasurementCanvasDrawables>(canvas);
  };
  AssessmentChatAdapterOptions emptyCanvas = photo(QStringLiteral("img-1"));
  // A getter that returns nothing makes the message leave out the annotations key instead of
  // sending an empty list.
  emptyCanvas.annotationsGetter = [] { return std::optional<QList<std::shared_ptr<brenk::Annotation>>>(); };
  // Keeps the drawables getter but drops the photo. Annotations describe a photo, so without one
  // they must not be sent either.
  AssessmentChatAdapterOptions noImage = withDrawables;
  noImage.assessmentImageId.reset();
  AssessmentChatAdapterOptions unknownFile = document(QStringLiteral("f-9"), std::nullopt);
  AssessmentChatAdapterOptions photoWithFile = photo(std::nullopt);
  photoWithFile.assessmentFileId = QStringLiteral("f-1");

  struct Case {
    const char* name;
    AssessmentChatAdapterOptions options;
    QStringList dismissed;
    Json expected;
  };
  // Dismissal works by exact key, "image:" plus the id or "file:" plus id and page: file:f-1:3
  // hides page 3, while file:f-1:2 leaves it in the message. A dismissed photo takes its
  // annotations along with it.
  const std::vector<Case> cases{
      {"photo with annotations", withAnnotations, {}, Json{{"assessment_image_id", "img-1"}, {"annotations", {line}}}},
      {"photo with its chip dismissed", withAnnotations, {"image:img-1"}, Json::object()},
      {"another photo's chip dismissed", withAnnotations, {"image:img-2"},
       Json{{"assessment_image_id", "img-1"}, {"annotations", {line}}}},
      {"photo without annotations", emptyCanvas, {}, Json{{"assessment_image_id", "img-1"}}},
      {"no photo, drawables on the canvas", noImage, {}, Json::object()},
      {"primary mode ignores a file", photoWithFile, {}, Json::object()},
      {"document page", document(QStringLiteral("f-1"), 3), {},
       Json{{"assessment_file_id", "f-1"}, {"page_number", 3}, {"file_name", "plan.pdf"}}},
      {"document without page", document(QStringLiteral("f-1"), std::nullopt), {},
       Json{{"assessment_file_id", "f-1"}, {"file_name", "plan.pdf"}}},
      {"document chip dismissed", document(QStringLiteral("f-1"), 3), {"file:f-1:3"}, Json::object()},
      {"other page's chip dismissed", document(QStringLiteral("f-1"), 3), {"file:f-1:2"},
       Json{{"assessment_file_id", "f-1"}, {"page_number", 3}, {"file_name", "plan.pdf"}}},
      {"file the workspace does not list", unknownFile, {}, Json{{"assessment_file_id", "f-9"}}},
      {"nothing selected", document(std::nullopt, std::nullopt), {}, Json::object()},
  };
  // Each case on an assessment of its own, so its dismissed chips are its own.
  int n = 0;
  // Taken by value because the assessment id of the options is rewritten for the case.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.options.assessmentId = QStringLiteral("case-%1").arg(++n);
    // The one fake workspace is registered again under the new id; without that the document cases
    // would find no file list and lose their file_name.
    container().read(kestrova::assessmentWorkspaceLinksProvider)->registerLink(c.options.assessmentId, link_);
    for (const QString& key : c.dismissed) panel().dismissChatContext(c.options.assessmentId, key);
    EXPECT_EQ(metadataOf(c.options), c.expected);
  }

  // Back on a-1, where no chip has been dismissed because the twelve cases ran as case-1 to
  // case-12.
  Json drawn = metadataOf(withDrawables);
  ASSERT_TRUE(drawn.contains("annotations"));
  ASSERT_EQ(drawn["annotations"].size(), 1u);
  EXPECT_EQ(drawn["annotations"][0]["annotationType"], "Line");
  EXPECT_TRUE(logged(QStringLiteral("Auto-syncing 1 annotations with chat")));

  // Attachments and the selected line items travel in both modes, in the panel's order.
  panel().setSelectedLineItemUidsForChat(QStringLiteral("a-1"), {"li-2", "li-1"});
  // The uids are sent as they were selected, li-2 before li-1, and not sorted.
  EXPECT_EQ(metadataOf(document(QStringLiteral("f-1"), 1), {"up-1"}),
            (Json{{"assessment_file_id", "f-1"},
                  {"page_number", 1},
                  {"file_name", "plan.pdf"},
                  {"attachment_uids", {"up-1"}},
                  {"selected_line_item_uids", {"li-2", "li-1"}}}));
  // With no photo, attachments and line items are the whole message, so neither depends on a
  // context being present.
  EXPECT_EQ(metadataOf(photo(std::nullopt), {"up-1", "up-2"}),
            (Json{{"attachment_uids", {"up-1", "up-2"}}, {"selected_line_item_uids", {"li-2", "li-1"}}}));
  // Another assessment's selection is its own.
  AssessmentChatAdapterOptions other = photo(std::nullopt);
  // The selection is stored per assessment id, so a-2 has none although a-1 still does.
  other.assessmentId = QStringLiteral("a-2");
  EXPECT_EQ(metadataOf(other), Json::object());
}

TEST_F(AssessmentChatAdapterTest, KeysAndSignatureFollowTheSelection) {
  AssessmentChatAdapter nothing(photo(std::nullopt));
  EXPECT_EQ(nothing.sessionKey(), "a-1");
  // The signature joins image id, file id and page with bars and writes "null" for what is unset,
  // so a change in one of the three gives a different text.
  EXPECT_EQ(nothing.contextSignature(), QStringLiteral("null|null|null"));
  EXPECT_EQ(nothing.sessionParams().assessmentUid, QStringLiteral("a-1"));
  EXPECT_EQ(nothing.sessionParams().agentType, brenk::AgentType::build);
  EXPECT_FALSE(nothing.sessionParams().assessmentCategory);
  EXPECT_TRUE(nothing.supportsSpeechInput());
  // Uploading is offered even when no photo or file is selected.
  EXPECT_TRUE(nothing.pickAndUploadAttachments().has_value());

  AssessmentChatAdapterOptions both = document(QStringLiteral("f-1"), 4);
  // Both ids can be set at once. The mode does not keep the image out of the signature or of its
  // context key, even in document mode.
  both.assessmentImageId = QStringLiteral("img-1");
  AssessmentChatAdapter adapter(both);
  EXPECT_EQ(adapter.contextSignature(), QStringLiteral("img-1|f-1|4"));
  EXPECT_EQ(adapter.imageContextKey(), "image:img-1");
  EXPECT_EQ(adapter.fileContextKey(), "file:f-1:4");
  // A missing page becomes the word null in the key, so dismissing a file without a page does not
  // dismiss one of its numbered pages.
  EXPECT_EQ(AssessmentChatAdapter(document(QStringLiteral("f-1"), std::nullopt)).fileContextKey(), "file:f-1:null");
}

TEST_F(AssessmentChatAdapterTest, ChipsNameTheContextAndTheirRemovalDismissesIt) {
  EXPECT_TRUE(AssessmentChatAdapter(photo(std::nullopt)).contextChips(container()).isEmpty());
  AssessmentChatAdapterOptions both = document(QStringLiteral("f-1"), 4);
  both.assessmentImageId = QStringLiteral("img-1");
  AssessmentChatAdapter adapter(both);
  // The empty uid and the second li-1 are there to be dropped: the chip reads "li-1, li-2", in
  // order of first appearance.
  panel().setSelectedLineItemUidsForChat(QStringLiteral("a-1"), {"li-1", "", "li-2", "li-1"});
  // Asks the adapter for its chips anew on each call, so the result shows the state of the panel
  // at that moment.
  auto texts = [&] {
    QStringList out;
    for (const kestrova::ChatContextChip& chip : adapter.contextChips(container())) {
      EXPECT_EQ(chip.tooltip, chip.text);
      EXPECT_TRUE(bool(chip.onRemove));
      out << chip.text;
    }
    return out;
  };
  EXPECT_EQ(texts(), (QStringList{"Image UID: img-1", "File UID: f-1 \u2022 Page 4", "Line item UIDs: li-1, li-2"}));
  // Without a page the text stops after the file id, although the key of the same context ends in
  // "null".
  EXPECT_EQ(AssessmentChatAdapter(document(QStringLiteral("f-1"), std::nullopt)).contextChips(container())[0].text,
            "File UID: f-1");

  // Removing a chip dismisses its context (or clears the selection) for this session only.
  const QList<kestrova::ChatContextChip> chips = adapter.contextChips(container());
  chips[0].onRemove();
  EXPECT_TRUE(panel().state().isContextDismissed(QStringLiteral("a-1"), QStringLiteral("image:img-1")));
  EXPECT_EQ(texts(), (QStringList{"File UID: f-1 \u2022 Page 4", "Line item UIDs: li-1, li-2"}));
  chips[2].onRemove();
  EXPECT_TRUE(panel().state().selectedLineItemUidsFor(QStringLiteral("a-1")).isEmpty());
  chips[1].onRemove();
  EXPECT_TRUE(texts().isEmpty());
  // With the contexts dismissed and the selection cleared, the message must be empty as well;
  // chips and metadata have to agree on what is sent.
  EXPECT_EQ(adapter.buildMessageMetadata(container(), {}), Json::object());

  // Another photo is context again, in the chips and in the message.
  AssessmentChatAdapterOptions next = photo(QStringLiteral("img-2"));
  const QList<kestrova::ChatContextChip> again = AssessmentChatAdapter(next).contextChips(container());
  ASSERT_EQ(again.size(), 1);
  EXPECT_EQ(again[0].text, "Image UID: img-2");
  EXPECT_EQ(AssessmentChatAdapter(next).buildMessageMetadata(container(), {}), (Json{{"assessment_image_id", "img-2"}}));
}

TEST_F(AssessmentChatAdapterTest, TwoPhotosAndAPdfBecomeTheAssessmentsPhotosAndFile) {
  putAssessment("a-1");
  testsupport::FakeWorkspaceLink& workspace = registerWorkspace(QStringLiteral("a-1"));
  // Read beforehand so that the check at the end measures the increase and not an absolute value.
  const int filesBefore = container().read(kestrova::filesVersionProvider);
  // The PDF stands between the two pictures so that picker order can be told from "photos first",
  // and its extension is in upper case.
  pick({pickedFile(QStringLiteral("front.png"), chatPngBytes(Qt::red)),
        pickedFile(QStringLiteral("Plan.PDF"), QByteArray("%PDF-1.4 plan")),
        pickedFile(QStringLiteral("back.jpg"), chatPngBytes(Qt::blue))});
  AssessmentChatAdapter adapter(photo(std::nullopt));
  // This returns an optional callable and uploads nothing yet. The work starts when the callable
  // is given the view and the container.
  const std::optional<brenk::ChatAttachmentPicker> attach = adapter.pickAndUploadAttachments();
  ASSERT_TRUE(attach);
  const QList<brenk::ChatAttachment> attachments = run((*attach)(view(), container()));

  // The picker asked for several pictures with their bytes.
  ASSERT_EQ(picker_->requests.size(), 1u);
  // The request asks for pictures, yet the fake picker also returned a PDF that ends up as a file:
  // the kind is decided for each picked file, not by the filter.
  EXPECT_EQ(picker_->requests[0].type, brenk::FileTypeFilter::image);
  EXPECT_TRUE(picker_->requests[0].allowMultiple);
  EXPECT_TRUE(picker_->requests[0].withData);

  // Three stored objects, content-addressed.
  const auto objects = standin().store().list("s3-objects");
  ASSERT_EQ(objects.size(), 3u);
  // rfind with position 0 can match at the very start alone, so a result of 0 means that the key
  // begins with this prefix.
  for (const Json& object : objects) EXPECT_EQ(object["key"].get<std::string>().rfind("content/sha256/", 0), 0u);
  // Finds a stored object by its content type. It returns an empty id when there is none, which
  // then makes the comparison of the request body fail.
  auto objectOfKeyType = [&](const std::string& type) {
    for (const Json& object : objects) {
      if (object.value("contentType", "") == type) return object["id"].get<std::string>();
    }
    return std::string();
  };

  // Two photos and one file with the bodies the service expects; the photos in picker order.
  const auto images = requests("POST", "/go-api/assessment-images");
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].jsonBody()["name"], "front.png");
  EXPECT_EQ(images[1].jsonBody()["name"], "back.jpg");
  // The id of the stored object is not known in advance, so it is copied from the request into the
  // expected body. The comparison still fixes the other values and rules out additional keys.
  const Json firstImage = images[0].jsonBody();
  EXPECT_EQ(firstImage, (Json{{"name", "front.png"},
                              {"isChecked", false},
                              {"status", "NOT_STARTED"},
                              {"image", {{"id", firstImage["image"]["id"]}}},
                              {"assessment", {{"id", "a-1"}}}}));
  const auto files = requests("POST", "/go-api/assessments/a-1/files");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].jsonBody(),
            (Json{{"name", "Plan.PDF"}, {"isChecked", false}, {"file", {{"id", objectOfKeyType("application/pdf")}}}}));

  // The PDF is indexed by the service directly (primary mode), the photos are not.
  ASSERT_EQ(attachments.size(), 3);
  const std::string fileId = attachments[1].uid.toStdString();
  // The index path has "assessment" in the singular, unlike the plural in the path that created
  // the file. The uid of the attachment is the id of that file.
  const auto index = requests("POST", "/go-api/assessment/a-1/file/" + fileId + "/index");
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index[0].jsonBody(), (Json{{"extractLineItems", true}, {"extractMeasurements", true}, {"ocrText", true}}));
  // Counts index requests for whatever file, so 1 proves that the photos caused none.
  EXPECT_EQ(sentMatching("POST", ".*/index"), 1u);
  // A workspace is registered, but in primary mode it is not asked to index.
  EXPECT_TRUE(workspace.indexed.isEmpty());

  // Attachments in picker order; the workspace got its two photos; the files reload.
  EXPECT_EQ(attachments[0].name, "front.png");
  EXPECT_TRUE(attachments[0].isImage);
  EXPECT_EQ(attachments[1].name, "Plan.PDF");
  EXPECT_FALSE(attachments[1].isImage);
  EXPECT_EQ(attachments[2].name, "back.jpg");
  EXPECT_TRUE(attachments[2].isImage);
  // Both photos reach the workspace in one call holding two images, not in two calls.
  ASSERT_EQ(workspace.addedImages.size(), 1);
  ASSERT_EQ(workspace.addedImages[0].size(), 2);
  EXPECT_EQ(workspace.addedImages[0][0]->id, attachments[0].uid);
  EXPECT_EQ(workspace.addedImages[0][1]->id, attachments[2].uid);
  // The counter goes up by one for the whole upload of three picks.
  EXPECT_EQ(container().read(kestrova::filesVersionProvider), filesBefore + 1);
  // One notice covers photos and files together.
  EXPECT_EQ(notices_, (std::vector<Notice>{{ChatNotifyLevel::info, "Uploaded 3 files successfully."}}));
}

TEST_F(AssessmentChatAdapterTest, DocumentModeIndexesThroughTheWorkspaceOrTheServiceWithoutOne) {
  putAssessment("a-1");
  // No file is open, so it is the mode alone that selects the document filter and the way of
  // indexing.
  AssessmentChatAdapter adapter(document(std::nullopt, std::nullopt));

  // Without a workspace the assessment is fetched and the file indexed by the service.
  pick({pickedFile(QStringLiteral("notes.txt"), QByteArray("site notes"))});
  // The upload is called directly here, without going through the callable used in the test
  // before.
  QList<brenk::ChatAttachment> attachments = run(adapter.pickAndUploadFiles(view(), container()));
  ASSERT_EQ(picker_->requests.size(), 1u);
  EXPECT_EQ(picker_->requests[0].type, brenk::FileTypeFilter::custom);
  EXPECT_EQ(picker_->requests[0].allowedExtensions, kestrova::assessmentChatDocumentExtensions());
  EXPECT_EQ(sent("GET", "/go-api/assessments/a-1"), 1u);
  ASSERT_EQ(attachments.size(), 1);
  EXPECT_EQ(sent("POST", "/go-api/assessment/a-1/file/" + attachments[0].uid.toStdString() + "/index"), 1u);
  EXPECT_EQ(notices_, (std::vector<Notice>{{ChatNotifyLevel::info, "Uploaded 1 file successfully."}}));

  // With one the workspace indexes (and a refusal only logs); a picture is a photo even here.
  testsupport::FakeWorkspaceLink& workspace = registerWorkspace(QStringLiteral("a-1"));
  // The refusal comes after the file was created, so the upload still counts as a success: the
  // file stays attached and the notice below speaks of 2 files.
  workspace.refuseIndexing = true;
  // Notices and requests are cleared so that the zero counts below speak of the second upload
  // alone. The first one did fetch the assessment and index through the service.
  notices_.clear();
  standin().clearRequests();
  pick({pickedFile(QStringLiteral("roof.webp"), chatPngBytes(Qt::green)),
        pickedFile(QStringLiteral("bill.pdf"), QByteArray("%PDF-1.4 bill"))});
  attachments = run(adapter.pickAndUploadFiles(view(), container()));
  ASSERT_EQ(attachments.size(), 2);
  EXPECT_TRUE(attachments[0].isImage);
  EXPECT_EQ(workspace.indexed, QStringList{attachments[1].uid});
  EXPECT_EQ(sentMatching("POST", ".*/index"), 0u);
  // The registered workspace already provides the assessment, so it is not fetched.
  EXPECT_EQ(sent("GET", "/go-api/assessments/a-1"), 0u);
  EXPECT_TRUE(logged("Indexing failed for file " + attachments[1].uid + ": ")) << loggedMessages().join("\n").toStdString();
  // Photos of the document workspace are not handed to the photo workspace.
  EXPECT_TRUE(workspace.addedImages.isEmpty());
  EXPECT_EQ(notices_, (std::vector<Notice>{{ChatNotifyLevel::info, "Uploaded 2 files successfully."}}));
}

TEST_F(AssessmentChatAdapterTest, FailedFilesAreSummedUpAndTheOthersStillAttach) {
  putAssessment("a-1");
  registerWorkspace(QStringLiteral("a-1"));
  // PDFs are created under this path and photos under another, so the refusal hits lost.pdf and
  // leaves both pictures alone.
  standin().injectStatus("POST", "/go-api/assessments/a-1/files", 400, R"({"message":"no room"})", 1);
  const QByteArray same = chatPngBytes(Qt::yellow);
  // The two pictures named same.png differ in colour, so they are different content under one
  // name.
  pick({pickedFile(QStringLiteral("same.png"), same), pickedFile(QStringLiteral("lost.pdf"), QByteArray("%PDF x")),
        pickedFile(QStringLiteral("same.png"), chatPngBytes(Qt::cyan))});
  const QList<brenk::ChatAttachment> attachments =
      run(AssessmentChatAdapter(photo(std::nullopt)).pickAndUploadFiles(view(), container()));
  // Two photos of one name both attach the first one created.
  ASSERT_EQ(attachments.size(), 2);
  EXPECT_EQ(attachments[0].uid, attachments[1].uid);
  // Both photos were created all the same; the shared uid above does not come from skipping the
  // second upload.
  EXPECT_EQ(sent("POST", "/go-api/assessment-images"), 2u);
  ASSERT_EQ(notices_.size(), 2u);
  // The success notice comes first and counts what was attached, 2 of the 3 picks. The error
  // notice follows on its own.
  EXPECT_EQ(notices_[0], (Notice{ChatNotifyLevel::info, "Uploaded 2 files successfully."}));
  EXPECT_EQ(notices_[1].first, ChatNotifyLevel::error);
  EXPECT_TRUE(notices_[1].second.startsWith("Some files failed to upload: ")) << notices_[1].second.toStdString();
  EXPECT_TRUE(logged("AssessmentChatAdapter: error uploading file lost.pdf: "));
}

TEST_F(AssessmentChatAdapterTest, NothingIsAttachedWithoutAPickAnAssessmentOrTheView) {
  // Nothing is registered or stored at this point. The steps below use the same adapter and remove
  // one obstacle at a time.
  AssessmentChatAdapter adapter(photo(std::nullopt));
  // A closed picker.
  pick({});
  EXPECT_TRUE(run(adapter.pickAndUploadFiles(view(), container())).isEmpty());
  // An assessment neither open nor on the service: nothing stored.
  pick({pickedFile(QStringLiteral("a.png"), chatPngBytes(Qt::red))});
  EXPECT_TRUE(run(adapter.pickAndUploadFiles(view(), container())).isEmpty());
  EXPECT_TRUE(logged("AssessmentChatAdapter: could not resolve assessment"));
  // The assessment is resolved before anything is stored; in the other order an unknown assessment
  // would leave orphaned objects behind.
  EXPECT_TRUE(standin().store().list("s3-objects").empty());
  // A view gone during the upload: the photo is made, but nothing is attached nor shown.
  putAssessment("a-1");
  *viewAlive_ = false;
  pick({pickedFile(QStringLiteral("a.png"), chatPngBytes(Qt::red))});
  EXPECT_TRUE(run(adapter.pickAndUploadFiles(view(), container())).isEmpty());
  // The earlier steps created no photo, so this one request belongs to the last pick. The view
  // being gone does not stop the upload, it stops what would be attached and shown afterwards.
  EXPECT_EQ(sent("POST", "/go-api/assessment-images"), 1u);
  EXPECT_TRUE(notices_.empty());
}

TEST_F(AssessmentChatAdapterTest, EachToolReloadsWhatItChanged) {
  putAssessment("a-1");
  AssessmentChatAdapter adapter(photo(std::nullopt));
  // Held until the end of the test so that the events have a listener while the tools run.
  auto events = container().subscribe(kestrova::eventsProvider);
  // The first load has to be over before the cases start, or its request could be counted against
  // one of them.
  ASSERT_TRUE(testsupport::waitUntil([&] { return !container().read(kestrova::eventsProvider).isLoading(); }));
  struct Counter {
    const char* name;
    // A pointer to the provider, so that one loop can read the counters in turn.
    const brenk::SettableProvider<int>* provider;
  };
  const std::vector<Counter> counters{{"lineItems", &kestrova::lineItemsVersionProvider},
                                      {"damageItems", &kestrova::damageItemsVersionProvider},
                                      {"files", &kestrova::filesVersionProvider},
                                      {"reports", &kestrova::reportsVersionProvider},
                                      {"measurements", &kestrova::measurementVersionProvider}};
  struct Case {
    const char* tool;
    std::string raised;  // a counter's name, "events" or ""
    std::string reload;  // the request the reload sends, or ""
  };
  // Tool names must match in full: create_line_item without its final s raises nothing, like
  // read_file. An empty reload on a tool that raises a counter means that no request is looked
  // for, not that none is sent.
  const std::vector<Case> cases{
      {"create_line_items", "lineItems", "/go-api/assessments/a-1/line-items-tree"},
      {"update_line_items", "lineItems", ""},
      {"delete_line_items", "lineItems", ""},
      {"create_damage_items", "damageItems", ""},
      {"update_damage_items", "damageItems", ""},
      {"delete_damage_items", "damageItems", ""},
      {"save_file", "files", "/go-api/assessments/a-1/files"},
      {"create_report", "reports", "/go-api/assessments/a-1/reports"},
      {"update_report", "reports", ""},
      {"get_reports", "reports", ""},
      {"save_pdf_measurement", "measurements", ""},
      {"save_image_measurement", "measurements", ""},
      {"save_property_address", "events", ""},
      {"save_theft_details", "events", ""},
      {"update_claim_step", "events", ""},
      {"mark_claim_ready_for_submission", "events", ""},
      {"save_image_analysis", "events", ""},
      {"read_file", "", ""},
      {"create_line_item", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    std::vector<int> before;
    // Read again for each tool, because the counters keep the increases from the cases before.
    for (const Counter& counter : counters) before.push_back(container().read(*counter.provider));
    standin().clearRequests();
    adapter.onToolCompleted(container(), QString::fromLatin1(c.tool));
    for (std::size_t i = 0; i < counters.size(); ++i) {
      // All five counters are compared for each tool, so one that raises a wrong counter in
      // addition to its own fails as well. c.raised is a std::string, so this compares text and
      // not pointers.
      EXPECT_EQ(container().read(*counters[i].provider), before[i] + (c.raised == counters[i].name ? 1 : 0))
          << counters[i].name;
    }
    // Tools that change the events share one reload, the list of properties, so the table does not
    // repeat its path.
    const std::string reload = c.raised == "events" ? "/go-api/properties" : c.reload;
    if (!reload.empty()) {
      // The reload runs after onToolCompleted has returned, so its request is waited for.
      EXPECT_TRUE(testsupport::waitUntil([&] { return sent("GET", reload) >= 1u; })) << reload;
    }
    // Lets a reload started by this tool finish before the next pass clears the requests;
    // otherwise it could show up in the next tool's count.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !container().read(kestrova::eventsProvider).isLoading(); }));
    if (c.raised != "events") {
      EXPECT_EQ(sent("GET", "/go-api/properties"), 0u);
    }
  }
}

TEST_F(AssessmentChatAdapterTest, TheLineItemsFingerprintComparesCountAndTotal) {
  putAssessment("a-1");
  AssessmentChatAdapter adapter(photo(std::nullopt));
  const auto fingerprint = adapter.fingerprint();
  ASSERT_TRUE(fingerprint);
  const brenk::ChatFingerprint empty = run((*fingerprint)(container()));
  // Without a change in the data a second reading must compare equal, or the chat would see a
  // change where there is none.
  EXPECT_EQ(run((*fingerprint)(container())), empty);
  // One item raises the count from 0 to 1 and the total to 12.5.
  standin().store().put("line-items", "li-1",
                        Json{{"id", "li-1"}, {"name", "Item"}, {"cost", 12.5}, {"assessment", {{"id", "a-1"}}}});
  EXPECT_NE(run((*fingerprint)(container())), empty);
  // Three readings make three requests: the fingerprint is fetched each time and not kept.
  EXPECT_EQ(sent("GET", "/go-api/assessments/a-1/line-items-fingerprint"), 3u);
  const int version = container().read(kestrova::lineItemsVersionProvider);
  // The handler raises the counter as soon as it is called. It is handed no fingerprints, so
  // comparing them is up to the caller.
  adapter.onFingerprintChanged(container());
  EXPECT_EQ(container().read(kestrova::lineItemsVersionProvider), version + 1);
}

TEST_F(AssessmentChatAdapterTest, CitationLinksOpenOutsideOrJumpWithTheirToasts) {
  auto browser = std::make_shared<BrowserRecorder>();
  AssessmentChatAdapterOptions options = photo(std::nullopt);
  options.browser = browser;
  AssessmentChatAdapter adapter(options);
  struct Case {
    const char* address;
    bool workspace;
    // What the fake workspace answers when it is asked to jump; in rows without a jump it has no
    // effect.
    CitationJumpResult result;
    QStringList opened;
    // Whether the workspace is asked at all, which holds for failing jumps too.
    bool jumped;
    std::vector<Notice> notices;
  };
  const std::vector<Case> cases{
      {"https://codes.example/a", true, CitationJumpResult::lineItem, {}, false, {}},
      {"citation:?url=https%3A%2F%2Fcodes.example%2Fbuilding%3Fs%3D4", true, CitationJumpResult::lineItem,
       {"https://codes.example/building?s=4"}, false, {}},
      {"citation:?url=%20http%3A%2F%2Fcodes.example%2F%20", true, CitationJumpResult::lineItem,
       {"http://codes.example/"}, false, {}},
      {"citation:?type=document&file=f-1&page=2", true, CitationJumpResult::documentPage, {}, true, {}},
      {"citation:?file=f-1", true, CitationJumpResult::documentFile, {}, true, {}},
      {"citation:?lineItem=li-1", true, CitationJumpResult::lineItem, {}, true, {}},
      {"citation:?annotation=n-1", true, CitationJumpResult::highlightedMeasurement, {}, true, {}},
      {"citation:?image=img-1", true, CitationJumpResult::unsupportedImage, {}, true,
       {{ChatNotifyLevel::warning, "Image citation navigation is unavailable"}}},
      {"citation:?file=f-gone", true, CitationJumpResult::missingFile, {}, true,
       {{ChatNotifyLevel::error, "Citation file is unavailable"}}},
      {"citation:?lineItem=li-gone", true, CitationJumpResult::missingTarget, {}, true,
       {{ChatNotifyLevel::error, "Citation target is unavailable"}}},
      {"citation:?url=ftp%3A%2F%2Ffiles.example%2Fa", true, CitationJumpResult::missingTarget, {}, true,
       {{ChatNotifyLevel::error, "Citation target is unavailable"}}},
      {"citation:?lineItem=li-1", false, CitationJumpResult::lineItem, {}, false,
       {{ChatNotifyLevel::error, "Citation target is unavailable"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Lets go of the workspace of the row before. The last row depends on this: it must find none,
    // although the rows above it registered one.
    link_.reset();
    if (c.workspace) registerWorkspace(QStringLiteral("a-1")).jumpResult = c.result;
    browser->opened.clear();
    notices_.clear();
    adapter.handleCitationLink(container(), view(), QString::fromLatin1(c.address), QStringLiteral("the data sheet"));
    EXPECT_EQ(browser->opened, c.opened);
    EXPECT_EQ(notices_, c.notices);
    EXPECT_EQ(link_ ? link_->jumps.size() : 0u, c.jumped ? 1u : 0u);
  }
  // The jump gets the citation as the link names it.
  registerWorkspace(QStringLiteral("a-1"));
  // The link text consists of blanks, which count as no label; the file and page come from the
  // address.
  adapter.handleCitationLink(container(), view(), QStringLiteral("citation:?type=document&file=f-1&page=2"),
                             QStringLiteral("  "));
  ASSERT_EQ(link_->jumps.size(), 1u);
  EXPECT_EQ(link_->jumps[0].fileId, QStringLiteral("f-1"));
  EXPECT_EQ(link_->jumps[0].pageNumber, 2);
  EXPECT_FALSE(link_->jumps[0].label);
  // Without a view the jump happens but nothing is shown.
  link_->jumpResult = CitationJumpResult::missingTarget;
  notices_.clear();
  adapter.handleCitationLink(container(), nullptr, QStringLiteral("citation:?lineItem=x"), QString());
  // The count includes the jump made just above, as the workspace is still the same one.
  EXPECT_EQ(link_->jumps.size(), 2u);
  EXPECT_TRUE(notices_.empty());
}

}  // namespace

namespace {

TEST_F(AssessmentChatAdapterTest, PeerSessionsComeFromTheAssessmentsHolder) {
  // The session names its user by uid alone; the display name checked below has to be put together
  // from the user record stored after it.
  standin().store().put("agent-sessions", "peer",
                        Json{{"session_id", "peer"},
                             {"agent_type", "build"},
                             {"user_uid", "user-2"},
                             {"assessment_uid", "a-1"},
                             {"created_at", "2026-01-02T03:04:05.000Z"},
                             {"expires_at", "2026-01-03T03:04:05.000Z"},
                             {"worker_connected", true}});
  standin().store().put("users", "user-2", Json{{"id", "user-2"}, {"firstName", "Ana"}, {"lastName", "Ruiz"}});
  standin().store().put("assessment-user-roles", "role-ann",
                        Json{{"id", "role-ann"}, {"user", {{"id", "u-ann"}}}, {"assessment", {{"id", "a-1"}}}, {"role", "EDITOR"}});
  AssessmentChatAdapter adapter(photo(std::nullopt));
  const std::shared_ptr<brenk::ChatPeerSessionsSource> source = adapter.peerSessions(container());
  ASSERT_TRUE(source);
  // The listener is tied to this object, and the connection that comes back is what ends the
  // listening later on.
  QObject view;
  int changes = 0;
  const QMetaObject::Connection connection = source->onChanged(&view, [&] { ++changes; });
  // The sessions are loaded in the background, so the list is still empty at first.
  ASSERT_TRUE(testsupport::waitUntil([&] { return source->sessions().size() == 1; }));
  // More than zero is enough, since how many times the source reports while loading is not part of
  // the rule.
  EXPECT_GT(changes, 0);
  EXPECT_EQ(source->sessions()[0].displayName(), "Ana Ruiz");
  EXPECT_FALSE(source->selectedPeer());
  EXPECT_FALSE(source->isProcessing());

  source->selectPeer(source->sessions()[0]);
  // Waits for three things at once: the peer is selected, its loading is over and its state was
  // requested exactly once. The selection alone could be visible before the state has been read.
  ASSERT_TRUE(testsupport::waitUntil([&] {
    return source->selectedPeer() && !source->isLoading() && sent("GET", "/go-api/agent/sessions/peer/state") == 1u;
  }));
  EXPECT_EQ(source->selectedPeer()->sessionId, "peer");
  const auto stateReads = standin().requests("GET", "/go-api/agent/sessions/peer/state");
  ASSERT_FALSE(stateReads.empty());
  // The session of another user is read with readonly=true.
  EXPECT_EQ(stateReads[0].query, "readonly=true");

  // Once the view lets go, changes reach it no more.
  QObject::disconnect(connection);
  // Taken after the disconnect, so that a change arriving just before it is part of the number
  // compared at the end.
  const int seen = changes;
  source->selectPeer(std::nullopt);
  // Waits until the deselection has taken effect; without this the count could be compared before
  // there was a change to miss.
  ASSERT_TRUE(testsupport::waitUntil([&] { return !source->selectedPeer(); }));
  EXPECT_EQ(changes, seen);
}

}  // namespace
