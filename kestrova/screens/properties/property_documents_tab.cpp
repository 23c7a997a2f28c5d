/*
 * Shows the documents of a shared property record as cards and runs upload and delete as
 * coroutines started from button clicks. The record is the only source of the list: rebuild draws
 * it afresh, and setBusy redraws it whenever work starts or ends, so a finished change appears
 * with the final setBusy(false). Viewing and downloading are handed to the two callbacks. Each
 * coroutine may outlive the tab while it waits, so it holds a QPointer and checks it before
 * touching members again.
 */
#include "kestrova/screens/properties/property_documents_tab.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/services/upload_services.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/properties/property_detail_rules.h"
#include "kestrova/services/providers/properties_providers.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kDocsUploadGlyph = 0xE2C6;  // upload
constexpr char16_t kDocsImageGlyph = 0xE3F4;
constexpr char16_t kDocsSheetGlyph = 0xE265;   // table_chart
constexpr char16_t kDocsVideoGlyph = 0xE04B;   // videocam
constexpr char16_t kDocsFileGlyph = 0xE24D;    // insert_drive_file

char16_t documentGlyph(properties::DocumentIcon icon) {
  switch (icon) {
    case properties::DocumentIcon::document: return PageGlyph::description;
    case properties::DocumentIcon::image: return kDocsImageGlyph;
    case properties::DocumentIcon::spreadsheet: return kDocsSheetGlyph;
    case properties::DocumentIcon::video: return kDocsVideoGlyph;
    case properties::DocumentIcon::file: return kDocsFileGlyph;
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new enumerator is not handled.
  return kDocsFileGlyph;
}

}  // namespace

