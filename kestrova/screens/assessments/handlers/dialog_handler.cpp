/*
 * Opens the workspace's dialogs and runs the service calls that follow the user's decision. A show
 * method builds a dialog whose callbacks hold a copy of the handler; on confirmation a callback
 * spawns a coroutine that gets the HTTP client, sends the request, reloads through the assessment
 * controller and reports with a toast. Each coroutine owns its arguments, because the dialog, and
 * even the workspace, may be gone before the service answers. Workspace visibility is therefore
 * tested after the awaits, right before a toast is shown.
 */
#include "kestrova/screens/assessments/handlers/dialog_handler.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/widgets/damage_item_input_dialog.h"
#include "kestrova/screens/assessments/widgets/delete_damage_item_dialog.h"
#include "kestrova/services/api/assessment_images_api.h"
#include "kestrova/services/api/damage_items_api.h"
#include "kestrova/services/providers/assessment_detail_provider.h"
#include "kestrova/widgets/code_compliance_dialog.h"
#include "kestrova/widgets/damage_details_dialog.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/image_authenticity_dialog.h"
#include "kestrova/widgets/overlay_dialog_support.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// An unset text becomes JSON null, so the key stays in the body and clears the field; a text that
// is set but empty stays an empty string.
brenk::Json handlerOptionalText(const std::optional<QString>& text) {
  return text ? brenk::Json(text->toStdString()) : brenk::Json(nullptr);
}

// The progress dialog: only its own close operation removes it.
class WorkspaceLoadingDialog : public QDialog {
 public:
  // CustomizeWindowHint drops the default window decorations and WindowTitleHint brings back only
  // the title bar, which is how the dialog ends up without a close button.
  WorkspaceLoadingDialog(const QString& title, const QString& message, QWidget* parent)
      : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("workspace_loading_dialog"));
    setModal(true);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("loading_dialog_title"));
    heading->setFont(brenk::currentTheme().textTheme.titleLarge.toFont(font()));
    column->addWidget(heading);
    auto* spinner = new QProgressBar;
    // Minimum and maximum both 0 put a QProgressBar in its busy state, which moves without showing
    // a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedHeight(4);
    column->addWidget(spinner);
    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("loading_dialog_message"));
    text->setWordWrap(true);
    column->addWidget(text);
    setMinimumWidth(280);
  }
  // The one way to end this dialog. It calls done() directly, and since showLoadingDialog sets
  // WA_DeleteOnClose, closing also deletes the dialog; pointers to it must not be used afterwards
  // unless guarded.
  void closeByOwner() {
    owned_ = true;
    QDialog::done(QDialog::Accepted);
  }

 protected:
  // QDialog turns a window close request into reject() and refuses the close if the dialog is
  // still visible afterwards. Doing nothing here until the owner has closed it therefore keeps it
  // open.
  void reject() override {
    if (owned_) QDialog::reject();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      // Accepting the event keeps Escape from reaching QDialog, which would reject, and from
      // travelling on to the parent widget.
      event->accept();
      return;
    }
    QDialog::keyPressEvent(event);
  }

 private:
  bool owned_ = false;
};

// Waits for the provider's client and turns a missing one into a StateError, which the calling
// flow catches and shows as its error toast. The handler is taken by reference, so the caller must
// keep it alive across the await; the flows below do so by awaiting at once with the copy in their
// own coroutine frame.
QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> workspaceHttpClient(const DialogHandler& handler) {
  QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = handler.container().future(brenk::httpClientProvider);
  std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
  if (!client) throw brenk::StateError(QStringLiteral("Not signed in"));
  co_return client;
}

// After an edit or a delete: the selected photo again, else the whole assessment.
QCoro::Task<> refreshAfterDamageChange(DialogHandler handler) {
  AssessmentDetailController& controller = handler.controller();
  // The selection is read after the write has finished, so if the user moved to another photo in
  // the meantime, that photo is the one reloaded.
  std::shared_ptr<brenk::AssessmentImage> selected = controller.state().selectedImage;
  if (selected) {
    co_await controller.selectImage(selected, true);
  } else {
    co_await controller.refresh();
  }
}

