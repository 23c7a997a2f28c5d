/*
 * Shows the measurements linked to one line item and lets the user unlink them one at a time. The
 * rows are built from the item's own measurementRefs; after the service confirms a removal, the
 * same shared record is trimmed and the rows are built again from it. The busy_ flag allows one
 * removal at a time and also decides whether new buttons are enabled. The dialog may be closed
 * during a request, so the coroutine works on its own copies until it has checked that the dialog
 * still exists.
 */
#include "kestrova/screens/assessments/line_items/measurement_links_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/api/line_items_api.h"
#include "kestrova/services/line_items/line_item_save.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/service_calls.h"
#include "kestrova/widgets/toast.h"

namespace kestrova::lineitems {

namespace {

constexpr char16_t kMeasurementLinksRulerGlyph = 0xE41C;   // ruler
constexpr char16_t kMeasurementLinksUnlinkGlyph = 0xE16F;  // link off

// "12.5 m · Page 3" from what the link recorded.
QString measurementLinkDetail(const brenk::MeasurementRef& ref) {
  QStringList parts;
  if (ref.value) {
    // Two fixed decimals with a point in any user locale: 12.5 with unit m reads "12.50 m".
    QString value = QLocale::c().toString(*ref.value, 'f', 2);
    if (ref.unit && !ref.unit->isEmpty()) value += QLatin1Char(' ') + *ref.unit;
    parts << value;
  }
  if (ref.pageNumber) parts << QStringLiteral("Page %1").arg(*ref.pageNumber);
  // The page takes precedence: a ref with both page 3 and an image id reads "Page 3", and "Photo"
  // appears only when there is no page number. With no value, page or image the text is empty and
  // the row gets no second line.
  if (!ref.pageNumber && ref.imageId && !ref.imageId->isEmpty()) parts << QStringLiteral("Photo");
  return parts.join(QStringLiteral(" · "));
}

}  // namespace

// The item must not be null, as the title reads it straight away; showLineItemMeasurementLinks
// checks this before creating the dialog.
LineItemMeasurementLinksDialog::LineItemMeasurementLinksDialog(brenk::ProviderContainer& container, QString assessmentId,
                                                               LineItemPtr item, QWidget* parent)
    : QDialog(parent), container_(&container), assessmentId_(std::move(assessmentId)), item_(std::move(item)) {
  setObjectName(QStringLiteral("measurementLinksDialog"));
  setWindowTitle(QStringLiteral("Measurement links"));
  setMinimumWidth(400);
  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(item_->name && !item_->name->isEmpty() ? *item_->name : item_->id, this);
  title->setObjectName(QStringLiteral("measurementLinksTitle"));
  // Names are user text, so markup characters in them are shown as typed; the row labels below do
  // the same.
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  title->setFont(theme.textTheme.titleMedium.toFont(font()));
  column->addWidget(title);
  auto* rowsHost = new QWidget(this);
  // The rows have a host and layout of their own, so refill can empty it without touching the
  // title or the buttons.
  rows_ = new QVBoxLayout(rowsHost);
  rows_->setContentsMargins(0, 4, 0, 4);
  rows_->setSpacing(4);
  column->addWidget(rowsHost, 1);
  empty_ = new QLabel(QStringLiteral("No measurements linked"), this);
  empty_->setObjectName(QStringLiteral("measurementLinksEmpty"));
  empty_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colorScheme.onSurfaceVariant.name()));
  column->addWidget(empty_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button has the reject role, so pressing it arrives here as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  refill();
}

