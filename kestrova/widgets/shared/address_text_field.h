#pragma once

#include <QCoroTask>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QStringListModel>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/models/address.h"
#include "kestrova/services/shared/debouncer.h"

namespace kestrova {

// An address field with search: 500 ms after the last edit, once the trimmed text is longer
// than 2 characters, the service's address search fills the suggestions. Picking one puts its
// full address (else its display address) into the field and reports the address; editing the
// text away from the picked address reports none.
class AddressTextField : public QWidget {
  Q_OBJECT

 public:
  using Search = std::function<QCoro::Task<QList<brenk::Address>>(QString query)>;

  AddressTextField(QString label, QString hint, bool required, QWidget* parent = nullptr,
                   Debouncer::Options debounce = {});

  QLineEdit* lineEdit() const { return edit_; }
  QCompleter* completer() const { return completer_; }
  const QList<brenk::Address>& suggestions() const { return suggestions_; }
  const std::optional<brenk::Address>& picked() const { return picked_; }
  // The address search (the service's by default).
  void setSearch(Search search) { search_ = std::move(search); }
  void setOnAddressChanged(std::function<void(const std::optional<brenk::Address>&)> callback) {
    onChanged_ = std::move(callback);
  }
  void setText(const QString& text) { edit_->setText(text); }

  // Picks the suggestion at `index` (the popup's choice).
  void pick(int index);
  // Runs a search whose wait is over (the timer calls it too).
  bool runDueSearch() { return debouncer_.runIfDue(); }

 private:
  void edited(const QString& text);
  QCoro::Task<> searchFor(QString query);

  QLineEdit* edit_;
  QCompleter* completer_;
  QStringListModel* model_;
  Debouncer debouncer_;
  Search search_;
  quint64 generation_ = 0;
  QList<brenk::Address> suggestions_;
  std::optional<brenk::Address> picked_;
  std::function<void(const std::optional<brenk::Address>&)> onChanged_;
};

}  // namespace kestrova
