#pragma once

#include <QHash>
#include <QPointer>
#include <QStackedWidget>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/core/router/app_router.h"

namespace kestrova {

class ShellLayout;

// Shows the router's pages: the page on top of the root navigator, or the shell with each
// branch's stack of pages. Pages are made once per page the router made and kept while they
// are on a stack, so a branch keeps its pages while another is shown. A screen whose set-up
// fails shows the error view in its place.
class RouterView : public QStackedWidget {
  Q_OBJECT
 public:
  RouterView(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
  // Makes and shows the pages of the router's state; later changes follow by themselves. Called
  // once the view is in its window, so that the first pages are made inside it.
  void start();

  ShellLayout* shell() const;
  // The widget of the page on show.
  QWidget* currentPage() const;

 private:
  void sync();
  // The page of `match`, made inside `parent` (this view when none) the first time it is asked for.
  QWidget* pageFor(const RouteMatch& match, QWidget* parent = nullptr);

  brenk::ProviderContainer& container_;
  AppRouter& router_;
  QPointer<ShellLayout> shell_;
  QHash<quint64, QPointer<QWidget>> pages_;
  // Whether the router was signed in at the last sync.
  bool signedInAtLastSync_ = false;
};

}  // namespace kestrova
