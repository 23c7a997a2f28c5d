#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/quote_request.h"
#include "brenk_common/models/quote_request_summary.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/quotes/quote_prompts.h"
#include "kestrova/screens/assessments/quotes/quote_screen_support.h"
#include "kestrova/widgets/shared/quote_dialog_base.h"

class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brenk {
class SegmentedButton;
}

namespace kestrova {

class QuoteComparisonView;

namespace lineitems {
class HierarchicalLineItemsList;
}

// How the invited contractors are shown.
enum class ContractorView { byContractor, sideBySide };

// One quote request of an assessment: its header, the files shared with the contractors, the
// scope to be priced and the contractors as cards or side by side, with the operations on the
// request and its contractors. The request lives in its holder; the screen keeps only how the
// contractors are shown, which submissions are folded and which apply runs.
class QuoteRequestDetailScreen : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    QString assessmentId;
    QString quoteRequestId;
    std::optional<brenk::Assessment> assessment;        // without it there is no side-by-side view
    std::optional<brenk::QuoteRequestSummary> summary;  // only for the title while loading
  };

  QuoteRequestDetailScreen(brenk::ProviderContainer& container, Inputs inputs, QuoteScreenNavigation navigation,
                           QWidget* parent = nullptr);
  ~QuoteRequestDetailScreen() override;

  QuotePrompts prompts = defaultQuotePrompts();
  // The attachment picker: the choice, or none when it was closed without one.
  std::function<QCoro::Task<std::optional<QuoteAttachmentSelection>>(QWidget*, QString, QStringList, QStringList)>
      pickAttachments;

  QuoteAppBar* appBar() const { return appBar_; }
  QToolButton* actionsButton() const { return actions_; }
  QWidget* addContractorButton() const { return addContractor_; }
  ContractorView contractorView() const { return contractorView_; }
  void setContractorView(ContractorView view);
  const std::optional<QString>& applyingContractorQuoteId() const { return applyingContractorQuoteId_; }
  QuoteComparisonView* comparisonView() const;
  const brenk::QuoteRequest* request() const { return value_.valueOrNull(); }

  // The operations, as their controls run them.
  void refreshPrices();
  void toggleSubmission(const QString& contractorQuoteId);
  QCoro::Task<> handleAddContractor();
  QCoro::Task<> copyContractorLink(QString contractorQuoteId);
  QCoro::Task<> handleResendInvite(QString contractorQuoteId);
  QCoro::Task<> handleSendEmail(QString contractorQuoteId);
  QCoro::Task<> handleRemoveContractor(QString contractorQuoteId);
  QCoro::Task<> confirmApplyContractor(QString contractorQuoteId);
  QCoro::Task<> handleCloseQuoteRequest();
  QCoro::Task<> handleDeleteQuoteRequest();
  QCoro::Task<> handleManageAttachments();

 private:
  void present(const brenk::AsyncValue<brenk::QuoteRequest>& value);
  void rebuildContent();
  void rebuildContractors();
  QWidget* buildHeaderCard(const brenk::QuoteRequest& request);
  QWidget* buildAttachmentsCard(const brenk::QuoteRequest& request);
  QWidget* buildScopeCard(const brenk::QuoteRequest& request);
  QWidget* buildContractorsHeading(const brenk::QuoteRequest& request);
  QWidget* buildContractorsSection(const brenk::QuoteRequest& request);
  std::shared_ptr<brenk::ContractorQuote> contractor(const QString& id) const;
  void invalidateRequest();

  brenk::ProviderContainer& container_;
  Inputs inputs_;
  QuoteScreenNavigation navigation_;
  brenk::ProviderSubscription hold_;
  brenk::AsyncValue<brenk::QuoteRequest> value_;

  ContractorView contractorView_ = ContractorView::byContractor;
  QSet<QString> collapsedContractorIds_;
  std::optional<QString> applyingContractorQuoteId_;
  std::optional<brenk::QuoteRequestStatus> menuStatus_;

  QuoteAppBar* appBar_ = nullptr;
  QWidget* addContractor_ = nullptr;
  QToolButton* actions_ = nullptr;
  QuoteScreenPages* pages_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* contentColumn_ = nullptr;
  QWidget* contractorsHeading_ = nullptr;
  QWidget* contractorsSection_ = nullptr;
  QPointer<QuoteComparisonView> comparison_;
};

}  // namespace kestrova
