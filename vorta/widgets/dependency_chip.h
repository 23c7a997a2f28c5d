#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/line_item.h"

namespace vorta {

// "Depends on " and the first dependency's name ("task" without one), with " +" and the count
// of the others; a click opens the list of dependencies in a popover (320 wide, at most 360
// high), and choosing one calls the open action with its id. Nothing shows for no dependencies.
class DependencyChip : public QWidget {
  Q_OBJECT
 public:
  using OpenIssue = std::function<void(const QString& issueId)>;
  DependencyChip(QList<std::shared_ptr<brenk::LineItem>> dependencies, OpenIssue onOpen, QWidget* parent = nullptr);

  static QString labelFor(const QList<std::shared_ptr<brenk::LineItem>>& dependencies);
  QString label() const { return labelFor(dependencies_); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QFont labelFont() const;
  QList<std::shared_ptr<brenk::LineItem>> dependencies_;
  OpenIssue onOpen_;
};

// The popover of the chip: "Depends on 1 task" / "Depends on N tasks", then one row per
// dependency (name or "Unnamed task", status badge, open icon) that closes it with the id.
class DependencyList : public QWidget {
  Q_OBJECT
 public:
  DependencyList(const QList<std::shared_ptr<brenk::LineItem>>& dependencies,
                 std::function<void(std::optional<QString>)> done, QWidget* parent = nullptr);
  static QString headerFor(int count);
};

}  // namespace vorta
