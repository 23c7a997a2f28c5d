#pragma once

#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <functional>

#include "brenk_common/utils/json.h"
#include "brenk_common/models/line_item_citation.h"
#include "kestrova/screens/assessments/line_items/edit_text_dialog.h"
#include "kestrova/services/line_items/line_item_tree.h"

namespace kestrova::lineitems {

struct LineItemDetailsOptions {
  // Changed fields by their keys ("codeCompliances", "description", "inclusions", ...); the host
  // saves them.
  std::function<void(const brenk::Json&)> onUpdate;
  // Replaces the view's own "Code Compliance Details" dialog when given.
  std::function<void()> onShowCodeCompliance;
  std::function<void(const brenk::LineItemCitation&)> onCitationTap;
  std::function<void()> onClose;
  bool readOnly = false;
  TextRewriter rewriter;  // the text dialog's "Rewrite by AI"
};

// One line item read in full: header, code compliance, sources, description, warning,
// explanation, inclusions, exclusions and how the cost was found, in foldable sections whose
// opened state stays while the view shows other items.
class LineItemDetailsView : public QScrollArea {
  Q_OBJECT

 public:
  explicit LineItemDetailsView(LineItemDetailsOptions options, QWidget* parent = nullptr);

  void setItem(LineItemPtr item);
  LineItemPtr item() const { return item_; }
  const QSet<QString>& expandedSections() const { return expanded_; }
  void toggleSection(const QString& title);
  bool isSectionOpen(const QString& title) const;

  // The full list, the add dialog and the text dialog, each run modally.
  void showComplianceDetails();
  void showAddComplianceDialog();
  void editText(const QString& title, const QString& key, const std::optional<QString>& text);
  // Appends an entry to the record's list and reports the whole list as "codeCompliances".
  void addCodeCompliance(const brenk::CodeCompliance& entry);

  // When set, receives each dialog instead of it being run modally (tests answer it there).
  std::function<void(QDialog*)> dialogOpened;

 private:
  void rebuild();
  QWidget* foldableSection(const QString& title, QWidget* content, bool alwaysOpen, QWidget* trailing = nullptr);
  QWidget* complianceSection();
  QWidget* complianceList();
  QWidget* textSection(const QString& title, const QString& key, const std::optional<QString>& text);
  void runDialog(QDialog* dialog);

  LineItemDetailsOptions options_;
  LineItemPtr item_;
  QSet<QString> expanded_;
  QWidget* body_ = nullptr;
};

// One compliance entry as a small bordered box: category and status badges, code, description.
QWidget* buildCodeComplianceEntry(const brenk::CodeCompliance& entry, QWidget* parent = nullptr);
// The description as the entry box shows it: the first 50 characters and "..." when longer.
QString shortComplianceDescription(const QString& description);

}  // namespace kestrova::lineitems
