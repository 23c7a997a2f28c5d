#pragma once

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QList>
#include <QStringListModel>
#include <QString>
#include <optional>

#include "kestrova/services/integrations/accounting_platform.h"

namespace kestrova {

// A pick-list box of an accounting platform's accounts (or items) or tax codes: empty, with the
// hint shown while nothing is chosen.
QComboBox* makeAccountingChoiceBox(const QString& hint, const QString& objectName, QWidget* parent = nullptr);
// Fills the box with the entries (their texts shown, their values as item data) and selects the
// first whose value is `value`; none selected without one.
void fillAccountingChoiceBox(QComboBox* box, const QList<AccountingEntry>& entries, const std::optional<QString>& value);

// The customer search's suggestion popup under `field`, over `suggestions`: the texts that hold
// what is typed, in any case, eight rows at most.
QCompleter* attachAccountingSuggestions(QLineEdit* field, QStringListModel* suggestions, QObject* owner);
// Puts the results' texts into the suggestions. A new list resets the popup's rows and its
// cursor: only a changed list is set.
void offerAccountingSuggestions(QStringListModel* suggestions, const QList<AccountingEntry>& results);
// The index of the first result shown as `text`, or none.
std::optional<int> accountingResultIndex(const QList<AccountingEntry>& results, const QString& text);

}  // namespace kestrova
