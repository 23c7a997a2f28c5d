#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace vorta {

// The states a task list screen shows before and instead of its list. Each view's object
// names start with the screen's key: "<key>_loading", "<key>_error" (its text
// "<key>_error_text", its button "<key>_retry"), "<key>_empty" (its lines "<key>_empty_title"
// and "<key>_empty_hint").

// A progress ring in the centre.
QWidget* taskLoadingView(const QString& key, QWidget* parent);
// An error icon, "Failed to load tasks", the error's text and a filled "Retry" button.
QWidget* taskLoadErrorView(const QString& key, const QString& text, std::function<void()> onRetry, QWidget* parent);
// A large glyph (on-surface at `alpha`) over a title and, when given, a smaller hint.
QWidget* taskEmptyView(const QString& key, char16_t glyph, int alpha, const QString& title, const QString& hint,
                       QWidget* parent);
// What a filtered list shows when nothing passes its filters: a filter icon over `text`.
QWidget* taskFilteredEmptyView(const QString& objectName, const QString& text, QWidget* parent);

// The body of a task screen: one view at a time, each replacing the one before, with the name
// of the state it shows ("loading", "error", "empty", or the screen's own names for its list).
class TaskScreenBody : public QWidget {
  Q_OBJECT
 public:
  explicit TaskScreenBody(QWidget* parent = nullptr);
  void showView(QWidget* view, const QString& state);
  QWidget* current() const { return current_; }
  QString state() const { return state_; }

 private:
  QPointer<QWidget> current_;
  QString state_;
};

}  // namespace vorta
