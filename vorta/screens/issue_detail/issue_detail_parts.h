#pragma once

#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "brenk_common/models/user.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/date_time.h"
#include "vorta/utils/line_item_type_rules.h"

namespace vorta {

// The small views of the issue detail pages.

// A box around one view that reports a left click anywhere on it, with itself as the anchor of
// what the click opens.
class TapTarget : public QWidget {
  Q_OBJECT
 public:
  TapTarget(QWidget* content, std::function<void(QWidget* anchor)> onTap, QWidget* parent = nullptr);
  QWidget* content() const { return content_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QWidget* content_;
  std::function<void(QWidget*)> onTap_;
};

// Stored Markdown rendered read-only in the theme's colours; a click on a link opens it in the
// browser (http and https only), a click elsewhere runs `onTap`.
QWidget* markdownReadView(const QString& markdown, std::function<void()> onTap, QWidget* parent);
// A compact outlined button with an add icon ("Subtask", "Dependency").
QPushButton* compactAddButton(const QString& text, const QString& key, QWidget* parent);

// A label in one text style of the theme, in a colour, weight and slant of its own.
QLabel* styledLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);

// The given text semi-bold in the medium label style at alpha 150, letter spacing 0.2.
QLabel* sectionLabel(const QString& text, QWidget* parent);
// The text upper-cased, small, bold (letter spacing 0.8) at alpha 130.
QLabel* sidebarSectionTitle(const QString& title, QWidget* parent);
// The label in an 80-wide column (alpha 140), 8 pixels, then the value; 6 above and below.
QWidget* sidebarRow(const QString& label, QWidget* value, QWidget* parent);

// An icon and "Set date" in italics (alpha 130) without a date; otherwise a calendar icon and
// the short local date. The due cell shows an overdue day in the error colour and today's in
// amber, both semi-bold.
QWidget* dateSidebarCell(const std::optional<brenk::DateTime>& date, bool dueCell, QWidget* parent);
// "Unknown" in italics, or a round avatar with the initials and the full name.
QWidget* reporterCompact(const std::shared_ptr<brenk::User>& user, QWidget* parent);
// The type's icon (when `withIcon`) and text in a small outlined pill, bold.
QWidget* typePill(const QString& type, bool withIcon, QWidget* parent);
// "Assign" with a person-add icon (dimmed) without assignees; otherwise their avatars and names.
QWidget* assigneeChip(const QList<std::shared_ptr<brenk::User>>& assignees, QWidget* parent);
// A rounded outlined chip with a timer icon, the issue's display and its full controls.
QWidget* timerChip(brenk::ProviderContainer& container, const std::shared_ptr<brenk::LineItem>& issue, QWidget* parent);
// A bar 6 high filled to done ÷ total (empty when total is 0) in the primary colour.
QWidget* progressBar(int done, int total, QWidget* parent);

// "No sub-tasks yet" in a box, or one row per child (name or "Unnamed", status badge) that
// opens the child's page.
QWidget* subIssuesBox(const QList<std::shared_ptr<brenk::LineItem>>& children, const QString& projectId,
                      const brenk::ScreenNavigation& navigation, QWidget* parent);

// The first name and last name joined by a blank, trimmed.
QString userFullName(const brenk::User& user);
// Seconds as hours with one decimal and "h" (5400 gives "1.5h").
QString formatHours(double seconds);
// The planning ancestors of an issue (SPRINT, EPIC, STORY, FEATURE), topmost first.
QList<std::shared_ptr<brenk::LineItem>> breadcrumbAncestors(const brenk::LineItem& issue);
// Whether the issue's type is a leaf work item (isContainerType, vorta/utils, tells a container).
bool isWorkItemType(const std::optional<QString>& type);

// A plain child box of `parent` with a vertical layout without margins; gives the layout.
QVBoxLayout* boxColumn(QWidget* parent, int spacing = 0);
// "Cancel" (text button) and "Save" (filled) at the right of a row, named by the keys.
struct CancelSave {
  QHBoxLayout* row;
  QPushButton* cancel;
  QPushButton* save;
};
CancelSave cancelSaveRow(QWidget* parent, const QString& cancelKey, const QString& saveKey);

// Removes every child of the box's layout and deletes it.
void clearLayout(QLayout* layout);

}  // namespace vorta
