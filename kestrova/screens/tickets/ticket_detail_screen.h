#pragma once

#include <QSplitter>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/screen_navigation_support.h"

namespace kestrova {

class AppRouter;
class TicketDetailBody;

// The split of the wide ticket page: the ticket list at the left (320 to 520 px, 380 at first)
// and the ticket, at least 420 px, at the right, with the shared divider between them (12 px).
class TicketSplitView : public QSplitter {
  Q_OBJECT
 public:
  static constexpr int kListMinimum = 320;
  static constexpr int kListMaximum = 520;
  static constexpr int kDetailMinimum = 420;
  static constexpr int kHandle = 12;
  TicketSplitView(QWidget* list, QWidget* detail, int listWidth, QWidget* parent = nullptr);

 protected:
  QSplitterHandle* createHandle() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int listWidth_;
  bool placed_ = false;
};

// A ticket's own page ("/tickets/:ticketId", over the whole window): its bar with "Back", and the
// ticket from the loaded ticket list (the list loads first when opened directly). From a
// 1000 px window the ticket list stands beside the ticket and opens any other ticket; the
// divider stays where it was left for the rest of the run. A ticket missing from the list shows
// "Ticket not found" with "Back to tickets".
class TicketDetailScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTwoPaneWidth = 1000;
  TicketDetailScreen(brenk::ProviderContainer& container, AppRouter& router, QString ticketId,
                     QWidget* parent = nullptr);

  const QString& ticketId() const { return ticketId_; }
  // The ticket when it is shown.
  TicketDetailBody* body() const { return body_; }
  // The list and the ticket side by side, on wide windows.
  TicketSplitView* splitView() const { return split_; }
  // Pops the page when there is one below it, else goes to the ticket list.
  void goBack();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void showContent(const std::shared_ptr<brenk::LineItem>& ticket, bool wide);
  void rebuildList();
  void dropSplit();

  brenk::ProviderContainer& container_;
  AppRouter& router_;
  ShellRouting routing_;
  QString ticketId_;
  QStackedWidget* pages_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* failure_ = nullptr;
  QWidget* notFound_ = nullptr;
  QWidget* content_ = nullptr;
  TicketSplitView* split_ = nullptr;
  QWidget* listPane_ = nullptr;
  QWidget* listBody_ = nullptr;
  QWidget* detailPane_ = nullptr;
  TicketDetailBody* body_ = nullptr;
  bool wide_ = false;
  brenk::ProviderSubscription tickets_;
};

}  // namespace kestrova
