#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/widgets/markdown_text_controller.h"

class QVBoxLayout;

namespace vorta {

class IssueNameSection;

// A Markdown text shown rendered (a click edits it) or in the editor with "Cancel" and "Save".
// The input keeps its text while editing; `reseed` reaches it only while not editing.
class EditableMarkdownSection : public QWidget {
  Q_OBJECT
 public:
  struct Texts {
    QString label;
    QString placeholder;
    QString hint;
    int minLines;
    int maxLines;
  };
  // `save` writes the input's text; editing ends when it completes.
  using Save = std::function<QCoro::Task<>(QString text)>;
  EditableMarkdownSection(Texts texts, QString stored, Save save, QWidget* parent = nullptr);
  void reseed(const QString& stored);
  bool isEditing() const { return editing_; }
  void startEditing();
  MarkdownTextController* input() { return &input_; }
  void saveNow();

 private:
  void rebuild();

  Texts texts_;
  QString stored_;
  Save save_;
  MarkdownTextController input_;
  bool editing_ = false;
  QVBoxLayout* column_ = nullptr;
};

// The whole page of a sprint: its name, its chips (status, type, assignees, dates, progress),
// its goal (the "sprintGoal" of the description's block), its progress and its description,
// each edited in place and written through the sprint's detail holder; then the places of its
// attachments and comments ("attachments_slot", "comments_slot").
class SprintOverviewTab : public QWidget {
  Q_OBJECT
 public:
  SprintOverviewTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                    std::shared_ptr<brenk::LineItem> sprint, QWidget* parent = nullptr);
  void setIssue(std::shared_ptr<brenk::LineItem> sprint);
  EditableMarkdownSection* goalSection() const { return goal_; }
  EditableMarkdownSection* descriptionSection() const { return description_; }
  IssueNameSection* nameSection() const { return name_; }

  // The description with the goal replaced in its block (none leaves "sprintGoal" out) and
  // every other block field kept.
  static QString withGoal(const std::optional<QString>& description, const QString& goal);
  // The new text followed by the stored block (always written, "{}" when it holds nothing).
  static QString withText(const std::optional<QString>& description, const QString& text);

 private:
  void rebuildMeta();

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  std::shared_ptr<brenk::LineItem> sprint_;
  IssueNameSection* name_ = nullptr;
  QVBoxLayout* meta_ = nullptr;
  QVBoxLayout* progress_ = nullptr;
  EditableMarkdownSection* goal_ = nullptr;
  EditableMarkdownSection* description_ = nullptr;
};

}  // namespace vorta