PropertyDocumentsTab::PropertyDocumentsTab(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                                           bool compact, DocumentAction onView, DocumentAction onDownload,
                                           QWidget* parent)
    : QWidget(parent),
      container_(container),
      property_(std::move(property)),
      compact_(compact),
      onView_(std::move(onView)),
      onDownload_(std::move(onDownload)) {
  setObjectName(QStringLiteral("propertyDocumentsTab"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* head = new QBoxLayout(compact_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  head->setSpacing(12);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  titles->addWidget(pageText(QStringLiteral("Property Documents"), 20, 700, cs.onSurface, this));
  titles->addWidget(pageText(QStringLiteral("Important documents related to this property."), 14, 400,
                             cs.onSurfaceVariant, this));
  head->addLayout(titles, 1);
  upload_ = pageButton(QStringLiteral("Upload Document"), "filled", kDocsUploadGlyph, this);
  upload_->setObjectName(QStringLiteral("documentsUpload"));
  // A theme may leave the tertiary colours unset, so the background and the text colour each fall
  // back to their secondary counterpart.
  const QColor tertiary = cs.tertiary.isValid() ? cs.tertiary : cs.secondary;
  upload_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-color: %1; }")
                             .arg(cssColor(tertiary), cssColor(cs.onTertiary.isValid() ? cs.onTertiary : cs.onSecondary)));
  // The button sits outside the rebuilt list, so it survives the redraw that its own click causes
  // through setBusy.
  connect(upload_, &QPushButton::clicked, this, [this] {
    if (!busy_) brenk::spawn(uploadDocument());
  });
  // Compact stacks the button under the titles, where no alignment lets it fill the width; in the
  // wide row it keeps to the top beside them.
  head->addWidget(upload_, 0, compact_ ? Qt::Alignment() : Qt::AlignTop);
  column->addLayout(head);
  list_ = new QWidget(this);
  // The constructor installs the layout on list_, so the next line can reach it through layout().
  new QVBoxLayout(list_);
  list_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(list_);
  column->addStretch(1);
  rebuild();
}

// Reads the record rather than the widgets, skipping null entries as rebuild does, so names come
// in card order.
QStringList PropertyDocumentsTab::shownNames() const {
  QStringList out;
  for (const auto& document : property_->documents) {
    if (document) out << properties::documentFileName(*document);
  }
  return out;
}

// The flag must change before rebuild runs, because the cards read busy_ while they are built:
// their Delete buttons are disabled and show an ellipsis during work. The upload button is updated
// directly, since rebuild does not touch it.
void PropertyDocumentsTab::setBusy(bool busy) {
  busy_ = busy;
  upload_->setEnabled(!busy);
  upload_->setText(busy ? QStringLiteral("Uploading...") : QStringLiteral("Upload Document"));
  rebuild();
}

// Draws the whole list from the record each time instead of patching single cards, so cards keep
// no state of their own between calls.
void PropertyDocumentsTab::rebuild() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  QVBoxLayout* column = brenk::replaceBody(*list_, listBody_, 16);
  if (property_->documents.isEmpty()) {
    auto* empty = new QWidget(listBody_);
    empty->setObjectName(QStringLiteral("documentsEmpty"));
    auto* e = new QVBoxLayout(empty);
    e->setContentsMargins(0, 32, 0, 32);
    e->setSpacing(8);
    e->addWidget(pageIcon(PageGlyph::description, faded(cs.onSurfaceVariant, 0.5), 56, empty), 0, Qt::AlignHCenter);
    auto* title = pageText(QStringLiteral("No documents uploaded yet"), 16, 600, cs.onSurface, empty);
    title->setAlignment(Qt::AlignCenter);
    e->addWidget(title);
    auto* line = pageText(QStringLiteral("Upload documents to keep them organized with this property."), 13, 400,
                          cs.onSurfaceVariant, empty);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    e->addWidget(line);
    column->addWidget(empty);
    return;
  }
  for (const auto& document : property_->documents) {
    if (!document) continue;
    auto* card = new brenk::AppCard(listBody_);
    card->setObjectName(QStringLiteral("documentCard"));
    card->setPadding(QMargins(16, 14, 16, 14));
    auto* icon = pageIcon(documentGlyph(properties::documentIcon(document->contentType)), cs.primary, 28, card);
    auto* name = pageText(properties::documentFileName(*document), 15, 600, cs.onSurface, card);
    name->setObjectName(QStringLiteral("documentName"));
    name->setWordWrap(true);
    auto* date = pageText(properties::documentUploadDateText(*document), 12, 400, cs.onSurfaceVariant, card);
    date->setObjectName(QStringLiteral("documentDate"));
    // Empty when there is no size text to show, in which case the card leaves that line out.
    const std::optional<QString> size = formatFileSize(document->size);
    const char* kind = compact_ ? "outlined" : "text";
    auto* view = pageButton(QStringLiteral("View"), kind, 0, card);
    view->setObjectName(QStringLiteral("documentView"));
    auto* download = pageButton(QStringLiteral("Download"), kind, 0, card);
    download->setObjectName(QStringLiteral("documentDownload"));
    auto* remove = pageButton(busy_ ? QStringLiteral("…") : QStringLiteral("Delete"), kind, 0, card);
    remove->setObjectName(QStringLiteral("documentDelete"));
    remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(cssColor(cs.error)));
    remove->setEnabled(!busy_);
    // The lambda holds its own shared pointer, so the document stays alive for the click even if
    // the record's list has changed. The callback is tested first because calling an empty
    // std::function throws.
    connect(view, &QPushButton::clicked, this, [this, document] {
      if (onView_) onView_(document);
    });
    connect(download, &QPushButton::clicked, this, [this, document] {
      if (onDownload_) onDownload_(document);
    });
    connect(remove, &QPushButton::clicked, this, [this, document] {
      if (!busy_) brenk::spawn(deleteDocument(document));
    });
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The name is placed in one of two spots: here above the date when wide, or beside the icon
    // when compact, where the date and size then run under both.
    if (!compact_) texts->addWidget(name);
    texts->addWidget(date);
    if (size) {
      auto* sizeLine = pageText(*size, 12, 400, cs.onSurfaceVariant, card);
      sizeLine->setObjectName(QStringLiteral("documentSize"));
      texts->addWidget(sizeLine);
    }
    if (compact_) {
      auto* top = new QHBoxLayout;
      top->setSpacing(12);
      top->addWidget(icon);
      top->addWidget(name, 1);
      card->contentLayout()->addLayout(top);
      card->contentLayout()->addLayout(texts);
      auto* buttons = new QHBoxLayout;
      for (QPushButton* b : {view, download, remove}) buttons->addWidget(b, 1);
      card->contentLayout()->addLayout(buttons);
    } else {
      auto* row = new QHBoxLayout;
      row->setSpacing(12);
      row->addWidget(icon, 0, Qt::AlignTop);
      row->addLayout(texts, 1);
      // Without a stretch factor the buttons keep their natural width and the texts take the rest;
      // in the compact row above, a factor of 1 for each shares the width equally.
      for (QPushButton* b : {view, download, remove}) row->addWidget(b, 0, Qt::AlignVCenter);
      card->contentLayout()->addLayout(row);
    }
    column->addWidget(card);
  }
}

