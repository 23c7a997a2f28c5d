/*
 * Creates, updates and deletes line items through the API and hooks the line-item dialogs, list,
 * details view and total bar into the photo workspace. An operation hook climbs from the calling
 * widget to its AssessmentDetailScreen, fetches that screen's handler and awaits one of its
 * coroutines. The coroutine makes the API call, then announces the change, then reloads through
 * the workspace, and a caught exception is kept until the end so that one toast reports the
 * outcome. Container and screen are watched through QPointer because either can disappear during
 * an await. installLineItemNeighbours must have run before the hooks are called.
 */
#include "kestrova/screens/assessments/line_items/line_item_handler.h"

#include <QCoroSignal>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "kestrova/screens/assessments/assessment_detail_screen.h"
#include "kestrova/screens/assessments/line_items/add_line_item_dialog.h"
#include "kestrova/screens/assessments/line_items/edit_line_item_dialog.h"
#include "kestrova/screens/assessments/line_items/edit_text_dialog.h"
#include "kestrova/screens/assessments/line_items/hierarchical_line_items_list.h"
#include "kestrova/screens/assessments/line_items/line_item_details_view.h"
#include "kestrova/screens/assessments/line_items/line_item_total_bar.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/services/api/line_items_api.h"
#include "kestrova/services/line_items/line_item_save.h"
#include "kestrova/services/providers/assessment_detail_provider.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/service_calls.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova::lineitems {

namespace {

// Closes the progress dialog however the operation ends.
struct LineItemHandlerLoading {
  // May be empty, in which case nothing is closed. Keep a single instance per operation, since a
  // copy would call the action a second time.
  std::function<void()> close;
  ~LineItemHandlerLoading() {
    if (close) close();
  }
};

// Thrown inside create's try block, so that a missing photo ends like a failed request: the
// progress dialog closes and an error toast follows.
class LineItemHandlerNoImage : public brenk::Error {
 public:
  LineItemHandlerNoImage() : brenk::Error(QStringLiteral("No image selected")) {}
};

// How an operation ended, as a toast over the workspace while it has a view.
void showLineItemOutcome(const LineItemWorkspace& workspace, const std::exception_ptr& failure,
                         const QString& errorPrefix, const QString& success) {
  // Asked for at the end of an operation rather than at its start, because the screen may have
  // closed during the request; the outcome is then dropped.
  QWidget* context = workspace.context();
  if (!context) return;
  if (failure) {
    showErrorToast(context, errorPrefix + lineItemFailureMessage(failure));
  } else {
    showSuccessToast(context, success);
  }
}

}  // namespace

// Shares ownership of the workspace but merely watches the container, which is why the operations
// test container_ before they use it.
LineItemHandler::LineItemHandler(brenk::ProviderContainer& container, std::shared_ptr<LineItemWorkspace> workspace,
                                 QString assessmentId)
    : container_(&container), workspace_(std::move(workspace)), assessmentId_(std::move(assessmentId)) {}

// A null parent makes create build a top-level item.
QCoro::Task<> LineItemHandler::addLineItem(std::shared_ptr<brenk::LineItem> item) { return create(std::move(item), nullptr); }

QCoro::Task<> LineItemHandler::addChildLineItem(std::shared_ptr<brenk::LineItem> item, std::shared_ptr<brenk::LineItem> parent) {
  return create(std::move(item), std::move(parent));
}

