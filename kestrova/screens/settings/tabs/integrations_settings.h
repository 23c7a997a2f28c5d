#pragma once

#include <QList>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"

class QVBoxLayout;

namespace kestrova {

class IntegrationCard;

// The "Integrations" tab: a heading card and one expandable card per integration (Fergus, Xero,
// QuickBooks, MYOB). It loads the integrations once it is shown, and again on "Retry" after a
// failed load; while a load of its own runs it shows a progress indicator, and a failed load
// shows the error view. Reloads that the panels start (and their failures) leave the cards and
// the open panels in place.
class IntegrationsSettings : public QWidget {
  Q_OBJECT

 public:
  explicit IntegrationsSettings(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  QList<IntegrationCard*> cards() const;
  IntegrationCard* card(const QString& integrationId) const;
  void retry();

 private:
  enum class Mode { none, loading, error, list };
  void load();
  void refresh();

  brenk::ProviderContainer& container_;
  QVBoxLayout* column_ = nullptr;
  QWidget* view_ = nullptr;
  Mode mode_ = Mode::none;
  QString shownError_;
  bool loading_ = false;
  brenk::ProviderSubscription state_;
};

}  // namespace kestrova
