#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "brenk_common/models/customer_quote.h"
#include "brenk_common/models/message.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/quotes/quote_prompts.h"
#include "kestrova/screens/assessments/quotes/quote_screen_support.h"

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace kestrova {

// The project that follows an accepted quote, as far as the screen knows it.
struct LinkedProjectState {
  bool loading = true;
  bool failed = false;
  std::optional<brenk::LinkedProjectSummary> project;
};

// One customer quote of an assessment: header, the customer's link while it waits for an
// answer, the decline reason, the linked project once accepted, the actions its status allows,
// the shared files and the scope. The quote lives in its holder; the screen keeps only the busy
// flag and the linked project.
class CustomerQuoteDetailScreen : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    QString assessmentId;
    QString customerQuoteId;
    std::optional<brenk::CustomerQuoteSummary> summary;  // only for the title
  };

  CustomerQuoteDetailScreen(brenk::ProviderContainer& container, Inputs inputs, QuoteScreenNavigation navigation,
                            QWidget* parent = nullptr);
  ~CustomerQuoteDetailScreen() override;

  QuotePrompts prompts = defaultQuotePrompts();

  QuoteAppBar* appBar() const { return appBar_; }
  bool isBusy() const { return busy_; }
  const LinkedProjectState& linkedProject() const { return linkedProject_; }
  const brenk::CustomerQuote* quote() const { return value_.hasError() ? nullptr : value_.valueOrNull(); }

  void refresh();
  QCoro::Task<> handleResend();
  QCoro::Task<> handleRevise();
  QCoro::Task<> handleCancel();
  QCoro::Task<> handleCreateProject();
  QCoro::Task<> copyLink();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void present(const brenk::AsyncValue<brenk::CustomerQuote>& value);
  void rebuildContent();
  void setBusy(bool busy);
  void maybeLoadLinkedProject();
  QCoro::Task<> loadLinkedProject();
  void openProject(const QString& projectId);
  QWidget* buildHeaderCard(const brenk::CustomerQuote& quote);
  QWidget* buildShareLinkCard(const brenk::CustomerQuote& quote);
  QWidget* buildDeclineReasonCard(const brenk::CustomerQuote& quote);
  QWidget* buildLinkedProjectCard();
  QWidget* buildActionsCard(const brenk::CustomerQuote& quote);
  QWidget* buildAttachmentsCard(const brenk::CustomerQuote& quote);
  QWidget* buildScopeCard(const brenk::CustomerQuote& quote);

  brenk::ProviderContainer& container_;
  Inputs inputs_;
  QuoteScreenNavigation navigation_;
  brenk::ProviderSubscription hold_;
  brenk::AsyncValue<brenk::CustomerQuote> value_;
  bool busy_ = false;
  bool firstShown_ = false;
  bool projectLoadStarted_ = false;
  LinkedProjectState linkedProject_;

  QuoteAppBar* appBar_ = nullptr;
  QuoteScreenPages* pages_ = nullptr;
  QWidget* content_ = nullptr;
};

}  // namespace kestrova