// Sends the new item, reloads the photo it was drawn on, then shows the toast and calls onCreated.
// The arguments are taken by value so that they live in the coroutine frame across the
// suspensions. A failure at any step, the reload included, skips the rest and ends in the error
// toast.
QCoro::Task<> runDamageCreate(DialogHandler handler, QList<double> box, DamageItemData data,
                        std::shared_ptr<brenk::AssessmentImage> image, std::function<void()> onCreated) {
  try {
    std::shared_ptr<brenk::HttpClientWrapper> client = co_await workspaceHttpClient(handler);
    DamageItemsApi api(client);
    co_await api.create(damageItemCreateBody(image->id, box, data));
    co_await handler.controller().selectImage(image, true);
    // The workspace may have been hidden or destroyed during the awaits above, so it is tested
    // here and not at the start.
    if (handler.isWorkspaceShown()) {
      showInfoToast(handler.workspace(), QStringLiteral("Damage item \"%1\" created successfully").arg(data.name));
    }
    // Stands outside the visibility test, so the callback runs even when the toast is left out.
    if (onCreated) onCreated();
  } catch (...) {
    if (handler.isWorkspaceShown()) {
      showErrorToast(handler.workspace(), QStringLiteral("Error creating issue: ") + brenk::errorText(std::current_exception()));
    }
  }
}

// Same order as the create flow, but it reloads whichever photo is selected by then, or the whole
// assessment if none is. onUpdated runs only after a successful write and reload, and only while
// the workspace is shown.
QCoro::Task<> runDamageUpdate(DialogHandler handler, std::shared_ptr<brenk::DamageItem> item, DamageItemData data,
                        std::function<void()> onUpdated) {
  try {
    std::shared_ptr<brenk::HttpClientWrapper> client = co_await workspaceHttpClient(handler);
    DamageItemsApi api(client);
    co_await api.update(item->id, damageItemUpdateBody(data));
    co_await refreshAfterDamageChange(handler);
    if (handler.isWorkspaceShown()) {
      showInfoToast(handler.workspace(), QStringLiteral("Damage item \"%1\" updated successfully").arg(data.name));
      if (onUpdated) onUpdated();
    }
  } catch (...) {
    if (handler.isWorkspaceShown()) {
      showErrorToast(handler.workspace(), QStringLiteral("Error updating issue: ") + brenk::errorText(std::current_exception()));
    }
  }
}

// Finds the item by tag.index rather than by id, so the list must be the one the tag was made
// from, in the same order. For a tag built by DataConverter that index is the position in the
// source list: a tag shown first may carry index 2, and items[2] is then deleted.
QCoro::Task<> runDamageDelete(DialogHandler handler, QList<std::shared_ptr<brenk::DamageItem>> items, DamageTag tag,
                        std::function<void()> onDeleted) {
  // An index outside the list ends the flow quietly, with no request, toast or callback.
  if (tag.index < 0 || tag.index >= items.size()) co_return;
  const std::shared_ptr<brenk::DamageItem> item = items[tag.index];
  try {
    std::shared_ptr<brenk::HttpClientWrapper> client = co_await workspaceHttpClient(handler);
    DamageItemsApi api(client);
    co_await api.remove(item->id);
    co_await refreshAfterDamageChange(handler);
    if (handler.isWorkspaceShown()) {
      showInfoToast(handler.workspace(), QStringLiteral("Issue deleted successfully"));
      if (onDeleted) onDeleted();
    }
  } catch (...) {
    if (handler.isWorkspaceShown()) {
      showErrorToast(handler.workspace(), QStringLiteral("Error deleting issue: ") + brenk::errorText(std::current_exception()));
    }
  }
}

// Stores the user's verdict on a photo, then starts the reload without awaiting it, so the toast
// doesn't wait for the reload to finish. The same flag picks the request body and the wording of
// both toasts.
QCoro::Task<> runImageAuthenticity(DialogHandler handler, std::shared_ptr<brenk::AssessmentImage> image, bool verified) {
  try {
    std::shared_ptr<brenk::HttpClientWrapper> client = co_await workspaceHttpClient(handler);
    AssessmentImagesApi api(client);
    co_await api.update(image->id, imageAuthenticityBody(verified));
    brenk::spawn(handler.controller().selectImage(image, true));
    if (handler.isWorkspaceShown()) {
      showInfoToast(handler.workspace(), verified ? QStringLiteral("Image verified as authentic")
                                                  : QStringLiteral("Image flagged as suspicious"));
    }
  } catch (...) {
    if (handler.isWorkspaceShown()) {
      showErrorToast(handler.workspace(),
                     (verified ? QStringLiteral("Error verifying image: ") : QStringLiteral("Error flagging image: ")) +
                         brenk::errorText(std::current_exception()));
    }
  }
}

}  // namespace

