#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/user.h"

namespace vorta {

// One colour and one icon per issue type, compared exactly with the upper-case type names;
// any other text (TASK and the estimate types included) is grey with an empty check box.
struct IssueTypeStyle {
  static QColor colorFor(const QString& type);
  static char16_t iconFor(const QString& type);
};

// A badge's fill and text colour.
struct BadgeColors {
  QColor background;
  QColor text;
  friend bool operator==(const BadgeColors&, const BadgeColors&) = default;
};

// The type's icon and upper-cased label in a small chip tinted with the type's colour.
class TypeBadge : public QWidget {
  Q_OBJECT
 public:
  explicit TypeBadge(brenk::LineItemType type, QWidget* parent = nullptr);
  QString text() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QFont labelFont() const;
  brenk::LineItemType type_;
};

// A priority: "LOW", "MEDIUM" and "HIGH" (any case) as presets, any other text as typed, none
// or empty as "No priority" in italics.
class PriorityBadge : public QWidget {
  Q_OBJECT
 public:
  PriorityBadge(std::optional<QString> priority, int fontSize, std::function<void()> onTap = {}, QWidget* parent = nullptr);
  static QString labelFor(const std::optional<QString>& priority);
  static BadgeColors colorsFor(const QWidget* context, const std::optional<QString>& priority);
  QString text() const { return labelFor(priority_); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QFont labelFont() const;
  std::optional<QString> priority_;
  int fontSize_;
  std::function<void()> onTap_;
};

// An issue's status as a small tinted label.
class StatusBadge : public QWidget {
  Q_OBJECT
 public:
  explicit StatusBadge(brenk::ProcessingStatus status, QWidget* parent = nullptr);
  static QString labelFor(brenk::ProcessingStatus status);
  static BadgeColors colorsFor(const QWidget* context, brenk::ProcessingStatus status);
  QString text() const { return labelFor(status_); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QFont labelFont() const;
  brenk::ProcessingStatus status_;
};

// The display name of an assignee: first and last name trimmed, else the e-mail, else
// "unknown".
QString assigneeDisplayName(const brenk::User& user);

// Up to three overlapping avatars of radius r (initials, no photo) and a "+N" bubble for the
// rest; an empty list shows the unassigned bubble. The tool-tip names every assignee.
class AssigneeAvatarStack : public QWidget {
  Q_OBJECT
 public:
  AssigneeAvatarStack(QList<brenk::User> assignees, double radius, QWidget* parent = nullptr);
  // The width of the stack for a count of assignees and a radius.
  static double stackWidth(int count, double radius);
  int overflowCount() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QList<brenk::User> assignees_;
  double radius_;
};

// The avatar stack followed by the first assignee's name (and " +" the others' count), or
// "Unassigned" in italics.
class AssigneeInline : public QWidget {
  Q_OBJECT
 public:
  AssigneeInline(QList<brenk::User> assignees, double radius, std::optional<QFont> font = std::nullopt,
                 QWidget* parent = nullptr);
  QString text() const;
  // The name line: the first display name, then " +" and the count of the others.
  static QString nameLine(const QList<brenk::User>& assignees);

 private:
  QList<brenk::User> assignees_;
};

}  // namespace vorta
