#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/quote_request.h"
#include "kestrova/screens/assessments/quotes/quote_view_parts.h"
#include "kestrova/services/quotes/quote_pricing.h"

class QGridLayout;

namespace kestrova {

// What a contractor card does when its controls are used; each gets the card's quote.
struct ContractorCardActions {
  std::function<void()> onToggleSubmission;
  std::function<void()> onCopyLink;
  std::function<void()> onResendInvite;
  std::function<void()> onSendEmail;
  std::function<void()> onApply;
  std::function<void()> onRemove;
};

// One invited contractor of a quote request, 340 pixels wide: status and total, the actions the
// status allows, and (unless folded) the submitted prices against the request's scope.
class ContractorCard : public QuoteDecoratedBox {
  Q_OBJECT

 public:
  static constexpr int kWidth = 340;

  ContractorCard(const brenk::QuoteRequest& request, std::shared_ptr<brenk::ContractorQuote> quote, bool unfolded,
                 std::optional<QString> applyingQuoteId, ContractorCardActions actions, QWidget* parent = nullptr);

  const brenk::ContractorQuote& quote() const { return *quote_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildHeader(bool unfolded);
  QWidget* buildActions(const std::optional<QString>& applyingQuoteId);
  QWidget* buildSubmissionDetail(const brenk::QuoteRequest& request);
  void addSubmissionRows(QGridLayout* grid, int& row, const QList<std::shared_ptr<brenk::LineItem>>& items,
                         const quotes::QuoteLineIndex& index, int depth);

  std::shared_ptr<brenk::ContractorQuote> quote_;
  ContractorCardActions actions_;
  QWidget* header_ = nullptr;
};

}  // namespace kestrova
