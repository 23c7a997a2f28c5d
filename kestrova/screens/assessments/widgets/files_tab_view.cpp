/*
 * Hosts a single replaceable child widget, either the files panel that workspaceNeighbours()
 * builds for a loaded assessment or a centred placeholder with an icon and two lines of text. The
 * constructor shows the placeholder at once, and setAssessment swaps the child when the assessment
 * id changes. displayDamageType is independent of the widget and maps a category string to a
 * label.
 */
#include "kestrova/screens/assessments/widgets/files_tab_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"

namespace kestrova {

FilesTabView::FilesTabView(brenk::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("filesTabView"));
  new QVBoxLayout(this);
  layout()->setContentsMargins(0, 0, 0, 0);
  setAssessment(std::nullopt);
}

void FilesTabView::setAssessment(const std::optional<brenk::Assessment>& assessment) {
  const QString id = assessment ? assessment->id : QString();
  // An empty id stands for no assessment, so a repeated nullopt keeps the placeholder. The
  // content_ test lets the constructor's first call through, when shownId_ is still empty. An
  // assessment with the same id but other changed fields does not rebuild the panel.
  if (content_ && id == shownId_) return;
  // Deferred deletion lets a call that started inside the old content return before that content
  // goes.
  if (content_) content_->deleteLater();
  shownId_ = id;
  if (assessment) {
    content_ = workspaceNeighbours().assessmentFiles(container_, *assessment, this);
  } else {
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    const brenk::ThemeData& theme = brenk::currentTheme();
    auto* icon = new QLabel(content_);
    icon->setPixmap(brenk::iconFontIcon(brenk::IconGlyph::folder, theme.colorScheme.onSurfaceVariant, 48).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("No files or images"), content_);
    title->setAlignment(Qt::AlignCenter);
    auto* hint = new QLabel(QStringLiteral("Uploaded images and files will appear here."), content_);
    hint->setAlignment(Qt::AlignCenter);
    QFont small = hint->font();
    small.setPixelSize(12);
    hint->setFont(small);
    column->addStretch(1);
    column->addWidget(icon);
    column->addWidget(title);
    column->addWidget(hint);
    column->addStretch(1);
  }
  layout()->addWidget(content_);
}

QString displayDamageType(const brenk::Assessment& assessment) {
  if (!assessment.category || assessment.category->isEmpty()) return QStringLiteral("Unknown");
  // "basicAssessment" becomes "BASICASSESSMENT" and matches below, while "roof" matches nothing
  // and reaches the last return.
  const QString type = assessment.category->toUpper();
  if (type == QStringLiteral("BASICASSESSMENT")) return QStringLiteral("Basic Assessment");
  if (type == QStringLiteral("GENERALWORKASSESSMENT")) return QStringLiteral("General Work Assessment");
  if (type == QStringLiteral("TENDERASSESSMENT")) return QStringLiteral("Tender Assessment");
  if (type == QStringLiteral("PROJECTMANAGEMENT")) return QStringLiteral("Project Management");
  return QStringLiteral("Damage Assessment");
}

}  // namespace kestrova