// Takes the shared fields from damageItemUpdateBody, so both requests encode them alike. They are
// copied by an explicit key list, which sets their order here; a field added to the update body
// must also be added to this list to be sent on creation.
brenk::Json damageItemCreateBody(const QString& imageId, const QList<double>& boundingBox, const DamageItemData& data) {
  // Starting from an array makes an empty box go out as [] instead of null.
  brenk::Json box = brenk::Json::array();
  for (double v : boundingBox) box.push_back(v);
  brenk::Json body = brenk::Json::object();
  body["assessmentImage"] = brenk::Json{{"id", imageId.toStdString()}};
  body["boundingBox"] = box;
  const brenk::Json fields = damageItemUpdateBody(data);
  for (const char* key : {"damageType", "damageCause", "name", "description", "severity", "materials", "policyPayoutType"}) {
    body[key] = fields.at(key);
  }
  // Set only on creation; the update body has no such key, so an edit doesn't send a value for it.
  body["isChecked"] = true;
  return body;
}

// Name, description and severity are sent as texts, even when empty. The enum fields go out in
// their wire form, not the display text used for tags, and become null when unset.
brenk::Json damageItemUpdateBody(const DamageItemData& data) {
  brenk::Json body = brenk::Json::object();
  body["name"] = data.name.toStdString();
  body["description"] = data.description.toStdString();
  body["damageType"] = handlerOptionalText(data.damageType ? std::optional<QString>(brenk::toWire(*data.damageType)) : std::nullopt);
  body["damageCause"] = handlerOptionalText(data.damageCause ? std::optional<QString>(brenk::toWire(*data.damageCause)) : std::nullopt);
  body["severity"] = data.severity.toStdString();
  body["materials"] = handlerOptionalText(data.materials);
  body["policyPayoutType"] =
      handlerOptionalText(data.policyPayoutType ? std::optional<QString>(brenk::toWire(*data.policyPayoutType)) : std::nullopt);
  return body;
}

brenk::Json imageAuthenticityBody(bool verified) {
  brenk::Json body = brenk::Json::object();
  body["authenticity"] = verified ? 100.0 : 0.0;
  body["isChecked"] = verified;
  return body;
}

DialogHandler::DialogHandler(QWidget* workspace, brenk::ProviderContainer& container, QString assessmentId,
                             int animationMs)
    : workspace_(workspace), container_(&container), assessmentId_(std::move(assessmentId)), animationMs_(animationMs) {}

// The QPointer turns null when the workspace widget is destroyed, so a flow that outlives the
// widget gets false here instead of touching a dead object. isVisible() is also false while a
// parent widget is hidden.
bool DialogHandler::isWorkspaceShown() const { return workspace_ && workspace_->isVisible(); }

// Looked up by assessment id on each call, so no controller pointer is stored. The container is
// held as a plain pointer and must outlive every copy of the handler, including those kept by
// running flows.
AssessmentDetailController& DialogHandler::controller() const {
  return container_->notifier(assessmentDetailControllerProvider(assessmentId_));
}