void LineItemMeasurementLinksDialog::refill() {
  while (QLayoutItem* entry = rows_->takeAt(0)) {
    // The layout entry is deleted at once but its widget later, because a refill can follow from a
    // click on a button inside that very row.
    if (QWidget* w = entry->widget()) w->deleteLater();
    delete entry;
  }
  // These pointers refer to the widgets just scheduled for deletion, and the two lookup methods
  // below read this list.
  unlinkButtons_.clear();
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  for (const brenk::MeasurementRef& ref : item_->measurementRefs) {
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("measurementLinkRow"));
    row->setProperty("annotationId", ref.annotationId);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 4, 4, 4);
    auto* icon = new QLabel(row);
    icon->setPixmap(brenk::iconFontIcon(kMeasurementLinksRulerGlyph, scheme.primary, 18).pixmap(18, 18));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(ref.label && !ref.label->isEmpty() ? *ref.label : ref.annotationId, row);
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    const QString detail = measurementLinkDetail(ref);
    if (!detail.isEmpty()) {
      auto* small = new QLabel(detail, row);
      small->setTextFormat(Qt::PlainText);
      small->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(scheme.onSurfaceVariant.name()));
      texts->addWidget(small);
    }
    line->addLayout(texts, 1);
    auto* unlinkButton = new QToolButton(row);
    unlinkButton->setObjectName(QStringLiteral("measurementUnlink"));
    unlinkButton->setToolTip(QStringLiteral("Unlink"));
    unlinkButton->setIcon(brenk::iconFontIcon(kMeasurementLinksUnlinkGlyph, scheme.error, 18));
    unlinkButton->setProperty("annotationId", ref.annotationId);
    unlinkButton->setEnabled(!busy_);
    // A copy, because ref points into the list that unlink removes entries from.
    const QString id = ref.annotationId;
    connect(unlinkButton, &QToolButton::clicked, this, [this, id] {
      if (!busy_) brenk::spawn(unlink(id));
    });
    line->addWidget(unlinkButton, 0, Qt::AlignVCenter);
    unlinkButtons_ << unlinkButton;
    rows_->addWidget(row);
  }
  empty_->setVisible(item_->measurementRefs.isEmpty());
}

QStringList LineItemMeasurementLinksDialog::shownAnnotationIds() const {
  QStringList ids;
  for (QToolButton* button : unlinkButtons_) ids << button->property("annotationId").toString();
  return ids;
}

// Returns the first match, or null when no row shows the annotation.
QToolButton* LineItemMeasurementLinksDialog::unlinkButtonFor(const QString& annotationId) const {
  for (QToolButton* button : unlinkButtons_) {
    if (button->property("annotationId").toString() == annotationId) return button;
  }
  return nullptr;
}

// Asks the service first and changes the record only once that succeeds, so a failure leaves the
// record and rows as they were. A call made while another removal is running returns at once,
// without emitting unlinkFinished.
QCoro::Task<> LineItemMeasurementLinksDialog::unlink(QString annotationId) {
  if (busy_ || !container_) co_return;
  QPointer<LineItemMeasurementLinksDialog> self(this);
  QPointer<brenk::ProviderContainer> holder = container_;
  // Local copies, since the members go away with the dialog; the shared pointer also keeps the
  // record alive for the update after the request.
  const LineItemPtr item = item_;
  const QString assessmentId = assessmentId_;
  busy_ = true;
  for (QToolButton* button : unlinkButtons_) button->setEnabled(false);
  // Kept for later, because reporting it needs the dialog, whose existence is checked only after
  // the try block.
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = readSharedClient(*holder);
    const auto http = co_await std::move(reaching);
    QCoro::Task<bool> removing = LineItemsApi(http).unlinkAnnotation(item->id, annotationId);
    co_await std::move(removing);
    // The shared record follows at once; the reload brings the service's view.
    item->measurementRefs.removeIf([&](const brenk::MeasurementRef& ref) { return ref.annotationId == annotationId; });
    if (holder) notifyLineItemsChanged(*holder, assessmentId);
  } catch (...) {
    failure = std::current_exception();
  }
  // If the dialog has closed, the record is already updated and the change announced; only the
  // toast, the buttons and the signal are skipped.
  if (!self) co_return;
  // Must come before refill, which would otherwise create the remaining buttons disabled.
  busy_ = false;
  if (failure) {
    showErrorToast(this, QStringLiteral("Link operation failed: ") + lineItemFailureMessage(failure));
    // The rows did not change, so enabling the existing buttons is enough to allow another try.
    for (QToolButton* button : unlinkButtons_) button->setEnabled(true);
  } else {
    showSuccessToast(this, QStringLiteral("Annotation unlinked"));
    refill();
  }
  // Emitted after success and failure alike, once the buttons are usable again.
  emit unlinkFinished();
}

void showLineItemMeasurementLinks(QWidget* context, brenk::ProviderContainer& container, const QString& assessmentId,
                                  LineItemPtr item) {
  if (!item) return;
  auto* dialog = new LineItemMeasurementLinksDialog(container, assessmentId, std::move(item), context ? context->window() : nullptr);
  // Nobody holds the dialog after this function returns, so it deletes itself on closing, even
  // with a removal still under way.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace kestrova::lineitems
