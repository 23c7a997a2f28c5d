#pragma once

#include <QString>
#include <QWidget>
#include <chrono>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/screens/issue_detail/bodies/task_detail_body.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vorta {

class CustomFieldSection;
class DependenciesSection;
class IssueAppBar;

// An issue's name: the headline (a click edits it) or an input with "Cancel" and "Save" (Enter
// saves; "Save" only while the trimmed text is not empty). A blank save puts the stored name
// back; a refreshed name reaches the input only while it is not being edited.
class IssueNameSection : public QWidget {
  Q_OBJECT
 public:
  IssueNameSection(brenk::ProviderContainer& container, std::shared_ptr<brenk::LineItem> issue, QString issueId,
                   QWidget* parent = nullptr, QString hint = QStringLiteral("Issue name"),
                   QString unnamed = QStringLiteral("Unnamed issue"));
  void setIssue(std::shared_ptr<brenk::LineItem> issue);
  bool isEditing() const { return editing_; }
  void startEditing();
  QLineEdit* input() const { return input_; }
  QPushButton* saveButton() const { return save_; }

 private:
  void save();
  void cancel();
  void showMode();

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::LineItem> issue_;
  QString issueId_;
  QString unnamed_;
  bool editing_ = false;
  QStackedWidget* modes_ = nullptr;
  QLabel* headline_ = nullptr;
  QLineEdit* input_ = nullptr;
  QPushButton* save_ = nullptr;
};

// The full page of an issue: the breadcrumb of its planning ancestors, its name, the
// description and children, the dependencies, and its fields, in a 320-wide sidebar from a width
// of 960 and inline under the name below it. With `embedded` off it has its own app bar. The
// attachments, comments and custom fields sit in "attachments_slot", "comments_slot" and
// "custom_fields_slot" (the sidebar's from 960, else under the name).
class IssueDetailBody : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideFrom = 960;
  static constexpr int kSidebarWidth = 320;

  IssueDetailBody(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                  std::shared_ptr<brenk::LineItem> issue, QString issueId, QString projectId, bool embedded,
                  QWidget* parent = nullptr, std::chrono::milliseconds autosaveDelay = TaskDetailBody::kAutosaveDelay);

  void setIssue(std::shared_ptr<brenk::LineItem> issue);
  const std::shared_ptr<brenk::LineItem>& issue() const { return issue_; }
  bool isWide() const { return wide_; }
  QWidget* sidebar() const;
  QWidget* inlineMeta() const;
  TaskDetailBody* taskBody() const { return task_; }
  IssueNameSection* nameSection() const { return name_; }
  CustomFieldSection* customFields() const { return customFields_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyWidth();
  void rebuild();
  void buildBreadcrumb();
  void buildInlineMeta();
  void buildSidebar();
  QWidget* buildFooter(QWidget* parent);
  QWidget* statusBadge(double fontSize, QWidget* parent);
  QWidget* priorityBadge(QWidget* parent);
  QWidget* typePillButton(QWidget* parent);
  QWidget* assigneeButton(QWidget* chip, QWidget* parent);

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  std::shared_ptr<brenk::LineItem> issue_;
  QString issueId_;
  QString projectId_;
  bool embedded_;
  bool wide_ = false;
  IssueAppBar* appBar_ = nullptr;
  QVBoxLayout* breadcrumb_ = nullptr;
  IssueNameSection* name_ = nullptr;
  QWidget* narrowMeta_ = nullptr;
  QVBoxLayout* narrowMetaLayout_ = nullptr;
  QWidget* narrowFooter_ = nullptr;
  QVBoxLayout* narrowFooterLayout_ = nullptr;
  TaskDetailBody* task_ = nullptr;
  DependenciesSection* dependencies_ = nullptr;
  QWidget* customFieldsSlot_ = nullptr;
  CustomFieldSection* customFields_ = nullptr;
  QVBoxLayout* narrowFieldsHolder_ = nullptr;
  QScrollArea* sidebarScroll_ = nullptr;
  QVBoxLayout* sidebarTop_ = nullptr;
  QVBoxLayout* sidebarFieldsHolder_ = nullptr;
  QVBoxLayout* sidebarBottom_ = nullptr;
  QFrame* divider_ = nullptr;
};

}  // namespace vorta
