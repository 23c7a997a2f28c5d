#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <optional>

#include "brenk_common/models/prompt_history.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace kestrova {

// Asks what an assistant run should do: a free-text prompt, or one of the user's recent prompts.
class RunDetectionPromptDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxPromptLength = 5000;

  RunDetectionPromptDialog(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  // The trimmed text chosen with "Run" (possibly empty); none when cancelled or dismissed.
  static QCoro::Task<std::optional<QString>> show(brenk::ProviderContainer& container, QWidget* context);

  QString promptText() const;
  bool historyShown() const { return historyShown_; }
  QToolButton* historyToggle() const { return toggle_; }
  QListWidget* historyList() const { return list_; }
  QPlainTextEdit* promptField() const { return field_; }
  QPushButton* runButton() const { return run_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void showHistory(const brenk::AsyncValue<QList<brenk::PromptHistory>>& history);
  void setHistoryShown(bool shown);
  void limitLength();

  brenk::ProviderSubscription history_;
  QList<brenk::PromptHistory> entries_;
  bool historyShown_ = false;
  QToolButton* toggle_;
  QWidget* panel_;
  QStackedWidget* panelPages_;
  QLabel* panelError_;
  QListWidget* list_;
  QLabel* emptyHistory_;
  QPlainTextEdit* field_;
  QLabel* counter_;
  QPushButton* run_;
  QPushButton* cancel_;
};

}  // namespace kestrova
