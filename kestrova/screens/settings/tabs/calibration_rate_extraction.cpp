/*
 * Sends a request to extract rates from staged files to the chat session of a rate scope. The
 * scope picks an adapter, the adapter gives the session key, and that key selects the session
 * controller that opens the session and posts the message.
 */
#include "kestrova/screens/settings/tabs/calibration_rate_extraction.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"
#include "brenk_common/providers/chat/go_agent_session_providers.h"
#include "brenk_common/utils/json.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

CalibrationRateExtraction::CalibrationRateExtraction(brenk::ProviderContainer& container, QWidget* tab)
    : QObject(tab), container_(&container), tab_(tab) {}

// Any scope other than "company" gets the user adapter. The reference names the member itself, so
// the assignment fills it on first use.
std::shared_ptr<CalibrationChatAdapter> CalibrationRateExtraction::adapterFor(const QString& scope) {
  std::shared_ptr<CalibrationChatAdapter>& kept =
      scope == QLatin1String("company") ? companyAdapter_ : userAdapter_;
  if (!kept) kept = std::make_shared<CalibrationChatAdapter>(scope == QLatin1String("company") ? scope : QStringLiteral("user"));
  return kept;
}

QCoro::Task<bool> CalibrationRateExtraction::extractRates(QString scope, QStringList stagedFileIds) {
  QPointer<CalibrationRateExtraction> self(this);
  // Taken before the first await, so the container is reached without going through this object
  // later.
  brenk::ProviderContainer& container = *container_;
  const std::shared_ptr<CalibrationChatAdapter> adapter = adapterFor(scope);
  const QString key = adapter->sessionKey();
  QString failure;
  try {
    // Held while the request runs, so the session controller outlives its own awaits.
    auto hold = container.subscribe(brenk::goAgentSessionControllerProvider(key));
    brenk::GoAgentSessionController& session = container.notifier(brenk::goAgentSessionControllerProvider(key));
    // The controller refuses to open a session for a key without an adapter.
    container.read(brenk::chatAdapterRegistryProvider)->registerAdapter(key, adapter);
    QCoro::Task<> opening = session.initSession();
    co_await std::move(opening);
    // The ids travel in the message metadata as an array in the order given: staging a, then b
    // sends ["a","b"].
    brenk::Json uids = brenk::Json::array();
    for (const QString& id : stagedFileIds) uids.push_back(id.toStdString());
    const brenk::Json metadata{{"rate_extraction_file_uids", std::move(uids)}, {"rate_extraction_path", kRateFileFolder}};
    QCoro::Task<> sending = session.sendMessage(QString::fromLatin1(kExtractMessage), {}, metadata);
    co_await std::move(sending);
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  if (failure.isEmpty()) co_return true;
  brenk::logError(QStringLiteral("Extract rates send failed: ") + failure);
  // The failure is logged regardless, but the toast needs both this object and the tab to exist
  // still.
  if (self && self->tab_) showErrorToast(self->tab_, QStringLiteral("Could not start extraction: ") + failure);
  co_return false;
}

}  // namespace kestrova
