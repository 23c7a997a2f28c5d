#include "kestrova/screens/assessments/tender/tender_workspace_chat.h"

#include <QLabel>
#include <QStackedWidget>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/chat/assessment_chat_adapter.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/rbac_provider.h"
#include "kestrova/services/providers/tender_assessment_provider.h"

namespace kestrova {

TenderWorkspaceChat::TenderWorkspaceChat(brenk::ProviderContainer& container, QString assessmentId, bool isSnapshot,
                                         std::function<bool()> isNarrow, QWidget* chatTabParent)
    : QObject(chatTabParent),
      container_(&container),
      assessmentId_(std::move(assessmentId)),
      isSnapshot_(isSnapshot),
      isNarrow_(std::move(isNarrow)),
      factory_(&TenderWorkspaceChat::makeDefaultAdapter),
      host_(container, brenk::ChatPanelMode::document) {
  syncTimer_.setSingleShot(true);
  syncTimer_.setInterval(0);
  connect(&syncTimer_, &QTimer::timeout, this, &TenderWorkspaceChat::sync);

  tab_ = new QStackedWidget(chatTabParent);
  tab_->setObjectName(QStringLiteral("tenderChatTab"));
  unavailable_ = new QLabel(tr("Upload files to start chatting"), tab_);
  unavailable_->setAlignment(Qt::AlignCenter);
  const auto paint = [label = unavailable_] {
    QColor faint = brenk::currentTheme().colorScheme.onSurface;
    faint.setAlphaF(0.6);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(faint.name(QColor::HexArgb)));
  };
  paint();
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, unavailable_, paint);
  tab_->addWidget(unavailable_);
}

TenderWorkspaceChat::~TenderWorkspaceChat() {
  // The screen that replaces this one publishes first; the release follows on a later turn.
  host_.deactivate();
}

std::shared_ptr<brenk::ChatDomainAdapter> TenderWorkspaceChat::makeDefaultAdapter(const TenderChatContext& context) {
  AssessmentChatAdapterOptions options;
  options.assessmentId = context.assessmentId;
  options.mode = brenk::ChatPanelMode::document;
  options.assessmentFileId = context.fileId;
  options.pageNumber = context.pageNumber;
  options.drawablesGetter = context.drawables;
  options.annotationsGetter = context.annotations;
  return std::make_shared<AssessmentChatAdapter>(std::move(options));
}

QWidget* TenderWorkspaceChat::chatTab() const { return tab_; }

TenderAssessmentState TenderWorkspaceChat::currentState() const {
  return container_->read(tenderAssessmentControllerProvider(assessmentId_));
}

bool TenderWorkspaceChat::isAllowed(const TenderAssessmentState& state) const {
  if (isSnapshot_ || !container_ || !state.assessment || state.files.isEmpty()) return false;
  return canEditAssessment(*state.assessment, *container_) || container_->read(canEditAssessmentsProvider);
}

std::shared_ptr<brenk::ChatDomainAdapter> TenderWorkspaceChat::desktopAdapter(const TenderAssessmentState& state) {
  TenderChatContext context;
  context.assessmentId = assessmentId_;
  context.measurementMode = state.isMeasureMode();
  if (context.measurementMode) {
    context.fileId = state.measurementFile->id;
    context.pageNumber = state.measurementPage;
    context.drawables = drawables_;
    context.annotations = annotations_;
  } else if (state.currentTabIndex == 1 && state.selectedFile) {
    context.fileId = state.selectedFile->id;
    context.pageNumber = state.selectedPage + 1;
  }
  if (desktopAdapter_ && desktopContext_ == context) return desktopAdapter_;
  desktopAdapter_ = factory_(context);
  desktopContext_ = context;
  return desktopAdapter_;
}

void TenderWorkspaceChat::stateChanged(const TenderAssessmentState& state) {
  const bool allowed = isAllowed(state);
  if (allowed && isNarrow_ && isNarrow_()) {
    // The embedded panel knows the open document only on the Measure tab; it reads no canvas.
    TenderChatContext context;
    context.assessmentId = assessmentId_;
    if (state.currentTabIndex == 1 && state.selectedFile) {
      context.fileId = state.selectedFile->id;
      context.pageNumber = state.selectedPage + 1;
    }
    if (!narrowAdapter_ || narrowContext_ != context) {
      narrowAdapter_ = factory_(context);
      narrowContext_ = context;
    }
    brenk::FloatingChatPanel::Options options;
    options.sessionKey = assessmentId_;
    options.adapter = narrowAdapter_;
    options.availableSize = tab_->size();
    options.mode = brenk::ChatPanelMode::document;
    options.embedded = true;
    if (!panel_) {
      panel_ = new brenk::FloatingChatPanel(*container_, options, tab_);
      tab_->addWidget(panel_);
    } else if (panel_->options().adapter != options.adapter) {
      panel_->setOptions(options);
    }
    tab_->setCurrentWidget(panel_);
  } else if (!allowed) {
    tab_->setCurrentWidget(unavailable_);
  }
  syncTimer_.start();
}

void TenderWorkspaceChat::sync() {
  if (!container_) return;
  const TenderAssessmentState state = currentState();
  std::shared_ptr<brenk::ChatDomainAdapter> adapter;
  if (isAllowed(state)) adapter = desktopAdapter(state);
  host_.sync(std::move(adapter), isNarrow_ && isNarrow_());
  emit synced();
}

}  // namespace kestrova