// The caller must invoke the returned function on success and on failure alike, since the user has
// no way to dismiss this modal dialog. The function holds only a guarded pointer, so calling it
// after the dialog was destroyed, for example along with its parent window, does nothing.
std::function<void()> DialogHandler::showLoadingDialog(const QString& message, const QString& title) const {
  auto* dialog = new WorkspaceLoadingDialog(title, message, workspace_ ? workspace_->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  QPointer<WorkspaceLoadingDialog> guard(dialog);
  return [guard] {
    // Nothing thrown while closing reaches the caller, so closing the dialog can't replace the
    // result or error of the operation it covered.
    try {
      if (guard) guard->closeByOwner();
    } catch (...) {
    }
  };
}

QCoro::Task<std::optional<bool>> DialogHandler::showConfirmationDialog(QColor accent, QString message) const {
  QWidget* context = workspace_;
  // The builder captures the colour and message by value, so it doesn't depend on this call's
  // parameters. The overlay's task is handed straight back: its value is set by complete() in the
  // button handlers, and stays empty if neither button is used.
  return brenk::showOverlayDialog<bool>(
      context, [accent, message](QWidget* host, brenk::OverlayComplete<bool> complete) -> QWidget* {
        const brenk::ThemeData& t = brenk::currentTheme();
        auto* card = new brenk::AppCard(host);
        card->setObjectName(QStringLiteral("workspace_confirmation"));
        card->setElevated(true);
        card->setPadding(QMargins(24, 20, 24, 16));
        card->setMinimumWidth(320);
        card->setMaximumWidth(440);
        QVBoxLayout* column = card->contentLayout();
        auto* title = new QLabel(QStringLiteral("Delete Scope of Work"), card);
        title->setFont(t.textTheme.titleLarge.toFont(title->font()));
        column->addWidget(title);
        auto* text = new QLabel(card);
        // Plain text keeps characters such as "<" in the message from being read as rich text by
        // QLabel.
        text->setTextFormat(Qt::PlainText);
        text->setText(message);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(12);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), card);
        cancel->setObjectName(QStringLiteral("confirmation_cancel"));
        brenk::setButtonKind(cancel, brenk::ButtonKind::text);
        auto* remove = new QPushButton(QStringLiteral("Delete"), card);
        remove->setObjectName(QStringLiteral("confirmation_delete"));
        brenk::setButtonKind(remove, brenk::ButtonKind::filled);
        remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; }").arg(cssColor(accent)));
        row->addWidget(cancel);
        row->addWidget(remove);
        column->addLayout(row);
        QObject::connect(cancel, &QPushButton::clicked, card, [complete] { complete(false); });
        QObject::connect(remove, &QPushButton::clicked, card, [complete] { complete(true); });
        return card;
      });
}

void DialogHandler::showDamageItemInputDialog(QList<double> boundingBox, std::function<void()> onCreated,
                                              std::shared_ptr<brenk::AssessmentImage> image) const {
  // The photo's id is part of the create request, so without a photo there is nothing to attach
  // the box to and no dialog opens.
  if (!image) return;
  const DialogHandler handler = *this;
  // The callbacks are constructor arguments and so exist before the dialog does. They share this
  // holder, which is filled once the dialog is built, and its QPointer turns null if the dialog is
  // destroyed, making a late callback skip the dismissal.
  auto holder = std::make_shared<QPointer<DamageItemInputDialog>>();
  auto* dialog = new DamageItemInputDialog(
      boundingBox, nullptr,
      [holder] {
        if (*holder) (*holder)->dismiss();
      },
      [holder, handler, boundingBox, image, onCreated](DamageItemData data) {
        // The input dialog is dismissed before the request starts, so the outcome is seen only as
        // a toast on the workspace.
        if (*holder) (*holder)->dismiss();
        brenk::spawn(handler.createDamageItem(boundingBox, std::move(data), image, onCreated));
      },
      lineitems::textRewriterFor(*container_), animationMs_, workspace_ ? workspace_->window() : nullptr);
  *holder = dialog;
  dialog->open();
}

void DialogHandler::showEditDamageItemDialog(QList<std::shared_ptr<brenk::DamageItem>> damageItems,
                                             std::function<void()> onUpdated, DamageTag tag) const {
  std::shared_ptr<brenk::DamageItem> item;
  for (const auto& candidate : damageItems) {
    // Matched by id, so unlike deletion an edit doesn't depend on the tag's index or the order of
    // the list. Null entries are passed over, and if no id matches, no dialog opens.
    if (candidate && candidate->id == tag.id) {
      item = candidate;
      break;
    }
  }
  if (!item) return;
  const DialogHandler handler = *this;
  auto holder = std::make_shared<QPointer<DamageItemInputDialog>>();
  auto* dialog = new DamageItemInputDialog(
      std::nullopt, item,
      [holder] {
        if (*holder) (*holder)->dismiss();
      },
      [holder, handler, item, onUpdated](DamageItemData data) {
        if (*holder) (*holder)->dismiss();
        brenk::spawn(handler.updateDamageItem(item, std::move(data), onUpdated));
      },
      lineitems::textRewriterFor(*container_), animationMs_, workspace_ ? workspace_->window() : nullptr);
  *holder = dialog;
  dialog->open();
}

