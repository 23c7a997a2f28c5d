#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/app_indicators.h"

namespace kestrova {

class CalibrationRateExtraction;
class MemoryTab;
class RateBookTab;

// The settings screen's "Calibration" tab: for one rate scope ("company" or "user") the
// assistant's memories, the rate book, and the assistant's calibration chat (the shell's panel
// on wide screens, a "Chat" page on narrow ones). A member of a company starts on "company"
// once the role is known; company writes and the chat need an owner or admin.
class CalibrationTab : public QWidget {
  Q_OBJECT

 public:
  explicit CalibrationTab(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  ~CalibrationTab() override;

  const QString& scope() const { return scope_; }
  bool roleKnown() const;
  bool hasCompany() const;
  bool isCompanyAdministrator() const;
  bool canWrite() const { return scope_ == QLatin1String("user") || isCompanyAdministrator(); }
  bool chatAllowed() const { return roleKnown() && canWrite(); }
  QString sessionKey() const { return QStringLiteral("calibration:") + scope_; }
  bool isMobileLayout() const { return mobile_; }

  brenk::SegmentedButton* scopeSwitcher() const { return switcher_; }
  void chooseScope(const QString& scope);
  MemoryTab* memoryTab() const { return memory_; }
  RateBookTab* rateBookTab() const { return rateBook_; }
  // The narrow layout's pages and their tab buttons.
  QStackedWidget* mobilePages() const { return pages_; }
  QPushButton* mobileTabButton(int index) const { return index == 0 ? calibrationButton_ : chatButton_; }
  QWidget* mobileChatPage() const { return chatPage_; }

  // Sends the staged rate files to the calibration session of the current scope.
  QCoro::Task<bool> extractRates(QStringList stagedFileIds);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void rebuildMobileChat();
  void showMobilePage(int index);
  void schedulePublish();
  void publish();

  brenk::ProviderContainer& container_;
  QString scope_ = QStringLiteral("user");
  bool scopePicked_ = false;
  bool mobile_ = false;
  CalibrationRateExtraction* extraction_;
  brenk::GlobalChatHost host_;
  QStackedWidget* pages_;
  QWidget* bottomBar_;
  QPushButton* calibrationButton_;
  QPushButton* chatButton_;
  QVBoxLayout* column_;
  QWidget* switcherBox_;
  brenk::SegmentedButton* switcher_;
  QVBoxLayout* memoryHolder_;
  MemoryTab* memory_ = nullptr;
  RateBookTab* rateBook_ = nullptr;
  QVBoxLayout* chatHolder_;
  QWidget* chatPage_;
  QWidget* chatContent_ = nullptr;
  QString chatContentKey_;
  bool publishQueued_ = false;
  brenk::ProviderSubscription role_;
};

}  // namespace kestrova
