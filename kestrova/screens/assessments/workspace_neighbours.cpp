/*
 * Fills the table of hooks through which the photo workspace creates its neighbouring views and
 * starts their actions, and keeps the one shared copy of it. placeholders() gives some entries
 * working views and dialogs, while others get labelled panels, toasts or functions that do
 * nothing. Callers go through workspaceNeighbours(), whose reference can be written to, so that
 * another part of the program can replace single entries. Views receive their parent from the
 * caller, and callbacks are stored by value because they run after the factory has returned.
 */
#include "kestrova/screens/assessments/workspace_neighbours.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/models/s3_object.h"
#include "kestrova/screens/assessments/quotes/customer_quotes_tab.h"
#include "kestrova/screens/assessments/quotes/quote_requests_tab.h"
#include "kestrova/screens/reports/reports_tab.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/unit_system.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/handlers/damage_item_handler.h"
#include "kestrova/screens/assessments/handlers/data_converter.h"
#include "kestrova/screens/assessments/handlers/dialog_handler.h"
#include "kestrova/screens/assessments/measurement/plan_file_dialog.h"
#include "kestrova/screens/assessments/measurement/workspace_measurement_view.h"
#include "kestrova/screens/assessments/widgets/damage_item_details_view.h"
#include "kestrova/screens/assessments/widgets/damage_tags.h"
#include "kestrova/screens/assessments/widgets/edit_image_metadata_dialog.h"
#include "kestrova/screens/assessments/widgets/grouped_image_panel.h"
#include "kestrova/services/providers/assessment_files_providers.h"
#include "kestrova/services/providers/assessment_detail_provider.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