// Marks the tab busy before the picker opens, so a second click is ignored while the user is still
// choosing. Three outcomes show a toast: a file that is not a PDF, a failure and a success. A
// cancelled picker shows none, and setBusy(false) still restores the buttons.
QCoro::Task<> PropertyDocumentsTab::uploadDocument() {
  QPointer<PropertyDocumentsTab> self(this);
  setBusy(true);
  std::exception_ptr failure;
  std::optional<QString> uploaded;
  try {
    QCoro::Task<std::optional<brenk::PickedFile>> picking = brenk::DocumentUploadService::pickPdfFile();
    const std::optional<brenk::PickedFile> file = co_await std::move(picking);
    // The tab may have gone while the picker was open; container_ and property_ are members, so
    // they must not be read then.
    if (file && self) {
      if (!brenk::DocumentUploadService::isPdfFile(*file)) {
        showErrorToast(self, QStringLiteral("Please select a PDF file only."));
      } else {
        QCoro::Task<> adding = container_.notifier(propertiesProvider).addDocumentToProperty(*file, property_);
        co_await std::move(adding);
        // Set only after the awaited upload returns, so a thrown error leaves it empty and the
        // failure and success toasts cannot both appear.
        uploaded = file->name;
      }
    }
  } catch (...) {
    // Kept for later because an upload can also fail after the tab is gone; the message is shown
    // only once self has been checked.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) showErrorToast(this, QStringLiteral("Failed to upload document: ") + brenk::errorText(failure));
  if (uploaded) showInfoToast(this, QStringLiteral("Successfully uploaded ") + *uploaded);
  setBusy(false);
}

// Asks first, and a refusal ends here without touching the busy state. The document is taken by
// value: setBusy(true) rebuilds the cards, and with them the click handler that held the pointer,
// while the coroutine still needs it after each wait.
QCoro::Task<> PropertyDocumentsTab::deleteDocument(std::shared_ptr<brenk::S3Object> document) {
  QPointer<PropertyDocumentsTab> self(this);
  // Read up front, so the question and the success toast use the same name.
  const QString name = properties::documentFileName(*document);
  QCoro::Task<bool> asking = DialogUtils::confirm(
      this, QStringLiteral("Delete Document"),
      QStringLiteral("Are you sure you want to delete \"%1\"? This action cannot be undone.").arg(name),
      QStringLiteral("Delete"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  setBusy(true);
  std::exception_ptr failure;
  try {
    QCoro::Task<> deleting = container_.notifier(propertiesProvider).deleteDocument(*document, property_);
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Failed to delete document: ") + brenk::errorText(failure));
  } else {
    const QString id = document->id;
    // The record is changed only after the awaited delete succeeded, so a failure leaves the card
    // in place. Matching by id rather than by pointer also catches another object for the same
    // document, and finding no match is harmless.
    property_->documents.removeIf([&](const auto& d) { return d && d->id == id; });
    showInfoToast(this, QStringLiteral("Successfully deleted ") + name);
  }
  // Must follow the removal, since this call redraws the list without the deleted card.
  setBusy(false);
}

}  // namespace kestrova
