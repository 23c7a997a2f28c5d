#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/json.h"
#include "kestrova/screens/assessments/models/line_item_totals.h"
#include "kestrova/screens/assessments/workspace_neighbour_views.h"

class QVBoxLayout;

namespace kestrova {

// The views and operations the photo workspace hosts from areas that are built on their own
// (the gallery, line items, quotes and reports, memories, team, files, export,
// snapshots, photo measurement, the assistant). Each is a replaceable factory in
// `workspaceNeighbours()`; the default of one not built yet is a small named view saying what
// will be shown there (or, for a dialog or an operation, an info toast naming it). An area
// installs its real view by assigning the member; tests install recording views.

// A named stand-in view: the name of the view that belongs here and one line on what it shows.
class NeighbourPlaceholder : public QFrame {
  Q_OBJECT
 public:
  NeighbourPlaceholder(const QString& viewName, const QString& description, QWidget* parent = nullptr);
  const QString& viewName() const { return viewName_; }
  // Rows the placeholder lists under its description.
  QVBoxLayout* rows() const { return rows_; }

 private:
  QString viewName_;
  QVBoxLayout* rows_;
};

struct WorkspaceNeighbours {
  std::function<GalleryView*(brenk::ProviderContainer&, QWidget*)> gallery;
  std::function<QWidget*(DamageItemPtr, DetailsViewInputs, QWidget*)> damageItemDetails;
  std::function<QWidget*(LineItemPtr, DetailsViewInputs, QWidget*)> lineItemDetails;
  std::function<MeasurementView*(brenk::ProviderContainer&, ImagePtr, QString assessmentId,
                                 std::optional<QString> unitSystem, QWidget*)>
      imageMeasurement;
  std::function<QWidget*(brenk::ProviderContainer&, const brenk::Assessment&, QWidget*)> assessmentFiles;
  std::function<QWidget*(brenk::ProviderContainer&, const brenk::Assessment&, QWidget*)> assessmentTeam;
  std::function<QWidget*(brenk::ProviderContainer&, const QString& assessmentId, QWidget*)> assessmentMemory;
  std::function<QWidget*(brenk::ProviderContainer&, const brenk::Assessment&, bool allowCreation, QWidget*)> reports;
  std::function<QWidget*(brenk::ProviderContainer&, const brenk::Assessment&, QWidget*)> quoteRequests;
  std::function<QWidget*(brenk::ProviderContainer&, const brenk::Assessment&, QWidget*)> customerQuotes;
  std::function<QWidget*(brenk::ProviderContainer&, const QString& assessmentId, QWidget*)> exportButton;
  std::function<QCoro::Task<>(QWidget* context, brenk::ProviderContainer&, QString assessmentId)> showExportDialog;
  std::function<void(QWidget* context, brenk::ProviderContainer&, brenk::Assessment, std::function<void()> onCreated,
                     std::function<void()> onRestored)>
      showSnapshots;
  std::function<QWidget*(brenk::ProviderContainer&, LineItemListInputs, QWidget*)> lineItemList;
  std::function<QWidget*(LineItemTotals, QWidget*)> lineItemTotalBar;
  // The add form; a valid submit closes it and hands over the new, not yet stored item.
  std::function<void(QWidget* context, brenk::ProviderContainer&, std::optional<QString> unitSystem,
                     std::function<void(LineItemPtr)> onSubmit)>
      showAddLineItemDialog;
  // The edit form; it stores the changes itself and then reports the changed fields.
  std::function<void(QWidget* context, brenk::ProviderContainer&, LineItemPtr item, std::optional<QString> unitSystem,
                     std::function<void(brenk::Json)> onSaved)>
      showEditLineItemDialog;
  // The damage items of one group as tags; a tap hands over the item.
  std::function<QWidget*(QList<DamageItemPtr>, std::function<void(DamageItemPtr)> onSelected,
                         std::function<void(DamageItemPtr)> onEdit, QWidget*)>
      damageTags;
  // The photo's name, description and location; `onSaved` gets the updated photo.
  std::function<void(QWidget* context, brenk::ProviderContainer& container, ImagePtr image,
                     std::function<void(ImagePtr)> onSaved)>
      showEditImageMetadata;
  std::function<void(QWidget* context, LineItemPtr item)> showEditLineItem;
  std::function<void(QWidget* context, LineItemPtr parent)> showAddChildLineItem;
  // The per-screen line-item and damage-item operations.
  std::function<QCoro::Task<>(QWidget* context, QString assessmentId, LineItemPtr)> addLineItem;
  std::function<QCoro::Task<>(QWidget* context, QString assessmentId, LineItemPtr item, LineItemPtr parent)>
      addChildLineItem;
  std::function<QCoro::Task<>(QWidget* context, QString assessmentId, LineItemPtr, brenk::Json)> updateLineItem;
  std::function<QCoro::Task<>(QWidget* context, QString assessmentId, LineItemPtr)> deleteLineItem;
  std::function<QCoro::Task<>(QWidget* context, brenk::ProviderContainer&, QString assessmentId, DamageItemPtr,
                              brenk::Json)>
      updateDamageItemWithFeedback;
  std::function<void(QWidget* context, brenk::ProviderContainer&, QString assessmentId)> showCodeCompliance;
  std::function<void(QWidget* context, brenk::ProviderContainer&, QString assessmentId, QList<DamageItemPtr>,
                     DamageItemPtr)>
      showEditDamageItem;
  // The assistant: the session of a key, the floating panel's minimised flag, publishing the
  // adapter to the global chat for a host (none or hidden releases the host's publication; a
  // host that is destroyed releases it on a later turn) and the panel embedded in the mobile
  // Chat tab.
  std::function<std::shared_ptr<AssistantSession>(brenk::ProviderContainer&, const QString& sessionKey)>
      assistantSession;
  std::function<bool(brenk::ProviderContainer&)> isChatPanelMinimized;
  std::function<void(brenk::ProviderContainer&, bool)> setChatPanelMinimized;
  std::function<void(brenk::ProviderContainer&, QObject* host, std::optional<WorkspaceChatAdapter>, bool hidden)>
      syncGlobalChat;
  std::function<EmbeddedChatView*(brenk::ProviderContainer&, WorkspaceChatAdapter, QWidget*)> embeddedChatPanel;

  // The defaults: every member a named placeholder.
  static WorkspaceNeighbours placeholders();
};

// The neighbours the workspace uses (the placeholders until an area installs its own).
WorkspaceNeighbours& workspaceNeighbours();

}  // namespace kestrova
