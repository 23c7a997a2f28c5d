#pragma once

#include <QCoroTask>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/text/markdown_rich_editor_controller.h"
#include "brenk_common/widgets/app_indicators.h"
#include "kestrova/services/providers/memories_provider.h"

namespace kestrova {

class MarkdownRichEditor;

struct MemoryEditInputs {
  QString title;
  QString name;
  QString content;  // Markdown
  MemoryScope scope = MemoryScope::user;
  bool scopeChoice = false;  // "My Memory" / "Company Memory" offered
  bool readOnly = false;
};

// What Save hands back: the Markdown (trimmed), the name (trimmed) and the chosen scope.
struct MemoryEditResult {
  QString content;
  QString name;
  MemoryScope scope = MemoryScope::user;
};

// One memory viewed, written or changed, over the whole window: a bar with the title, back or
// cancel and Save, then the scope choice, the name and the Markdown editor.
class MemoryEditScreen : public QWidget {
  Q_OBJECT

 public:
  MemoryEditScreen(MemoryEditInputs inputs, std::function<void(std::optional<MemoryEditResult>)> done,
                   QWidget* parent = nullptr);
  ~MemoryEditScreen() override;

  // Shows the screen over the window of `context` and gives its result (none: closed without Save).
  static QCoro::Task<std::optional<MemoryEditResult>> open(QWidget* context, MemoryEditInputs inputs);

  QLineEdit* nameField() const { return name_; }
  QPushButton* saveButton() const { return save_; }
  QToolButton* closeButton() const { return close_; }
  brenk::SegmentedButton* scopeSelector() const { return scopeSelector_; }
  brenk::MarkdownRichEditorController* editorController() const { return controller_; }
  MarkdownRichEditor* editor() const { return editor_; }
  // Does nothing while the name is blank.
  void save();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MemoryEditInputs inputs_;
  std::function<void(std::optional<MemoryEditResult>)> done_;
  MemoryScope scope_;
  QLineEdit* name_;
  QPushButton* save_ = nullptr;
  QToolButton* close_;
  brenk::SegmentedButton* scopeSelector_ = nullptr;
  brenk::MarkdownRichEditorController* controller_;
  MarkdownRichEditor* editor_;
};

}  // namespace kestrova
