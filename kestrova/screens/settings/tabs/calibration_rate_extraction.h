#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/chat/calibration_chat_adapter.h"

namespace kestrova {

// The calibration tab's side of the assistant: one CalibrationChatAdapter per rate scope, made on
// first use and kept, and the tab's "extract rates" action. The tab owns one of these (as its
// child) and hands extractRates to its rate book as the action of the extract button.
class CalibrationRateExtraction : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kExtractMessage = "Extract rates from the staged files.";
  static constexpr const char* kRateFileFolder = "rate-book";

  // Toasts go to `tab` while it exists.
  CalibrationRateExtraction(brenk::ProviderContainer& container, QWidget* tab);

  // The adapter of "company" or "user"; the same one on every call for a scope.
  std::shared_ptr<CalibrationChatAdapter> adapterFor(const QString& scope);

  // Sends the staged files (their ids in staging order) to the scope's calibration session:
  // registers the scope's adapter under its key, opens or re-joins the session and posts the
  // request. True when the request was sent; false when it failed, which is logged and shown
  // ("Could not start extraction: ..."), so the caller keeps the files staged.
  QCoro::Task<bool> extractRates(QString scope, QStringList stagedFileIds);

 private:
  brenk::ProviderContainer* container_;
  QPointer<QWidget> tab_;
  std::shared_ptr<CalibrationChatAdapter> companyAdapter_;
  std::shared_ptr<CalibrationChatAdapter> userAdapter_;
};

}  // namespace kestrova
