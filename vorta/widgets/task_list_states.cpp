/*
 * Builds the placeholder widgets of a task screen and swaps them in its body. The builder
 * functions keep no state: each returns a new widget owned by the parent it is given, with its
 * labels and buttons as children. A screen passes such a widget, or its own list, to showView,
 * which moves it under the body and disposes of the view shown before. A click on Retry leaves
 * through the callback given to the error view.
 */
#include "vorta/widgets/task_list_states.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

QWidget* taskLoadingView(const QString& key, QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setObjectName(key + QStringLiteral("_loading"));
  auto* layout = new QVBoxLayout(view);
  layout->addWidget(new brenk::ProgressRing(32, 3, brenk::themeFor(parent).colorScheme.primary, view), 0, Qt::AlignCenter);
  return view;
}

QWidget* taskLoadErrorView(const QString& key, const QString& text, std::function<void()> onRetry, QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(parent).colorScheme;
  auto* view = new QWidget(parent);
  view->setObjectName(key + QStringLiteral("_error"));
  auto* column = new QVBoxLayout(view);
  // Equal stretches above and below share the spare height, which keeps the column vertically
  // centred at any size.
  column->addStretch(1);
  column->addWidget(taskGlyphLabel(taskglyphs::error, scheme.error, 48, view), 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("Failed to load tasks"), view);
  title->setFont(taskFont(parent, 16, QFont::Medium));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* detail = new QLabel(text, view);
  detail->setObjectName(key + QStringLiteral("_error_text"));
  detail->setWordWrap(true);
  detail->setAlignment(Qt::AlignCenter);
  detail->setFont(taskFont(parent, 12));
  column->addWidget(detail);
  auto* retry = new QPushButton(QStringLiteral("Retry"), view);
  retry->setObjectName(key + QStringLiteral("_retry"));
  retry->setProperty("buttonKind", QStringLiteral("filled"));
  // The callback moves into the lambda, so it lives as long as the connection, which ends with the
  // view. An empty callback leaves the button without effect.
  QObject::connect(retry, &QPushButton::clicked, view, [onRetry = std::move(onRetry)] {
    if (onRetry) onRetry();
  });
  column->addWidget(retry, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

QWidget* taskEmptyView(const QString& key, char16_t glyph, int alpha, const QString& title, const QString& hint,
                       QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(parent).colorScheme;
  auto* view = new QWidget(parent);
  view->setObjectName(key + QStringLiteral("_empty"));
  auto* column = new QVBoxLayout(view);
  column->addStretch(1);
  column->addWidget(taskGlyphLabel(glyph, withAlpha255(scheme.onSurface, alpha), 48, view), 0, Qt::AlignHCenter);
  auto* titleLabel = new QLabel(title, view);
  titleLabel->setObjectName(key + QStringLiteral("_empty_title"));
  titleLabel->setAlignment(Qt::AlignCenter);
  column->addWidget(titleLabel);
  // Without a hint no label is created, so a lookup of the "_empty_hint" name finds nothing.
  if (!hint.isEmpty()) {
    auto* hintLabel = new QLabel(hint, view);
    hintLabel->setObjectName(key + QStringLiteral("_empty_hint"));
    hintLabel->setAlignment(Qt::AlignCenter);
    hintLabel->setFont(taskFont(parent, 11, QFont::Medium));
    column->addWidget(hintLabel);
  }
  column->addStretch(1);
  return view;
}

QWidget* taskFilteredEmptyView(const QString& objectName, const QString& text, QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(parent).colorScheme;
  auto* view = new QWidget(parent);
  view->setObjectName(objectName);
  auto* column = new QVBoxLayout(view);
  column->addStretch(1);
  column->addWidget(taskGlyphLabel(taskglyphs::filterAlt, withAlpha255(scheme.onSurface, 120), 40, view), 0,
                    Qt::AlignHCenter);
  auto* label = new QLabel(text, view);
  label->setAlignment(Qt::AlignCenter);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, withAlpha255(scheme.onSurface, 160));
  label->setPalette(palette);
  column->addWidget(label);
  column->addStretch(1);
  return view;
}

TaskScreenBody::TaskScreenBody(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

// Makes `view`, which must not be null, the shown one. Passing the current view again keeps it
// alive and updates only the state name.
void TaskScreenBody::showView(QWidget* view, const QString& state) {
  if (current_ && current_ != view) {
    layout()->removeWidget(current_);
    current_->hide();
    // Deletion waits for the event loop because the call may come from inside the old view: a
    // Retry click can lead here while its button is still emitting the signal.
    current_->deleteLater();
  }
  current_ = view;
  // setParent hides the widget it moves, so show() has to come after it.
  if (view->parentWidget() != this) view->setParent(this);
  layout()->addWidget(view);
  view->show();
  state_ = state;
}

}  // namespace vorta