NeighbourPlaceholder::NeighbourPlaceholder(const QString& viewName, const QString& description, QWidget* parent)
    : QFrame(parent), viewName_(viewName) {
  setObjectName(QStringLiteral("placeholder_") + viewName);
  setFrameShape(QFrame::StyledPanel);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  auto* title = new QLabel(viewName, this);
  title->setObjectName(QStringLiteral("placeholderTitle"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setWordWrap(true);
  auto* text = new QLabel(description, this);
  text->setWordWrap(true);
  text->setTextFormat(Qt::PlainText);
  text->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(title);
  column->addWidget(text);
  // Subclasses put their entries into this layout, below the description; the stretch added after
  // it keeps them packed at the top when the panel is taller than its content.
  rows_ = new QVBoxLayout;
  rows_->setSpacing(2);
  column->addLayout(rows_);
  column->addStretch(1);
}

namespace {

// Trimming decides only whether the name counts as blank; the text itself is returned untouched. A
// name of two spaces gives the fallback, while " Roof " comes back with its spaces.
QString neighbourItemName(const std::optional<QString>& name, const QString& fallback) {
  return name && !name->trimmed().isEmpty() ? *name : fallback;
}

// A flat row button that lists one record in a placeholder and hands it on when pressed.
QPushButton* neighbourRow(const QString& text, QWidget* parent) {
  auto* row = new QPushButton(text, parent);
  row->setFlat(true);
  row->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
  return row;
}

// takeAt passes ownership of the layout item to the caller and closes the gap, so asking for index
// 0 until it returns null empties the layout. Deleting the item does not delete its widget, which
// is why the widget goes separately, by deleteLater, so that one still handling an event can
// finish. Nested layouts would not be cleared; the rows here are plain widgets.
void clearNeighbourRows(QVBoxLayout* rows) {
  while (QLayoutItem* item = rows->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
}

// The assessment's files with name and size from the files holder.
class PlaceholderAssessmentFiles : public NeighbourPlaceholder {
 public:
  PlaceholderAssessmentFiles(brenk::ProviderContainer& container, const brenk::Assessment& assessment, QWidget* parent)
      : NeighbourPlaceholder(QStringLiteral("AssessmentFilesContent"),
                             QStringLiteral("The assessment's files with preview, upload and sharing come here."),
                             parent),
        container_(&container),
        assessmentId_(assessment.id),
        country_(assessment.country),
        unitSystem_(assessment.unitSystem) {
    // Loading, failure and data arrive through the same callback, and each report rebuilds the
    // list. The id, country and unit system are copied beforehand, as assessment is a reference
    // that may not outlive the constructor.
    subscription_ = container.listen(
        assessmentFilesProvider(assessment.id), this,
        [this](const brenk::AsyncValue<AssessmentFilesData>& value) { show(value); }, true);
  }

 private:
  void show(const brenk::AsyncValue<AssessmentFilesData>& value) {
    clearNeighbourRows(rows());
    // The error is tested before the value, so a result that carries both shows the message alone.
    // With neither, the list stays empty, as the old rows are already cleared.
    if (value.hasError()) {
      addRow(QStringLiteral("Error loading files: ") + value.errorText());
      return;
    }
    if (!value.hasValue()) return;
    const QLocale locale;
    for (const brenk::AssessmentImage& image : value.value().images()) {
      // The size is optional at two levels: the record may lack its stored object, or the object
      // its size. Either way the row is the name alone; a size of 2048 bytes adds " — 2.00 KiB" in
      // an English locale.
      const std::optional<qint64> size = image.image ? image.image->size : std::nullopt;
      addRow(neighbourItemName(image.name, image.id) +
             (size ? QStringLiteral(" — ") + locale.formattedDataSize(*size) : QString()));
    }
    for (const brenk::AssessmentFile& file : value.value().files()) {
      const std::optional<qint64> size = file.file ? file.file->size : std::nullopt;
      addRow(neighbourItemName(file.name, file.id) +
             (size ? QStringLiteral(" — ") + locale.formattedDataSize(*size) : QString()));
      if (PlanFileDialog::canShow(file)) addOpenButton(file);
    }
  }
  // Plans and image files open in the document viewer or the measurement view.
  void addOpenButton(const brenk::AssessmentFile& file) {
    auto* open = new QPushButton(QStringLiteral("Open"), this);
    open->setObjectName(QStringLiteral("openPlanFile"));
    open->setToolTip(QStringLiteral("Open %1").arg(neighbourItemName(file.name, file.id)));
    rows()->addWidget(open, 0, Qt::AlignLeft);
    // file is captured by value because the reference points into provider data that a later
    // refresh can replace. The container is held by QPointer and tested at click time.
    QObject::connect(open, &QPushButton::clicked, this, [this, file] {
      if (!container_) return;
      auto* dialog = new PlanFileDialog(
          *container_, assessmentId_, file,
          brenk::units::resolveAssessmentUnitSystem(country_, unitSystem_, nullptr), window());
      dialog->show();
    });
  }
  void addRow(const QString& text) {
    auto* row = new QLabel(text, this);
    row->setTextFormat(Qt::PlainText);
    row->setObjectName(QStringLiteral("assessmentFileRow"));
    rows()->addWidget(row);
  }
  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
  std::optional<QString> country_;
  std::optional<QString> unitSystem_;
  brenk::ProviderSubscription subscription_;
};

class PlaceholderLineItemList : public NeighbourPlaceholder {
 public:
  // Rows are built once from the inputs and there is no setter, so showing a changed list takes a
  // new widget. Items must not be null, as each one is dereferenced for its row.
  PlaceholderLineItemList(LineItemListInputs inputs, QWidget* parent)
      : NeighbourPlaceholder(QStringLiteral("HierarchicalLineItemsList"),
                             QStringLiteral("The scope of works as a tree with editing and review comes here."),
                             parent),
        inputs_(std::move(inputs)) {
    if (inputs_.items.isEmpty()) {
      auto* title = new QLabel(inputs_.emptyTitle, this);
      title->setObjectName(QStringLiteral("lineItemsEmptyTitle"));
      auto* message = new QLabel(inputs_.emptyMessage, this);
      message->setObjectName(QStringLiteral("lineItemsEmptyMessage"));
      rows()->addWidget(title);
      rows()->addWidget(message);
      return;
    }
    // A fixed English locale keeps the grouping and decimal point next to the dollar sign whatever
    // the system's language: a cost of 1234.5 reads $1,234.50, and an item without a cost reads
    // $0.00.
    const QLocale locale(QLocale::English);
    for (const LineItemPtr& item : inputs_.items) {
      auto* row = neighbourRow(neighbourItemName(item->description, item->id) + QStringLiteral("  $") +
                                   locale.toString(item->cost().value_or(0), 'f', 2),
                               this);
      // The captured shared pointer keeps the record alive as long as the row's connection exists,
      // and the callback is looked up in inputs_ at click time, where it may be empty.
      connect(row, &QPushButton::clicked, this, [this, item] {
        if (inputs_.onItemSelected) inputs_.onItemSelected(item);
      });
      rows()->addWidget(row);
    }
  }

 private:
  LineItemListInputs inputs_;
};

// Formats the totals once into a label that does not follow later changes: count 3 and total
// 1234.5 read "3 items • $1,234.50 total".
QWidget* placeholderTotalBar(const LineItemTotals& totals, QWidget* parent) {
  const QLocale locale(QLocale::English);
  auto* bar = new QLabel(QStringLiteral("%1 items • $%2 total").arg(totals.count).arg(locale.toString(totals.total, 'f', 2)),
                         parent);
  bar->setObjectName(QStringLiteral("placeholder_LineItemTotalBar"));
  bar->setContentsMargins(12, 0, 12, 0);
  return bar;
}

// The operations of areas not built yet say so in an info toast.
void notBuiltToast(QWidget* context, const QString& what) {
  showInfoToast(context, what + QStringLiteral(" is not available in this version yet"));
}

// The session of an assistant that is not connected: never busy, and refuses messages.
class UnstartedAssistantSession : public AssistantSession {
 public:
  bool isProcessing() const override { return false; }
  QCoro::Task<> sendMessage(QString) override {
    throw AssistantSessionError(QStringLiteral("Session not ready. Call initSession first."));
    // Never reached, but its presence makes the function a coroutine. The exception is therefore
    // stored in the Task and comes out at the caller's co_await, as it would from a connected
    // session, and not at the call itself.
    co_return;
  }
  QCoro::Task<> clearSession() override { co_return; }
};

class PlaceholderChatView : public EmbeddedChatView {
 public:
  explicit PlaceholderChatView(QWidget* parent) : EmbeddedChatView(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new NeighbourPlaceholder(
        QStringLiteral("FloatingChatPanel"),
        QStringLiteral("The assistant's conversation about this assessment comes here."), this));
  }
  void setAdapter(WorkspaceChatAdapter) override {}
};

}  // namespace

WorkspaceNeighbours WorkspaceNeighbours::placeholders() {
  WorkspaceNeighbours n;
  n.gallery = [](brenk::ProviderContainer& container, QWidget* parent) -> GalleryView* {
    return new GroupedImagePanel(container, parent);
  };
  n.damageItemDetails = [](DamageItemPtr item, DetailsViewInputs inputs, QWidget* parent) -> QWidget* {
    DamageItemDetailsOptions options;
    // The shared detail inputs are mapped onto this view's own option names: onCancel becomes
    // onClose, onCodeCompliance becomes onShowCodeCompliance. inputs is the hook's own copy, which
    // is why its functions may be moved out.
    options.onUpdate = std::move(inputs.onUpdate);
    options.onShowCodeCompliance = std::move(inputs.onCodeCompliance);
    options.onClose = std::move(inputs.onCancel);
    options.isReadOnly = inputs.readOnly;
    options.rewriter = std::move(inputs.rewriter);
    return new DamageItemDetailsView(std::move(item), std::move(options), parent);
  };
  // The item is dereferenced for its description or id, so it must not be null; the detail inputs
  // are ignored here, callbacks included.
  n.lineItemDetails = [](LineItemPtr item, DetailsViewInputs, QWidget* parent) -> QWidget* {
    return new NeighbourPlaceholder(QStringLiteral("LineItemDetailsView"),
                                    QStringLiteral("The details of the line item \"%1\" come here.")
                                        .arg(neighbourItemName(item->description, item->id)),
                                    parent);
  };
  n.imageMeasurement = [](brenk::ProviderContainer& container, ImagePtr image, QString assessmentId,
                          std::optional<QString> unitSystem, QWidget* parent) -> MeasurementView* {
    return new WorkspaceMeasurementView(container, image, std::move(assessmentId), std::move(unitSystem), parent);
  };
  n.assessmentFiles = [](brenk::ProviderContainer& container, const brenk::Assessment& assessment,
                         QWidget* parent) -> QWidget* { return new PlaceholderAssessmentFiles(container, assessment, parent); };
  n.assessmentTeam = [](brenk::ProviderContainer&, const brenk::Assessment&, QWidget* parent) -> QWidget* {
    return new NeighbourPlaceholder(QStringLiteral("AssessmentTeamTab"),
                                    QStringLiteral("The people working on this assessment come here."), parent);
  };
  n.assessmentMemory = [](brenk::ProviderContainer&, const QString&, QWidget* parent) -> QWidget* {
    return new NeighbourPlaceholder(QStringLiteral("MemoryTab"),
                                    QStringLiteral("What the assistant remembers about this assessment comes here."),
                                    parent);
  };
  n.reports = [](brenk::ProviderContainer& container, const brenk::Assessment& assessment, bool allowCreation,
                  QWidget* parent) -> QWidget* { return new ReportsTab(container, assessment, allowCreation, parent); };
  n.quoteRequests = [](brenk::ProviderContainer& container, const brenk::Assessment& assessment,
                        QWidget* parent) -> QWidget* { return new QuoteRequestsTab(container, assessment, parent); };
  n.customerQuotes = [](brenk::ProviderContainer& container, const brenk::Assessment& assessment,
                         QWidget* parent) -> QWidget* { return new CustomerQuotesTab(container, assessment, parent); };
  n.exportButton = [](brenk::ProviderContainer& container, const QString& assessmentId, QWidget* parent) -> QWidget* {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("exportButton"));
    button->setToolTip(QStringLiteral("Export"));
    button->setIcon(brenk::iconFontIcon(0xE6B8, brenk::currentTheme().colorScheme.onSurfaceVariant));
    // The lambda needs the container after this function has returned, so its address is captured;
    // the container has to outlive the button.
    brenk::ProviderContainer* reach = &container;
    QObject::connect(button, &QToolButton::clicked, button, [button, reach, assessmentId] {
      // The hook is looked up in the shared table at the click and not when the button is made, so
      // a replaced showExportDialog also serves buttons that already exist. spawn takes over the
      // returned task, and the click handler does not wait for it.
      brenk::spawn(workspaceNeighbours().showExportDialog(button, *reach, assessmentId));
    });
    return button;
  };
  n.showExportDialog = [](QWidget* context, brenk::ProviderContainer&, QString) -> QCoro::Task<> {
    notBuiltToast(context, QStringLiteral("Export"));
    co_return;
  };
  n.showSnapshots = [](QWidget* context, brenk::ProviderContainer&, brenk::Assessment, std::function<void()>,
                       std::function<void()>) {
    notBuiltToast(context, QStringLiteral("Snapshots"));
  };
  n.lineItemList = [](brenk::ProviderContainer&, LineItemListInputs inputs, QWidget* parent) -> QWidget* {
    return new PlaceholderLineItemList(std::move(inputs), parent);
  };
  n.lineItemTotalBar = [](LineItemTotals totals, QWidget* parent) { return placeholderTotalBar(totals, parent); };
  n.damageTags = [](QList<DamageItemPtr> items, std::function<void(DamageItemPtr)> onSelected,
                    std::function<void(DamageItemPtr)> onEdit, QWidget* parent) -> QWidget* {
    // The group's strip: no selected tag, no details and no delete action.
    const auto itemOf = [items](const DamageTag& tag) { return DamageItemHandler::findDamageItemByTag(tag, items); };
    // The same items list makes the tags and serves itemOf for looking them up again, which keeps
    // a tag's index valid; capturing it by value protects the lookup from later changes to the
    // caller's list. A tag with no matching item does nothing.
    DamageTagAction select = [onSelected, itemOf](const DamageTag& tag) {
      if (DamageItemPtr item = itemOf(tag); item && onSelected) onSelected(item);
    };
    DamageTagAction edit;
    // An unset onEdit leaves the edit action empty instead of wrapping it, so DamageTags receives
    // no edit action at all. select is set in either case and tests onSelected itself.
    if (onEdit) {
      edit = [onEdit, itemOf](const DamageTag& tag) {
        if (DamageItemPtr item = itemOf(tag)) onEdit(item);
      };
    }
    return new DamageTags(DataConverter::convertToDamageTagList(items), std::nullopt, select, {}, edit, {}, parent);
  };
  n.showEditImageMetadata = [](QWidget* context, brenk::ProviderContainer& container, ImagePtr image,
                               std::function<void(ImagePtr)> onSaved) {
    if (!image) return;
    auto* dialog = new EditImageMetadataDialog(container, std::move(image), std::move(onSaved), context ? context->window() : nullptr);
    // No one keeps the pointer and open() returns at once, so the dialog has to delete itself when
    // it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  };
  n.showEditLineItem = [](QWidget* context, LineItemPtr) { notBuiltToast(context, QStringLiteral("Editing line items")); };
  n.showAddLineItemDialog = [](QWidget* context, brenk::ProviderContainer&, std::optional<QString>,
                               std::function<void(LineItemPtr)>) {
    notBuiltToast(context, QStringLiteral("The add line item form"));
  };
  n.showEditLineItemDialog = [](QWidget* context, brenk::ProviderContainer&, LineItemPtr, std::optional<QString>,
                                std::function<void(brenk::Json)>) {
    notBuiltToast(context, QStringLiteral("The edit line item form"));
  };
  n.showAddChildLineItem = [](QWidget* context, LineItemPtr) {
    notBuiltToast(context, QStringLiteral("Adding child line items"));
  };
  n.addLineItem = [](QWidget* context, QString, LineItemPtr) -> QCoro::Task<> {
    notBuiltToast(context, QStringLiteral("Adding line items"));
    co_return;
  };
  n.addChildLineItem = [](QWidget* context, QString, LineItemPtr, LineItemPtr) -> QCoro::Task<> {
    notBuiltToast(context, QStringLiteral("Adding child line items"));
    co_return;
  };
  n.updateLineItem = [](QWidget* context, QString, LineItemPtr, brenk::Json) -> QCoro::Task<> {
    notBuiltToast(context, QStringLiteral("Updating line items"));
    co_return;
  };
  n.deleteLineItem = [](QWidget* context, QString, LineItemPtr) -> QCoro::Task<> {
    notBuiltToast(context, QStringLiteral("Deleting line items"));
    co_return;
  };
  n.updateDamageItemWithFeedback = [](QWidget* context, brenk::ProviderContainer& container, QString assessmentId,
                                       DamageItemPtr item, brenk::Json changes) -> QCoro::Task<> {
    return DamageItemHandler(DialogHandler(context, container, std::move(assessmentId)))
        .updateDamageItemWithFeedback(std::move(item), std::move(changes));
  };
  n.showCodeCompliance = [](QWidget* context, brenk::ProviderContainer& container, QString assessmentId) {
    DialogHandler(context, container, std::move(assessmentId)).showCodeComplianceDialog();
  };
  n.showEditDamageItem = [](QWidget* context, brenk::ProviderContainer& container, QString assessmentId,
                            QList<DamageItemPtr> items, DamageItemPtr item) {
    // The dialog works on a tag and not on the item, so the item is first turned into its tag
    // within items. An item for which no tag is found opens nothing.
    const std::optional<DamageTag> tag = DataConverter::getSelectedDamageTag(item, items);
    if (!tag) return;
    DialogHandler(context, container, std::move(assessmentId)).showEditDamageItemDialog(items, {}, *tag);
  };
  // Inert assistant hooks, in force until installWorkspaceAssistantNeighbours overwrites them: the
  // session refuses messages, the minimised flag reads false even after being set to true, and
  // publishing does nothing. The workspace can thus call them without checking whether an
  // assistant is connected.
  n.assistantSession = [](brenk::ProviderContainer&, const QString&) -> std::shared_ptr<AssistantSession> {
    return std::make_shared<UnstartedAssistantSession>();
  };
  n.isChatPanelMinimized = [](brenk::ProviderContainer&) { return false; };
  n.setChatPanelMinimized = [](brenk::ProviderContainer&, bool) {};
  n.syncGlobalChat = [](brenk::ProviderContainer&, QObject*, std::optional<WorkspaceChatAdapter>, bool) {};
  n.embeddedChatPanel = [](brenk::ProviderContainer&, WorkspaceChatAdapter, QWidget* parent) -> EmbeddedChatView* {
    return new PlaceholderChatView(parent);
  };
  return n;
}

WorkspaceNeighbours& workspaceNeighbours() {
  // The table is built at the first call, once even if threads race for it, and lives until the
  // program ends. The reference is writable, and a replaced entry counts for later calls; the
  // writes themselves are not synchronised, so they have to be kept apart from calls on other
  // threads.
  static WorkspaceNeighbours neighbours = WorkspaceNeighbours::placeholders();
  return neighbours;
}

}  // namespace kestrova
