#pragma once

#include <QColor>
#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/json.h"
#include "kestrova/screens/assessments/models/assessment_detail_models.h"
#include "kestrova/screens/assessments/models/line_item_totals.h"
#include "kestrova/services/chat/assessment_chat_adapter.h"
#include "kestrova/services/providers/assessment_detail_state.h"

namespace kestrova {

// The views and inputs the photo workspace hands to its neighbours' hooks (`workspaceNeighbours()`),
// declared apart from the table so that the views built on them need not see the table.

using ImagePtr = std::shared_ptr<brenk::AssessmentImage>;
using DamageItemPtr = std::shared_ptr<brenk::DamageItem>;
using LineItemPtr = std::shared_ptr<brenk::LineItem>;

// ---- gallery (the photos grouped by location)
struct GalleryInputs {
  QList<ImagePtr> images;
  ImagePtr selectedImage;
  ProcessingStatusMap processingStatus;
  brenk::Assessment assessment;
  std::function<void(ImagePtr)> onImageSelected;
  std::function<void(QList<ImagePtr>)> onImagesUploaded;           // always given
  std::function<void(QList<ImagePtr>)> onImagesUpdated;            // absent for a snapshot
  std::function<void(ImagePtr)> onDeleteImage;                     // absent for a snapshot
  std::function<void(ImagePtr)> onEditMetadata;                    // absent for a snapshot
};
class GalleryView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // Called at every change of the workspace; the view updates itself in place.
  virtual void setInputs(GalleryInputs inputs) = 0;
  const GalleryInputs& inputs() const { return inputs_; }

 protected:
  GalleryInputs inputs_;
};

// ---- main content (the selected photo, its damage boxes and tags, and its scope of works)
struct MainContentInputs {
  QString assessmentId;
  QList<ImagePtr> images;                       // every photo of the assessment
  QList<DamageTag> damageTags;                  // of `damageItems`; a tag's index is its item's position
  std::optional<DamageTag> selectedDamageTag;
  std::function<void(DamageTag)> onDamageTagSelected;
  std::function<void(DamageTag)> onDamageTagDetails;
  std::function<void(DamageTag)> onDamageTagEdit;                      // absent for a snapshot
  std::function<void(DamageTag)> onDamageTagDelete;
  ImageData imageData;
  std::function<void()> onAuthenticityPressed;
  std::function<QCoro::Task<>(LineItemPtr)> onDeleteLineItem;          // does nothing for a snapshot
  std::function<QCoro::Task<>(LineItemPtr)> onAddLineItem;             // does nothing for a snapshot
  std::function<QCoro::Task<>(LineItemPtr, LineItemPtr)> onAddChildLineItem;  // absent for a snapshot
  std::function<void(LineItemPtr)> onLineItemSelected;
  std::function<void(SelectionType)> onSelectionTypeChanged;
  std::optional<QString> title;
  bool isProcessing = false;
  ImagePtr selectedImage;
  QList<DamageItemPtr> damageItems;             // the selection's items (every photo of its location)
  DamageItemPtr selectedDamageItem;
  std::function<void(DamageItemPtr)> onDamageItemChanged;  // a box was moved or resized
  std::function<void(QList<double>)> onNewDamageBox;       // a box was drawn in box mode
  // Hands the host the operation that ends box mode in the view that registered last.
  std::function<void(std::function<void()>)> onRegisterExitBoxMode;
  std::function<QCoro::Task<>(ImagePtr)> onSwitchImage;
  ProcessingStatusMap processingStatus;
  std::function<void()> onShowQuotes;
  std::function<void()> onShowCustomerQuotes;
  std::optional<QString> unitSystem;
};
class MainContentView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  virtual void setInputs(MainContentInputs inputs) = 0;
  const MainContentInputs& inputs() const { return inputs_; }

 protected:
  MainContentInputs inputs_;
};

// ---- detail views of the details panel
struct DetailsViewInputs {
  bool readOnly = false;
  std::function<void(brenk::Json)> onUpdate;  // the changed fields
  std::function<void()> onCodeCompliance;
  std::function<void()> onCancel;
  // Rewrites a text with the stored rewrite prompt (the text dialogs' "Rewrite by AI").
  std::function<QCoro::Task<QString>(QString)> rewriter;
};

// ---- photo measurement (the Measure tab); reached through a QPointer the screen owns
class MeasurementView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // The canvas's drawables with the image size and fitted rectangle; none before layout.
  virtual std::optional<MeasurementCanvasDrawables> currentDrawables() const = 0;
  // The canvas's annotations for the assistant; none when there are none.
  virtual std::optional<QList<std::shared_ptr<brenk::Annotation>>> annotationsForChat() const = 0;
};

// ---- the line-item list of the mobile items tab
struct LineItemListInputs {
  QString assessmentId;
  QList<LineItemPtr> items;
  bool readOnly = false;
  QString emptyTitle;
  QString emptyMessage;
  std::optional<double> taxRate;
  std::optional<QString> taxName;
  std::function<void(LineItemPtr)> onItemSelected;
  std::function<void(LineItemPtr)> onDetails;       // absent: the details open read-only
  std::function<QCoro::Task<>(LineItemPtr)> onDelete;
  std::function<void(LineItemPtr)> onEdit;          // absent for a snapshot
  std::function<void(LineItemPtr)> onAddChild;      // absent for a snapshot
  std::function<void()> onQuoteRequestCreated;
  std::function<void()> onCustomerQuoteSent;
  std::function<void()> onItemsChanged;
  QSet<QString> highlightedIds;
  std::optional<QColor> highlightColor;
  ProcessingStatusMap processingStatus;  // items of a photo still processing say so
};

// ---- the assistant of the workspace
// The assistant adapter the workspace publishes: its session key, the selected photo and the
// measurement canvas's two getters (each gives none while the Measure tab has no canvas).
struct WorkspaceChatAdapter {
  QString sessionKey;
  brenk::ChatPanelMode mode = brenk::ChatPanelMode::primary;
  std::optional<QString> selectedImageId;
  ChatDrawablesGetter currentDrawables;
  ChatAnnotationsGetter annotationsForChat;
};
// The assistant panel of the mobile Chat tab; it keeps its conversation while the workspace
// hands it the adapter of every change.
class EmbeddedChatView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  virtual void setAdapter(WorkspaceChatAdapter adapter) = 0;
};
// One agent session of the assistant, by key.
class AssistantSession {
 public:
  virtual ~AssistantSession() = default;
  virtual bool isProcessing() const = 0;
  virtual QCoro::Task<> sendMessage(QString text) = 0;
  virtual QCoro::Task<> clearSession() = 0;
};
// A failure whose text is its message alone (what an assistant session reports).
class AssistantSessionError : public brenk::Error {
 public:
  using brenk::Error::Error;
  QString toString() const override { return message(); }
};

}  // namespace kestrova
