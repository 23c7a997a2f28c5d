#pragma once

#include <QLabel>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/models/property.h"
#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// The head of a property's page: its name over its type and a badge of where its assessments
// stand, the last update, and the total assessment value the service computes (loaded once when
// the header is made; a failure or a missing value reads "$0").
class PropertyHeader : public QWidget {
  Q_OBJECT

 public:
  PropertyHeader(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property, bool compact,
                 QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  QString costText() const { return cost_->text(); }
  QString titleText() const { return title_->text(); }
  QString statusText() const { return status_->text(); }
  QString lastAssessmentText() const { return lastAssessment_->text(); }
  QString lastUpdatedText() const { return lastUpdated_->text(); }

 private:
  QCoro::Task<> loadTotalCost();

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Property> property_;
  bool loading_ = true;
  QLabel* title_;
  QLabel* status_;
  QLabel* cost_;
  QWidget* costRing_;
  QLabel* lastAssessment_;
  QLabel* lastUpdated_;
};

}  // namespace kestrova
