#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace kestrova {

// "Showing <from>–<to> of <total>", Previous, "Page <n> of <pages>", Next. Its hosts show it
// only when there is more than one page.
class PaginationBar final : public QWidget {
  Q_OBJECT
 public:
  PaginationBar(int currentPage, int totalPages, int totalItems, int pageSize, std::function<void()> onPrevious,
                std::function<void()> onNext, QWidget* parent = nullptr);

  QString rangeText() const;
  QString pageText() const;
  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }

 private:
  QLabel* range_;
  QLabel* page_;
  QToolButton* previous_;
  QToolButton* next_;
};

}  // namespace kestrova
