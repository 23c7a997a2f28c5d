#pragma once

#include <QCoroTask>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "brenk_common/models/address.h"
#include "kestrova/services/shared/debouncer.h"

class QListView;
class QStandardItemModel;

namespace brenk {
class ProgressRing;
}

namespace kestrova {

class AddressSuggestionsPopup;

// An address field with search: 500 ms after the last edit, once the trimmed text has 3 or more
// characters, the service's address search fills a floating list 8 pixels under the field (at
// most 200 high, following the field and hidden while the field is off screen). Choosing a
// suggestion puts its full address (else its display address) into the field, reports the
// address and takes the focus away; editing the text away from the chosen address reports none
// once. Clearing the text empties and closes the list at once.
class AddressTextField : public QWidget {
  Q_OBJECT

 public:
  using Search = std::function<QCoro::Task<QList<brenk::Address>>(QString query)>;

  static constexpr char16_t kPlaceGlyph = 0xE55F;

  AddressTextField(QString label, QString hint, bool required, QWidget* parent = nullptr,
                   Debouncer::Options debounce = {}, char16_t glyph = kPlaceGlyph,
                   std::chrono::milliseconds focusLossDelay = std::chrono::milliseconds(150));
  ~AddressTextField() override;

  QLineEdit* lineEdit() const { return edit_; }
  const QList<brenk::Address>& suggestions() const { return suggestions_; }
  const std::optional<brenk::Address>& picked() const { return picked_; }
  bool isLoading() const { return loading_; }
  // Whether the floating list is open (it may be hidden while the field is off screen).
  bool isListOpen() const { return listOpen_; }
  // The floating list's window (tests look at it); none before the first opening.
  QWidget* suggestionsPopup() const;
  // The address search (by default the address controller of the program's holders).
  void setSearch(Search search) { search_ = std::move(search); }
  void setOnAddressChanged(std::function<void(const std::optional<brenk::Address>&)> callback) {
    onChanged_ = std::move(callback);
  }
  void setText(const QString& text) { edit_->setText(text); }

  // Chooses the suggestion at `index` (a click on its row).
  void pick(int index);
  // Runs a search whose wait is over (the timer calls it too).
  bool runDueSearch() { return debouncer_.runIfDue(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void textChanged(const QString& text);
  QCoro::Task<> searchFor(QString query);
  void showList();
  void closeList();
  void placeList();
  void refreshTrailing();
  void watchAncestors();

  QLineEdit* edit_;
  brenk::ProgressRing* ring_ = nullptr;
  QAction* checkAction_ = nullptr;
  QPointer<AddressSuggestionsPopup> popup_;
  QList<QPointer<QWidget>> watched_;
  Debouncer debouncer_;
  QTimer focusLoss_;
  Search search_;
  QList<brenk::Address> suggestions_;
  std::optional<brenk::Address> picked_;
  bool loading_ = false;
  bool listOpen_ = false;
  std::function<void(const std::optional<brenk::Address>&)> onChanged_;
};

}  // namespace kestrova