void DialogHandler::showDeleteDamageItemDialog(QList<std::shared_ptr<brenk::DamageItem>> damageItems,
                                               std::function<void()> onDeleted, DamageTag tag) const {
  const DialogHandler handler = *this;
  auto* dialog = new DeleteDamageItemDialog(
      tag, [] {},
      [handler, damageItems, tag, onDeleted] { brenk::spawn(handler.deleteDamageItem(damageItems, tag, onDeleted)); },
      animationMs_, workspace_ ? workspace_->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

// Line items have no link to a damage item here, so they are related by text: those whose
// description contains the tag's name, ignoring case. A tag named "Roof" matches "Replace roof
// tiles".
void DialogHandler::showDamageDetailsDialog(const DamageTag& tag) const {
  QList<DamageDetailsDialog::LineItem> related;
  const QList<std::shared_ptr<brenk::LineItem>> lineItems = controller().state().lineItems;
  for (int i = 0; i < lineItems.size(); ++i) {
    const auto& lineItem = lineItems[i];
    if (!lineItem || !lineItem->description) continue;
    if (!lineItem->description->contains(tag.name, Qt::CaseInsensitive)) continue;
    // The index is the position in the full list of line items, not among the matches, and an
    // unknown cost counts as 0.
    related.append({i, *lineItem->description, lineItem->cost().value_or(0.0)});
  }
  auto* dialog = new DamageDetailsDialog(tag.name, tag.type, tag.severity, 0.85, tag.description, related);
  showDialogInOverlay(workspace_, dialog);
}

// Shows the damage and line items of the selected photo, not those of the whole assessment; with
// no photo selected it does nothing.
void DialogHandler::showCodeComplianceDialog() const {
  const std::shared_ptr<brenk::AssessmentImage> image = controller().state().selectedImage;
  if (!image) return;
  auto* dialog = new CodeComplianceDialog(image->damageItems, image->lineItems, workspace_ ? workspace_->window() : nullptr);
  showDialogInOverlay(workspace_, dialog);
}

void DialogHandler::showImageAuthenticityDialog(const ImageData& imageData,
                                                std::shared_ptr<brenk::AssessmentImage> image) const {
  if (!image) return;
  const DialogHandler handler = *this;
  // The photo's own score: a photo that was never analysed has none and says so.
  auto* dialog = new ImageAuthenticityDialog(
      image->authenticity, imageData.isChecked, QStringLiteral("User"), imageData.uploadDate,
      [handler, image] { brenk::spawn(handler.setImageAuthenticity(image, true)); },
      [handler, image] { brenk::spawn(handler.setImageAuthenticity(image, false)); },
      workspace_ ? workspace_->window() : nullptr);
  showDialogInOverlay(workspace_, dialog);
}

// This and the three methods below pass a copy of the handler to a free coroutine. If they were
// coroutines themselves, their frames would hold only the this pointer, which could dangle once
// the calling handler is gone.
QCoro::Task<> DialogHandler::createDamageItem(QList<double> boundingBox, DamageItemData data,
                                              std::shared_ptr<brenk::AssessmentImage> image,
                                              std::function<void()> onCreated) const {
  return runDamageCreate(*this, std::move(boundingBox), std::move(data), std::move(image), std::move(onCreated));
}

QCoro::Task<> DialogHandler::updateDamageItem(std::shared_ptr<brenk::DamageItem> item, DamageItemData data,
                                              std::function<void()> onUpdated) const {
  return runDamageUpdate(*this, std::move(item), std::move(data), std::move(onUpdated));
}

QCoro::Task<> DialogHandler::deleteDamageItem(QList<std::shared_ptr<brenk::DamageItem>> damageItems, DamageTag tag,
                                              std::function<void()> onDeleted) const {
  return runDamageDelete(*this, std::move(damageItems), std::move(tag), std::move(onDeleted));
}

QCoro::Task<> DialogHandler::setImageAuthenticity(std::shared_ptr<brenk::AssessmentImage> image, bool verified) const {
  return runImageAuthenticity(*this, std::move(image), verified);
}

}  // namespace kestrova
