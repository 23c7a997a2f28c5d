#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kestrova/services/shared/searchable_dropdown_controller.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

// The sheet of a searchable drop-down: a drag handle, the label with a close button, the search
// field ("Search...") and the result rows, or "No results found" when nothing is loaded and
// nothing is loading. 75 % of the window's height, at the window's bottom.
class DropdownSheet : public QDialog {
  Q_OBJECT

 public:
  DropdownSheet(const QString& label, QWidget* parent);

  QLineEdit* searchField() const { return search_; }
  QScrollArea* results() const { return scroll_; }
  QToolButton* closeButton() const { return close_; }
  // The item rows shown now (tests click them).
  const std::vector<QWidget*>& rows() const { return rows_; }
  bool showsSpinnerRow() const { return spinnerRow_ != nullptr; }
  bool showsEmptyState() const { return empty_ != nullptr; }

  // Replaces the results: the rows, then a spinner row while more may come; with no rows and
  // nothing loading the empty state.
  void setResults(std::vector<QWidget*> rows, bool loading, bool hasMore);
  // Closes with the row's index as the choice.
  void choose(int index);
  std::optional<int> chosen() const { return chosen_; }

 signals:
  void searchEdited(const QString& text);
  void searchSubmitted(const QString& text);
  void scrolled(int position, int maximum);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* search_;
  QScrollArea* scroll_;
  QToolButton* close_;
  QWidget* list_ = nullptr;
  std::vector<QWidget*> rows_;
  QWidget* spinnerRow_ = nullptr;
  QWidget* empty_ = nullptr;
  std::optional<int> chosen_;
};

// The closed field of a searchable drop-down: the label above, a box with the chosen item's
// text (or the hint) and an arrow; the disabled look fades the box and draws border and arrow in
// the disabled colour. A click on an enabled field emits `openRequested`.
class SearchableDropdownField : public QWidget {
  Q_OBJECT

 public:
  SearchableDropdownField(QString label, QString hint, QWidget* parent = nullptr);

  void setValueText(std::optional<QString> text);
  void setFieldEnabled(bool enabled);
  bool isFieldEnabled() const { return enabled_; }
  QString shownText() const;
  const QString& label() const { return label_; }
  QWidget* box() const { return box_; }

 signals:
  void openRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restyle();

  QString label_;
  QString hint_;
  std::optional<QString> value_;
  bool enabled_ = true;
  QWidget* box_;
  QLabel* text_;
  QLabel* arrow_;
};

// A form field for choosing one item from a long list that the caller's loader searches and
// pages: the closed field, and on a click the sheet with a search field and an endlessly
// scrolling list. Every opening starts a fresh search with the empty query.
template <typename T>
class SearchableDropdown : public SearchableDropdownField {
 public:
  struct Options {
    typename SearchableDropdownController<T>::Loader loader;
    std::function<QString(const T&)> itemLabel;
    std::function<QWidget*(const T&, bool selected)> itemBuilder;
    std::function<bool(const T&, const T&)> sameItem;  // == when unset
    QString label;
    QString hint;
    bool enabled = true;
    int pageSize = 50;
    Debouncer::Options debounce;
  };

  SearchableDropdown(Options options, QWidget* parent = nullptr)
      : SearchableDropdownField(options.label, options.hint, parent),
        options_(std::move(options)),
        controller_(options_.loader, {options_.pageSize, options_.debounce}) {
    setFieldEnabled(options_.enabled);
    controller_.setOnChanged([this] { refreshSheet(); });
    controller_.setOnError([this](const QString& text) {
      if (isVisible()) showErrorToast(this, text);
    });
    QObject::connect(this, &SearchableDropdownField::openRequested, this, [this] { showDropdown(); });
  }

  const std::optional<T>& value() const { return value_; }
  void setValue(std::optional<T> value) {
    value_ = std::move(value);
    setValueText(value_ && options_.itemLabel ? std::optional<QString>(options_.itemLabel(*value_)) : std::nullopt);
  }
  void setOnChanged(std::function<void(const T&)> callback) { onChanged_ = std::move(callback); }

  SearchableDropdownController<T>& controller() { return controller_; }
  DropdownSheet* sheet() const { return sheet_; }

  // Opens the sheet (only when enabled); completes when it closes.
  void showDropdown() {
    if (!isFieldEnabled() || sheet_) return;
    controller_.reset();
    sheet_ = new DropdownSheet(options_.label, window());
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(sheet_, &DropdownSheet::searchEdited, this,
                     [this](const QString& text) { controller_.searchChanged(text); });
    QObject::connect(sheet_, &DropdownSheet::searchSubmitted, this,
                     [this](const QString& text) { controller_.searchSubmitted(text); });
    QObject::connect(sheet_, &DropdownSheet::scrolled, this,
                     [this](int position, int maximum) { controller_.scrolled(position, maximum); });
    QObject::connect(sheet_, &QDialog::finished, this, [this] {
      const std::optional<int> index = sheet_ ? sheet_->chosen() : std::nullopt;
      const QList<T> items = controller_.items();
      sheet_ = nullptr;
      if (index && *index >= 0 && *index < items.size()) {
        setValue(items.at(*index));
        if (onChanged_) onChanged_(items.at(*index));
      }
    });
    refreshSheet();
    sheet_->open();
    controller_.loadFirstPageIfEmpty();
  }

 private:
  void refreshSheet() {
    if (!sheet_) return;
    std::vector<QWidget*> rows;
    const QList<T>& items = controller_.items();
    rows.reserve(size_t(items.size()));
    for (const T& item : items) {
      const bool selected = value_ && (options_.sameItem ? options_.sameItem(item, *value_) : item == *value_);
      rows.push_back(options_.itemBuilder(item, selected));
    }
    sheet_->setResults(std::move(rows), controller_.loading(), controller_.hasMore());
  }

  Options options_;
  SearchableDropdownController<T> controller_;
  std::optional<T> value_;
  std::function<void(const T&)> onChanged_;
  QPointer<DropdownSheet> sheet_;
};

}  // namespace kestrova