// Common path of both add operations. The item must not be null, as it is dereferenced for the
// request body; a null parent is valid and leaves the parent link out.
QCoro::Task<> LineItemHandler::create(std::shared_ptr<brenk::LineItem> item, std::shared_ptr<brenk::LineItem> parent) {
  // The coroutine holds its own reference, so the workspace lasts through the awaits up to the
  // final toast.
  std::shared_ptr<LineItemWorkspace> workspace = workspace_;
  std::exception_ptr failure;
  {
    // The guard lives in an inner block so that its destructor asks the dialog to close before the
    // toast is shown, whether the block ends normally, by a caught exception or by co_return.
    LineItemHandlerLoading loading{workspace->showLoading(
        QStringLiteral("Creating Scope of Work"),
        parent ? QStringLiteral("Creating child line item...") : QStringLiteral("Creating line item..."))};
    try {
      // Read before anything is sent, because the new item has to be attached to a photo.
      const std::shared_ptr<brenk::AssessmentImage> image = workspace->selectedImage();
      if (!image) throw LineItemHandlerNoImage();
      // Without a container there is nothing to send with; the operation ends without a toast,
      // though the guard still closes the dialog.
      if (!container_) co_return;
      std::shared_ptr<brenk::User> user = container_->notifier(brenk::authControllerProvider).currentUser();
      brenk::Json body = buildLineItemCreateData(*item, user);
      // The links are added on top of the item's own data as nested objects that hold just an id.
      // For assessment "a1", photo "i7" and parent "p3" the body gains assessment.id "a1",
      // assessmentImage.id "i7" and parentLineItem.id "p3".
      body["assessment"] = brenk::Json{{"id", assessmentId_.toStdString()}};
      body["assessmentImage"] = brenk::Json{{"id", image->id.toStdString()}};
      if (parent) body["parentLineItem"] = brenk::Json{{"id", parent->id.toStdString()}};
      const auto http = co_await readSharedClient(*container_);
      const LineItemsApi api(http);
      co_await api.create(std::move(body));
      // Reached only when the API call did not throw. The container is tested again because it may
      // have gone while the request was pending.
      if (container_) notifyLineItemsChanged(*container_, assessmentId_);
      co_await workspace->reloadSelectedImage();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // The toast names the item by its description, and leaves out a name it does not have.
  const QString description = item->description.value_or(QString());
  // Trimming serves the test alone: a description of spaces counts as missing, while "Roof repair"
  // appears as typed in: Scope of work "Roof repair" created successfully. The success text is
  // built in either case and ignored when there is a failure.
  showLineItemOutcome(*workspace, failure, QStringLiteral("Error creating line item: "),
                      description.trimmed().isEmpty()
                          ? QStringLiteral("Scope of work created successfully")
                          : QStringLiteral("Scope of work \"") + description + QStringLiteral("\" created successfully"));
}

// Unlike create and delete, this shows no progress dialog, and it reloads the whole workspace
// instead of just the selected photo.
QCoro::Task<> LineItemHandler::updateLineItem(std::shared_ptr<brenk::LineItem> item, brenk::Json changes) {
  std::shared_ptr<LineItemWorkspace> workspace = workspace_;
  std::exception_ptr failure;
  try {
    if (!container_) co_return;
    // The changes are moved into the call, so they can't be read after this line.
    co_await batchEditLineItem(*container_, item, std::move(changes));
    if (container_) notifyLineItemsChanged(*container_, assessmentId_);
    co_await workspace->refresh();
  } catch (...) {
    failure = std::current_exception();
  }
  showLineItemOutcome(*workspace, failure, QStringLiteral("Error updating line item: "),
                      QStringLiteral("Line item updated successfully"));
}

// Asks first and opens the progress dialog only after a yes, so the two modal dialogs are not up
// together. A refusal ends the operation with no request and no toast.
QCoro::Task<> LineItemHandler::deleteLineItem(std::shared_ptr<brenk::LineItem> item) {
  std::shared_ptr<LineItemWorkspace> workspace = workspace_;
  // A missing or empty description is replaced, which makes the question end in: delete "this
  // item"? There is no trimming here, so a description of spaces is quoted as it stands.
  const QString what = item->description && !item->description->isEmpty() ? *item->description : QStringLiteral("this item");
  const bool confirmed = co_await workspace->confirm(QStringLiteral("Delete Line Item"),
                                                     QStringLiteral("Are you sure you want to delete \"") + what + QStringLiteral("\"?"),
                                                     QStringLiteral("Delete"));
  if (!confirmed) co_return;
  std::exception_ptr failure;
  {
    LineItemHandlerLoading loading{
        workspace->showLoading(QStringLiteral("Deleting Scope of Work"), QStringLiteral("Deleting line item..."))};
    try {
      if (!container_) co_return;
      const auto http = co_await readSharedClient(*container_);
      const LineItemsApi api(http);
      co_await api.remove(item->id);
      if (container_) notifyLineItemsChanged(*container_, assessmentId_);
      // Looked up after the request, so it follows the selection of that moment. The photo
      // workspace's reloadSelectedImage does nothing without a selected photo, which would leave
      // the deleted item on display; hence the full refresh in the other branch.
      if (workspace->selectedImage()) {
        co_await workspace->reloadSelectedImage();
      } else {
        co_await workspace->refresh();
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
  showLineItemOutcome(*workspace, failure, QStringLiteral("Error deleting line item: "),
                      QStringLiteral("Line item deleted successfully"));
}

// ---- the photo assessment screen as the handler's workspace

namespace {

// Owns neither the container nor the screen. Once one of them is destroyed its pointer reads as
// null, and the methods answer with a null result, do nothing or open their dialog without a
// parent.
class PhotoLineItemWorkspace : public LineItemWorkspace {
 public:
  PhotoLineItemWorkspace(brenk::ProviderContainer& container, QWidget* screen, QString assessmentId)
      : container_(&container), screen_(screen), assessmentId_(std::move(assessmentId)) {}

  QWidget* context() const override { return screen_.data(); }
  std::shared_ptr<brenk::AssessmentImage> selectedImage() const override {
    if (!container_) return nullptr;
    return container_->read(assessmentDetailControllerProvider(assessmentId_)).selectedImage;
  }
  QCoro::Task<> reloadSelectedImage() override {
    const auto image = selectedImage();
    if (!container_ || !image) co_return;
    // Selecting the photo that is already selected is what loads its items again.
    co_await container_->notifier(assessmentDetailControllerProvider(assessmentId_)).selectImage(image, true);
  }
  QCoro::Task<> refresh() override {
    if (!container_) co_return;
    co_await container_->notifier(assessmentDetailControllerProvider(assessmentId_)).refresh();
  }
  QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel) override {
    // The dialog belongs to the screen's window, which can delete it while the coroutine waits, so
    // it is tracked and tested again after the await.
    QPointer<ConfirmationDialog> dialog = new ConfirmationDialog(
        std::move(title), std::move(message), std::move(confirmLabel), QStringLiteral("Cancel"), brenk::IconGlyph::deleteIcon,
        screen_ ? screen_->window() : nullptr);
    dialog->setObjectName(QStringLiteral("delete_line_item_confirmation"));
    dialog->open();
    // open() returns at once; the wait happens here, without a nested event loop.
    co_await qCoro(dialog.data(), &QDialog::finished);
    // A dialog that no longer exists counts as a no, and so does one that was finished without a
    // choice, so nothing is deleted without an explicit yes.
    if (!dialog) co_return false;
    const bool chosen = dialog->choice().value_or(false);
    dialog->deleteLater();
    co_return chosen;
  }
  std::function<void()> showLoading(QString title, QString message) override {
    QPointer<QDialog> dialog = new QDialog(screen_ ? screen_->window() : nullptr);
    dialog->setObjectName(QStringLiteral("line_item_loading_dialog"));
    dialog->setWindowTitle(title);
    // Modal but opened with open(), so input to the window is blocked while the calling coroutine
    // carries on with its request.
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title);
    QFont f = heading->font();
    f.setWeight(QFont::DemiBold);
    heading->setFont(f);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(message));
    auto* bar = new QProgressBar;
    // An equal minimum and maximum of 0 turns the bar into a busy indicator, as the operation
    // reports no progress figures.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    layout->addWidget(bar);
    dialog->open();
    // The dialog may already have gone with its window, in which case the action does nothing.
    // deleteLater leaves the deletion to the event loop.
    return [dialog] {
      if (dialog) dialog->deleteLater();
    };
  }

 private:
  QPointer<brenk::ProviderContainer> container_;
  QPointer<QWidget> screen_;
  QString assessmentId_;
};

// Starts with the widget itself and goes up through its parents. It returns null for a null
// context or one outside such a screen, and the hooks that rely on it then do nothing.
AssessmentDetailScreen* lineItemHandlerScreenOf(QWidget* context) {
  for (QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* screen = qobject_cast<AssessmentDetailScreen*>(w)) return screen;
  }
  return nullptr;
}

// One handler per screen, kept as long as the screen lives.
LineItemHandler* lineItemHandlerOf(QWidget* context) {
  AssessmentDetailScreen* screen = lineItemHandlerScreenOf(context);
  if (!screen) return nullptr;
  struct Holder : QObject {
    std::unique_ptr<LineItemHandler> handler;
  };
  // Holder declares no meta-object of its own, so it is the object name among the screen's direct
  // children that identifies it. No other direct child may carry this name.
  auto* holder = screen->findChild<Holder*>(QStringLiteral("line_item_handler"), Qt::FindDirectChildrenOnly);
  if (!holder) {
    holder = new Holder;
    holder->setObjectName(QStringLiteral("line_item_handler"));
    // The screen owns the holder and the holder owns the handler, so the pointer returned below is
    // borrowed and ends with the screen.
    holder->setParent(screen);
    holder->handler = std::make_unique<LineItemHandler>(
        screen->container(), photoLineItemWorkspace(screen->container(), screen, screen->assessmentId()), screen->assessmentId());
  }
  return holder->handler.get();
}

// Empty while no assessment is loaded, as well as when the assessment has no unit system.
std::optional<QString> lineItemHandlerUnitSystem(AssessmentDetailScreen* screen) {
  const auto& assessment = screen->container().read(assessmentDetailControllerProvider(screen->assessmentId())).assessment;
  return assessment ? assessment->unitSystem : std::nullopt;
}

}  // namespace

std::shared_ptr<LineItemWorkspace> photoLineItemWorkspace(brenk::ProviderContainer& container, QWidget* screen,
                                                          QString assessmentId) {
  return std::make_shared<PhotoLineItemWorkspace>(container, screen, std::move(assessmentId));
}

// Fills the shared table of hooks; a hook that was set before is replaced. The inputs are
// translated into each widget's own options, so a new input has to be passed on here to have an
// effect.
void installLineItemNeighbours() {
  WorkspaceNeighbours& n = workspaceNeighbours();
  n.lineItemDetails = [](LineItemPtr item, DetailsViewInputs inputs, QWidget* parent) -> QWidget* {
    LineItemDetailsOptions options;
    // Must come before the next statement, which moves onUpdate away. That wrapper is set even
    // when there is no callback behind it, so readOnly is what tells the view that updates have
    // nowhere to go.
    options.readOnly = inputs.readOnly || !inputs.onUpdate;
    options.onUpdate = [update = std::move(inputs.onUpdate)](const brenk::Json& changes) {
      if (update) update(changes);
    };
    options.onShowCodeCompliance = std::move(inputs.onCodeCompliance);
    options.onClose = std::move(inputs.onCancel);
    options.rewriter = std::move(inputs.rewriter);
    auto* view = new LineItemDetailsView(std::move(options), parent);
    view->setItem(std::move(item));
    return view;
  };
  n.lineItemList = [](brenk::ProviderContainer& container, LineItemListInputs inputs, QWidget* parent) -> QWidget* {
    HierarchicalLineItemsListOptions options;
    options.assessmentId = inputs.assessmentId;
    options.onItemSelected = inputs.onItemSelected;
    options.onDetails = inputs.onDetails;
    options.onEdit = inputs.onEdit;
    options.onAddChild = inputs.onAddChild;
    // The host's action returns a task while the list takes a plain callback, so the task is
    // spawned. Without a host action the option stays empty.
    if (inputs.onDelete) {
      options.onDelete = [remove = inputs.onDelete](LineItemPtr item) { brenk::spawn(remove(std::move(item))); };
    }
    // The hosts place the list inside their own scroll area and show the totals themselves.
    options.showTotals = false;
    options.embedded = true;
    options.emptyTitle = inputs.emptyTitle;
    options.emptyMessage = inputs.emptyMessage;
    options.taxRate = inputs.taxRate;
    options.taxName = inputs.taxName.value_or(QStringLiteral("GST"));
    // Copied once when the list is built; later status changes do not arrive through this loop.
    for (const auto& [imageId, status] : inputs.processingStatus.entries()) options.imageStatuses.insert(imageId, status);
    options.readOnly = inputs.readOnly;
    options.onQuoteRequestCreated = inputs.onQuoteRequestCreated;
    options.onCustomerQuoteSent = inputs.onCustomerQuoteSent;
    options.onChanged = inputs.onItemsChanged;
    auto* list = new HierarchicalLineItemsList(container, std::move(options), parent);
    list->setItems(inputs.items);
    if (!inputs.highlightedIds.isEmpty()) list->setHighlight(inputs.highlightedIds, inputs.highlightColor, 0);
    return list;
  };
  n.lineItemTotalBar = [](kestrova::LineItemTotals totals, QWidget* parent) -> QWidget* {
    auto* bar = new LineItemTotalBar(parent);
    // This is the total bar's own LineItemTotals from the lineitems namespace, not the kestrova
    // type of the parameter, so the figures are copied field by field.
    LineItemTotals shown;
    shown.itemCount = totals.count;
    shown.totalCost = totals.total;
    shown.taxRate = totals.taxRate;
    shown.taxName = totals.taxName;
    shown.costBeforeMargin = totals.beforeMarginTotal;
    shown.showMarkup = totals.showMarkup;
    shown.style = LineItemTotalBarStyle::full;
    bar->setTotals(shown);
    return bar;
  };
  n.showAddLineItemDialog = [](QWidget* context, brenk::ProviderContainer& container, std::optional<QString> unitSystem,
                               std::function<void(LineItemPtr)> onSubmit) {
    auto* dialog = new AddLineItemDialog(std::move(onSubmit), std::move(unitSystem), textRewriterFor(container),
                                         context ? context->window() : nullptr);
    // The dialog deletes itself on closing, and open() does not block, so no pointer to it is
    // kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  };
  n.showEditLineItemDialog = [](QWidget* context, brenk::ProviderContainer& container, LineItemPtr item,
                                std::optional<QString> unitSystem, std::function<void(brenk::Json)> onSaved) {
    if (!item) return;
    // The callback is wrapped so that a caller may pass none.
    auto* dialog = new EditLineItemDialog(
        container, std::move(item), [onSaved](const brenk::Json& changes) { if (onSaved) onSaved(changes); },
        std::move(unitSystem), context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  };
  // The assessment id parameter is unused because the handler already has its screen's id. These
  // coroutine lambdas must stay free of captures: captures live in the lambda object, not in the
  // coroutine frame, and could be gone after a suspension.
  n.addLineItem = [](QWidget* context, QString, LineItemPtr item) -> QCoro::Task<> {
    if (LineItemHandler* handler = lineItemHandlerOf(context)) co_await handler->addLineItem(item);
  };
  n.addChildLineItem = [](QWidget* context, QString, LineItemPtr item, LineItemPtr parent) -> QCoro::Task<> {
    if (LineItemHandler* handler = lineItemHandlerOf(context)) co_await handler->addChildLineItem(item, parent);
  };
  n.updateLineItem = [](QWidget* context, QString, LineItemPtr item, brenk::Json changes) -> QCoro::Task<> {
    if (LineItemHandler* handler = lineItemHandlerOf(context)) co_await handler->updateLineItem(item, changes);
  };
  n.deleteLineItem = [](QWidget* context, QString, LineItemPtr item) -> QCoro::Task<> {
    if (LineItemHandler* handler = lineItemHandlerOf(context)) co_await handler->deleteLineItem(item);
  };
  n.showEditLineItem = [](QWidget* context, LineItemPtr item) {
    AssessmentDetailScreen* screen = lineItemHandlerScreenOf(context);
    if (!screen || !item) return;
    // The dialog's parent is the window, so it can outlast the screen. The callback therefore
    // takes a watched container and a copy of the id instead of the screen.
    QPointer<brenk::ProviderContainer> guard(&screen->container());
    const QString assessmentId = screen->assessmentId();
    // Goes through the hook table, so a replaced edit dialog is used here too. The callback
    // ignores the changes and just announces them; it does not call updateLineItem.
    workspaceNeighbours().showEditLineItemDialog(screen, screen->container(), item, lineItemHandlerUnitSystem(screen),
                                                 [guard, assessmentId](const brenk::Json&) {
                                                   if (guard) notifyLineItemsChanged(*guard, assessmentId);
                                                 });
  };
  n.showAddChildLineItem = [](QWidget* context, LineItemPtr parent) {
    AssessmentDetailScreen* screen = lineItemHandlerScreenOf(context);
    if (!screen || !parent) return;
    QPointer<AssessmentDetailScreen> guard(screen);
    auto* dialog = new AddLineItemDialog(
        [guard, parent](std::shared_ptr<brenk::LineItem> item) {
          // The dialog can outlast the screen, and a submit after that is dropped. The handler is
          // looked up from the screen because the dialog, a child of the window, would not lead to
          // it.
          if (!guard) return;
          if (LineItemHandler* handler = lineItemHandlerOf(guard)) brenk::spawn(handler->addChildLineItem(item, parent));
        },
        lineItemHandlerUnitSystem(screen), textRewriterFor(screen->container()), screen->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  };
}

}  // namespace kestrova::lineitems
