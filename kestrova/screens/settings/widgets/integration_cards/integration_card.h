#pragma once

#include <QString>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

// The card of one integration on the Integrations tab: its icon tile (tinted while an instance
// is enabled), name, description and "Active" badge; expanding it shows the integration's
// settings panel, made anew on each expansion and disposed (with what it was doing) on collapse.
class IntegrationCard : public QWidget {
  Q_OBJECT

 public:
  IntegrationCard(brenk::ProviderContainer& container, QString integrationId, QWidget* parent = nullptr);

  const QString& integrationId() const { return id_; }
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  // The panel on show while expanded.
  QWidget* settingsPanel() const { return panel_; }
  // The badge text on show ("Active", "2 Active"), empty without one.
  QString badgeText() const;
  bool isTinted() const { return tinted_; }

 private:
  QWidget* buildSettingsContent();
  void refresh();

  brenk::ProviderContainer& container_;
  QString id_;
  bool expanded_ = false;
  bool tinted_ = false;
  QWidget* header_ = nullptr;
  QLabel* tile_ = nullptr;
  QLabel* badge_ = nullptr;
  QToolButton* chevron_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QWidget* panel_ = nullptr;
  brenk::ProviderSubscription state_;
};

}  // namespace kestrova
