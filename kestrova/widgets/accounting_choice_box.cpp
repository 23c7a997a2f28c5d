/*
 * Builds and fills the accounting pick-list boxes and feeds the search suggestions. A box keeps
 * each entry's value as item data, while the suggestions hold texts alone, so a suggestion is
 * traced back to its entry by looking its text up in the results.
 */
#include "kestrova/widgets/accounting_choice_box.h"

namespace kestrova {

QComboBox* makeAccountingChoiceBox(const QString& hint, const QString& objectName, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(objectName);
  box->setPlaceholderText(hint);
  box->setMinimumHeight(36);
  return box;
}

void fillAccountingChoiceBox(QComboBox* box, const QList<AccountingEntry>& entries, const std::optional<QString>& value) {
  box->clear();
  int current = -1;
  // With values A, B, B and B wanted, current stops at 1. A value that no entry has leaves -1,
  // which brings the placeholder back.
  for (int i = 0; i < entries.size(); ++i) {
    box->addItem(entries[i].text, entries[i].value);
    if (value && entries[i].value == *value && current < 0) current = i;
  }
  box->setCurrentIndex(current);
}

QCompleter* attachAccountingSuggestions(QLineEdit* field, QStringListModel* suggestions, QObject* owner) {
  auto* completer = new QCompleter(suggestions, owner);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setFilterMode(Qt::MatchContains);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  completer->setMaxVisibleItems(8);
  field->setCompleter(completer);
  return completer;
}

void offerAccountingSuggestions(QStringListModel* suggestions, const QList<AccountingEntry>& results) {
  QStringList texts;
  for (const auto& entry : results) texts << entry.text;
  if (suggestions->stringList() != texts) suggestions->setStringList(texts);
}

// Results that share a text all resolve to the first of them.
std::optional<int> accountingResultIndex(const QList<AccountingEntry>& results, const QString& text) {
  for (int i = 0; i < results.size(); ++i) {
    if (results[i].text == text) return i;
  }
  return std::nullopt;
}

}  // namespace kestrova
