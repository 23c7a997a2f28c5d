#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "kestrova/screens/tickets/ticket_view_rules.h"

namespace kestrova {

// What the filter bar reports; each change applies at once.
struct TicketFilterActions {
  std::function<void(const QString&)> searchChanged;
  std::function<void(std::optional<QString>)> typeChanged;
  std::function<void(std::optional<brenk::ProcessingStatus>)> statusChanged;
  std::function<void()> clear;
};

// The type ("All types", "Bug", "Task") and status ("All statuses", "Open", …) choices.
QComboBox* makeTicketTypeDropdown(const std::optional<QString>& type, QWidget* parent = nullptr);
QComboBox* makeTicketStatusDropdown(const std::optional<brenk::ProcessingStatus>& status, QWidget* parent = nullptr);
std::optional<QString> ticketTypeOf(const QComboBox& dropdown);
std::optional<brenk::ProcessingStatus> ticketStatusOf(const QComboBox& dropdown);

// The tickets' search and filters: one row (search, type, status, "Clear" while a filter is
// active) from 768 px; below it the search and a "Filter" button opening `TicketFilterSheet`,
// with a dot while a type or status filter is set.
class TicketFilterBar : public QWidget {
  Q_OBJECT
 public:
  TicketFilterBar(const tickets::TicketFilters& filters, bool mobile, TicketFilterActions actions,
                  QWidget* parent = nullptr);
  // Shows the screen's filters (the search field takes a search text that differs from its own).
  void setFilters(const tickets::TicketFilters& filters);
  bool isMobile() const { return mobile_; }
  QLineEdit* searchField() const { return search_; }
  QToolButton* filterButton() const { return filterButton_; }
  bool showsFilterDot() const;

 private:
  void openFilterSheet();

  tickets::TicketFilters filters_;
  bool mobile_;
  TicketFilterActions actions_;
  QLineEdit* search_ = nullptr;
  QComboBox* type_ = nullptr;
  QComboBox* status_ = nullptr;
  QWidget* clear_ = nullptr;
  QToolButton* filterButton_ = nullptr;
  QWidget* dot_ = nullptr;
};

// The narrow filters as a bottom sheet: the choices stay pending until "Apply"; "Clear" clears
// every filter (the search too); closing otherwise changes nothing.
class TicketFilterSheet : public QDialog {
  Q_OBJECT
 public:
  TicketFilterSheet(const tickets::TicketFilters& filters, TicketFilterActions actions, QWidget* parent);
  QComboBox* typeDropdown() const { return type_; }
  QComboBox* statusDropdown() const { return status_; }
  void apply();
  void clearAll();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TicketFilterActions actions_;
  QComboBox* type_ = nullptr;
  QComboBox* status_ = nullptr;
};

}  // namespace kestrova
