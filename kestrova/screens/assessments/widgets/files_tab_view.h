#pragma once

#include <QWidget>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// The workspace's "Files" tab: the assessment's files panel in list view, or a hint while no
// assessment is loaded. The panel is made once per assessment and kept across tab switches.
class FilesTabView : public QWidget {
  Q_OBJECT
 public:
  FilesTabView(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  void setAssessment(const std::optional<brenk::Assessment>& assessment);
  QWidget* content() const { return content_; }

 private:
  brenk::ProviderContainer& container_;
  QString shownId_;
  QWidget* content_ = nullptr;
};

// An assessment's category as a label: "Unknown" when missing or empty; otherwise read as an
// assessment type (case-insensitive; any other text is a damage assessment).
QString displayDamageType(const brenk::Assessment& assessment);

}  // namespace kestrova
