#include "kestrova/core/router_view.h"

#include <QLayout>
#include <QSet>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/widgets/retired_widget.h"
#include "kestrova/screens/app/router_pages.h"
#include "kestrova/screens/screen_registry.h"
#include "kestrova/widgets/layouts/shell_layout.h"

namespace kestrova {

RouterView::RouterView(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QStackedWidget(parent), container_(container), router_(router) {
  setObjectName(QStringLiteral("routerView"));
  connect(&router_, &AppRouter::changed, this, &RouterView::sync);
}

void RouterView::start() { sync(); }

ShellLayout* RouterView::shell() const { return shell_.data(); }

QWidget* RouterView::currentPage() const {
  if (!router_.rootPages().isEmpty()) return pages_.value(router_.rootPages().last().pageKey);
  if (shell_ && router_.shellInStack()) {
    const auto& pages = router_.branchPages(router_.activeBranch());
    if (!pages.isEmpty()) return pages_.value(pages.last().pageKey);
  }
  return nullptr;
}

QWidget* RouterView::pageFor(const RouteMatch& match, QWidget* parent) {
  if (QWidget* existing = pages_.value(match.pageKey)) return existing;
  QWidget* page = nullptr;
  try {
    page = ScreenRegistry::instance().create(match, ScreenContext{container_, router_, parent ? parent : this});
  } catch (...) {
    const QString text = brenk::errorText(std::current_exception());
    brenk::logError(QStringLiteral("[Router] ") + match.screen + QStringLiteral(" could not be shown: ") + text);
    page = makeErrorView(text);
  }
  pages_.insert(match.pageKey, page);
  return page;
}

void RouterView::sync() {
  QSet<quint64> live;
  for (const RouteMatch& page : router_.rootPages()) live.insert(page.pageKey);
  for (int b = 0; b < kShellBranchCount; ++b) {
    for (const RouteMatch& page : router_.branchPages(b)) live.insert(page.pageKey);
  }
  QList<QPointer<QWidget>> leaving;
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (!live.contains(it.key())) {
      if (it.value()) leaving.append(it.value());
      it = pages_.erase(it);
    } else {
      ++it;
    }
  }

  bool anyBranch = false;
  for (int b = 0; b < kShellBranchCount; ++b) anyBranch = anyBranch || !router_.branchPages(b).isEmpty();
  if (!anyBranch && shell_) {
    // Signed out: the shell goes with everything the user had open.
    shell_->deleteLater();
    shell_ = nullptr;
  }
  if (router_.shellInStack() || anyBranch) {
    if (!shell_) {
      shell_ = new ShellLayout(container_, router_, this);
      addWidget(shell_);
      // Laid out at this view's size before its first pages go in, so that each page is laid out
      // once, at the size of its stack (below), not first at a widget's default size.
      shell_->setGeometry(contentsRect());
      shell_->layout()->activate();
    }
    for (int b = 0; b < kShellBranchCount; ++b) {
      const auto& pages = router_.branchPages(b);
      // A branch without pages is left as it is (its frame, if it has one, is not made yet).
      if (pages.isEmpty()) continue;
      QStackedWidget* stack = shell_->branchStack(b);
      // Made inside the stack they go into: a page moved there from elsewhere is styled again.
      for (const RouteMatch& page : pages) {
        QWidget* widget = pageFor(page, stack);
        if (stack->indexOf(widget) < 0) {
          widget->setGeometry(stack->contentsRect());
          stack->addWidget(widget);
        }
      }
      stack->setCurrentWidget(pageFor(pages.last()));
    }
    const auto& active = router_.branchPages(router_.activeBranch());
    if (!active.isEmpty()) {
      shell_->setActiveBranch(router_.activeBranch());
      shell_->setFlags(shellFlagsFor(active.last().path));
    }
  }
  for (const RouteMatch& page : router_.rootPages()) {
    QWidget* widget = pageFor(page);
    if (indexOf(widget) < 0) addWidget(widget);
  }
  if (!router_.rootPages().isEmpty()) {
    setCurrentWidget(pageFor(router_.rootPages().last()));
  } else if (shell_) {
    setCurrentWidget(shell_);
  }
  // Gone once the pages that replace them are on show, so that a page that left is hidden by then
  // and its going repaints nothing. The pages a sign-in leaves (the sign-in page with its forms)
  // go once the signed-in window has drawn its first answers: their teardown would hold that frame.
  const bool signingIn = router_.signedIn() && !signedInAtLastSync_;
  signedInAtLastSync_ = router_.signedIn();
  for (const QPointer<QWidget>& page : leaving) {
    if (signingIn) {
      brenk::retireWidgetOnceAnswersPainted(page);
    } else {
      brenk::retireWidget(page);
    }
  }
}

}  // namespace kestrova
