/*
 * Builds a widget tree from the property providers and replaces that tree whole when the theme
 * changes or the window crosses the mobile width. Listeners on the providers lead into
 * refreshContent(), refreshLists() and refreshTeam(), which read the container again and push the
 * values into the current widgets. rebuild() ends by running the same three methods, so new
 * widgets are filled in the same way as old ones are updated. The width mode, tab count and
 * current tab are held outside the tree and so outlast a rebuild. Presses travel outward through
 * callbacks that check a QPointer to the page before they reach a notifier, a dialog, the menu or
 * the router.
 */
#include "kestrova/screens/properties/properties_screen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/properties/add_property_dialog.h"
#include "kestrova/screens/properties/delete_property_dialog.h"
#include "kestrova/screens/properties/edit_property_dialog.h"
#include "kestrova/screens/properties/properties_lists.h"
#include "kestrova/screens/properties/properties_tab_switcher.h"
#include "kestrova/screens/properties/property_search_filters.h"
#include "kestrova/services/properties/property_view_rules.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/providers/paginated_properties_provider.h"
#include "kestrova/services/providers/properties_providers.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

const QString kPropertiesRoute = QStringLiteral("/properties");

// The result points at a value held elsewhere, so use it while the AsyncValue passed in is still
// alive; refreshContent() keeps that one in a local.
template <typename T>
const T* shownValue(const brenk::AsyncValue<T>& value) {
  return value.valueOrNull();
}

}  // namespace

// The subscriptions come before rebuild(), when the widget members are still null.
// refreshContent(), refreshLists() and refreshTeam() each return at once in that state, so a
// listener that fires early does no harm, and the rebuild() at the end does the first real fill.
PropertiesScreen::PropertiesScreen(brenk::ProviderContainer& container, ShellRouting routing, BackNavigation back,
                                   QWidget* parent)
    : QWidget(parent), container_(container), routing_(std::move(routing)), back_(std::move(back)) {
  setObjectName(QStringLiteral("propertiesScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  frameHost_ = new QWidget(this);
  auto* hostColumn = new QVBoxLayout(frameHost_);
  hostColumn->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frameHost_);
  // The page has no useful size of its own yet, so the first width mode comes from the parent's
  // window. Without a parent it stays wide until resizeEvent() measures again.
  if (parent && parent->window()) compact_ = isMobileWidth(parent->window()->width());

  properties_ = container_.listen(propertiesProvider, this, [this](const auto&) { refreshContent(); });
  paginated_ = container_.listen(paginatedPropertiesProvider, this, [this](const auto&) { refreshContent(); });
  filtered_ = container_.listen(filteredPropertiesProvider, this, [this](const auto&) { refreshLists(); });
  recentWatch_ = container_.listen(recentPropertiesProvider, this, [this](const auto&) { refreshLists(); });
  teamWatch_ = container_.listen(teamPropertiesProvider, this, [this](const auto&) { refreshTeam(); });
  route_ = container_.listen(activeRouteLocationProvider, this, [this](const QString&) { publishActions(); });
  // Colours are written into style sheets and icons as they are built, so a theme change needs new
  // widgets and not just a repaint.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { rebuild(); });
  rebuild();
}

// Replaces the frame and points every widget member into the new one. The refresh calls must stay
// at the end, because they write to the lists, stacks and hosts created above them.
void PropertiesScreen::rebuild() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  // Read before replaceBody() swaps out the frame that holds the old field, so text typed by the
  // user survives a theme or width change. On the first build there is no field and the text is
  // empty.
  const QString search = filters_ ? filters_->searchField()->text() : QString();
  QVBoxLayout* column = brenk::replaceBody(*frameHost_, frame_, 0);
  auto* content = new QWidget;
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  content_ = new QStackedWidget(content);
  contentColumn->addWidget(content_);
  // The old spinner or error view belonged to the old tree. replaceBody() in refreshContent() is
  // given this pointer, so it must not still name a widget from there.
  state_ = nullptr;
  auto* stateHost = new QWidget(content_);
  stateHost->setObjectName(QStringLiteral("propertiesStateHost"));
  new QVBoxLayout(stateHost);
  stateHost->layout()->setContentsMargins(0, 0, 0, 0);
  // The state host has to be page 0 and main_, added further down, page 1: refreshContent()
  // switches between them by number.
  content_->addWidget(stateHost);

  main_ = new QWidget(content_);
  auto* mainColumn = new QVBoxLayout(main_);
  mainColumn->setContentsMargins(0, 0, 0, 0);
  mainColumn->setSpacing(compact_ ? 8 : 24);
  filters_ = new PropertiesSearchFilters(container_, compact_, main_);
  {
    // Restoring the text is not typing. With signals blocked, the handlers connected to the field
    // do not treat it as a new search.
    const QSignalBlocker block(filters_->searchField());
    filters_->searchField()->setText(search);
  }
  mainColumn->addWidget(filters_);
  switcherHost_ = new QWidget(main_);
  auto* switcherColumn = new QVBoxLayout(switcherHost_);
  switcherColumn->setContentsMargins(0, 0, 0, 0);
  // A null switcher makes refreshTeam() build a new one even when the number of tabs has not
  // changed.
  switcher_ = nullptr;
  mainColumn->addWidget(switcherHost_);
  pages_ = new QStackedWidget(main_);
  pages_->setObjectName(QStringLiteral("propertiesPages"));
  mainColumn->addWidget(pages_, 1);

  // The row and paging callbacks are handed to other widgets, so each checks this pointer and does
  // nothing once the page is gone.
  QPointer<PropertiesScreen> self(this);
  PropertiesListActions actions;
  actions.rows.view = [self](const std::shared_ptr<brenk::Property>& property) {
    if (self) self->openProperty(property);
  };
  actions.rows.more = [self](const std::shared_ptr<brenk::Property>& property, QPoint at) {
    if (self) self->showPropertyActions(property, at);
  };
  actions.add = [self] {
    if (self) self->showAddPropertyDialog();
  };
  // A copy that adds the two paging callbacks for paged_; the plain `actions` given to the other
  // lists leaves them empty.
  PropertiesListActions paging = actions;
  paging.nextPage = [self] {
    if (self) brenk::spawn(self->container_.notifier(paginatedPropertiesProvider).loadNextPage());
  };
  paging.previousPage = [self] {
    if (self) brenk::spawn(self->container_.notifier(paginatedPropertiesProvider).loadPreviousPage());
  };
  paged_ = new PaginatedPropertiesList(compact_, paging, pages_);
  residential_ = new PropertiesList(compact_, actions, pages_);
  residential_->setObjectName(QStringLiteral("residentialPropertiesList"));
  commercial_ = new PropertiesList(compact_, actions, pages_);
  commercial_->setObjectName(QStringLiteral("commercialPropertiesList"));
  recent_ = new RecentPropertiesList(compact_, actions.rows, pages_);
  teamPage_ = new QStackedWidget(pages_);
  // Page 0 is the spinner and page 1 the team list; refreshTeam() picks between them by these
  // numbers.
  teamPage_->addWidget(pageSpinner(teamPage_));
  team_ = new PropertiesList(compact_, actions, teamPage_);
  team_->setObjectName(QStringLiteral("teamPropertiesList"));
  teamPage_->addWidget(team_);
  // The order here is the tab order, since a tab's index is passed straight to setCurrentIndex().
  // Team stays last: with four tabs, indexes 0 to 3 still match their pages and page 4 is simply
  // not offered.
  for (QWidget* page : {static_cast<QWidget*>(paged_), static_cast<QWidget*>(residential_),
                        static_cast<QWidget*>(commercial_), static_cast<QWidget*>(recent_),
                        static_cast<QWidget*>(teamPage_)}) {
    pages_->addWidget(page);
  }
  content_->addWidget(main_);

  // The narrow layout draws its own header and a 16 pixel inset on the scaffold background; the
  // wide one leaves the framing to ContentLayout.
  if (compact_) {
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(buildMobileHeader());
    auto* inset = new QWidget(page);
    inset->setObjectName(QStringLiteral("propertiesCompactBody"));
    inset->setAttribute(Qt::WA_StyledBackground);
    inset->setStyleSheet(QStringLiteral("#propertiesCompactBody { background: %1; }")
                             .arg(cssColor(brenk::currentTheme().scaffoldBackground)));
    auto* insetColumn = new QVBoxLayout(inset);
    insetColumn->setContentsMargins(16, 16, 16, 16);
    insetColumn->addWidget(content);
    pageColumn->addWidget(inset, 1);
    column->addWidget(page);
  } else {
    column->addWidget(new ContentLayout(content, std::nullopt, frame_));
  }
  (void)cs;
  // Forgetting the last state forces refreshContent() to fill the new, empty state host or switch
  // to the data page. Otherwise an unchanged "data" or "loading" would look already shown and be
  // skipped.
  shownState_.clear();
  // This also creates the tab switcher and puts the new page stack back on the current tab.
  refreshTeam();
  refreshContent();
  refreshLists();
  // The wide and narrow layouts publish different actions, so a rebuild has to publish them again.
  publishActions();
}

QWidget* PropertiesScreen::buildMobileHeader() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("propertiesMobileHeader"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setFixedHeight(44);
  bar->setStyleSheet(QStringLiteral("#propertiesMobileHeader { border-bottom: 1px solid %1; }")
                         .arg(cssColor(brenk::currentTheme().dividerColor)));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 0, 4, 0);
  auto* backButton = pageIconButton(PageGlyph::arrowBack, QStringLiteral("Back"), cs.onSurface, 20, bar);
  backButton->setObjectName(QStringLiteral("propertiesBack"));
  connect(backButton, &QToolButton::clicked, this, [this] {
    // Both callbacks may be empty, as they are with the default argument. Then, or when there is
    // nothing to go back to, the press goes to the dashboard, and without a `go` callback it does
    // nothing.
    if (back_.canGoBack && back_.canGoBack() && back_.goBack) {
      back_.goBack();
    } else if (routing_.go) {
      routing_.go(QStringLiteral("/dashboard"), {});
    }
  });
  row->addWidget(backButton);
  row->addStretch(1);
  return bar;
}

// The Retry press runs the given callback, which is copied into the connection so that it outlives
// this call. It is called without a check, so it must not be empty.
QWidget* PropertiesScreen::errorView(const QString& message, std::function<void()> retry) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* button = pageButton(QStringLiteral("Retry"), "filled");
  button->setObjectName(QStringLiteral("propertiesRetry"));
  connect(button, &QPushButton::clicked, this, [retry] { retry(); });
  auto* view = pageMessage(PageGlyph::error, cs.error, message, QString(), button);
  view->setObjectName(QStringLiteral("errorView"));
  return view;
}

// Chooses one of four states from the two providers, the whole list ahead of the server page. For
// example, when the whole list has loaded and the page has neither value nor error, the result is
// "loading"; if the whole list then fails, "error-all" wins even if the page has data.
void PropertiesScreen::refreshContent() {
  if (!content_) return;
  const auto all = container_.read(propertiesProvider);
  const auto page = container_.read(paginatedPropertiesProvider);
  QString wanted;
  QString message;
  std::function<void()> retry;
  QPointer<PropertiesScreen> self(this);
  // An error counts once no load is running. During a retry the provider falls through to the next
  // checks: an older value keeps the page going, and no value gives the spinner.
  if (all.hasError() && !all.isLoading()) {
    wanted = QStringLiteral("error-all");
    message = QStringLiteral("Error loading properties: ") + all.errorText();
    retry = [self] {
      if (self) brenk::spawn(self->container_.notifier(propertiesProvider).refresh());
    };
  } else if (!all.hasValue()) {
    wanted = QStringLiteral("loading");
  } else if (page.hasError() && !page.isLoading()) {
    wanted = QStringLiteral("error-page");
    message = QStringLiteral("Error loading paginated properties: ") + page.errorText();
    retry = [self] {
      if (self) brenk::spawn(self->container_.notifier(paginatedPropertiesProvider).refresh());
    };
  } else if (!page.hasValue()) {
    wanted = QStringLiteral("loading");
  } else {
    wanted = QStringLiteral("data");
  }
  // An unchanged "loading" or "data" is left alone, so repeated notifications do not replace the
  // spinner. Errors are rebuilt each time because the same state can come with a new message.
  if (wanted != shownState_ || wanted.startsWith(QStringLiteral("error"))) {
    shownState_ = wanted;
    auto* host = content_->widget(0);
    if (wanted == QStringLiteral("data")) {
      content_->setCurrentIndex(1);
    } else {
      QVBoxLayout* column = brenk::replaceBody(*host, state_, 0);
      column->addWidget(wanted == QStringLiteral("loading") ? pageSpinner() : errorView(message, retry), 1);
      content_->setCurrentIndex(0);
    }
  }
  // Done outside the state change, since a new page of results arrives while the state stays
  // "data". A value kept behind the spinner or an error view is passed on too, so the list is
  // current when it is shown again.
  if (const PaginatedPropertiesResult* result = shownValue(page)) paged_->setResult(*result);
}

// Residential and commercial are split from one filtered list, so the search and filters affect
// both, while the recent list has a provider of its own. Checking residential_ is enough for all
// three lists, as rebuild() creates them together before it calls this.
void PropertiesScreen::refreshLists() {
  if (!residential_) return;
  const PropertyList filtered = container_.read(filteredPropertiesProvider);
  residential_->setProperties(properties::propertiesOfType(filtered, brenk::PropertyType::residential));
  commercial_->setProperties(properties::propertiesOfType(filtered, brenk::PropertyType::commercial));
  recent_->setProperties(container_.read(recentPropertiesProvider));
}

// Updates the Team page and, when its list changes the number of tabs, replaces the switcher. A
// team list that is missing, whether still loading or failed, counts as empty.
void PropertiesScreen::refreshTeam() {
  if (!switcherHost_) return;
  const auto value = container_.read(teamPropertiesProvider);
  const PropertyList* teamList = value.valueOrNull();
  const PropertyList team = teamList ? *teamList : PropertyList();
  const int wanted = properties::wantedTabCount(team);
  // The second test covers the call from rebuild(), where the count may be the same but the
  // switcher is gone.
  if (wanted != tabCount_ || !switcher_) {
    // The selected tab has to be settled first, because the new switcher is built with it and the
    // page stack is then moved to it.
    currentTab_ = properties::tabAfterCountChange(currentTab_, wanted);
    tabCount_ = wanted;
    if (switcher_) switcher_->deleteLater();
    QPointer<PropertiesScreen> self(this);
    QStringList labels;
    for (int i = 0; i < tabCount_; ++i) labels << properties::propertiesTabLabel(i, compact_);
    switcher_ = new PropertiesTabSwitcher(labels, currentTab_, compact_, [self](int index) {
      if (self) self->selectTab(index);
    }, switcherHost_);
    switcherHost_->layout()->addWidget(switcher_);
    pages_->setCurrentIndex(currentTab_);
  }
  // The spinner is for a first load. A reload that still has its old list keeps showing it, and a
  // failed load without a list goes to page 1 with an empty one.
  teamPage_->setCurrentIndex(value.isLoading() && !teamList ? 0 : 1);
  team_->setProperties(team);
}

// Indexes outside the current tabs are ignored: with four tabs, 4 changes nothing although the
// stack has a fifth page. After a press the switcher has already marked the button, and setting
// the same index again has no effect.
void PropertiesScreen::selectTab(int index) {
  if (index < 0 || index >= tabCount_) return;
  currentTab_ = index;
  if (switcher_) switcher_->setSelected(index);
  pages_->setCurrentIndex(index);
}

// Runs after each rebuild and on each change of the route. The actions are handed over together
// with the page's own route, and their callbacks check that the page still exists.
void PropertiesScreen::publishActions() {
  QPointer<PropertiesScreen> self(this);
  struct Button {
    QString label;
    char16_t glyph;
    const char* name;
    std::function<void()> run;
  };
  const Button filter{QStringLiteral("Filter"), PageGlyph::filter, "propertiesFilterAction", [self] {
                        if (self) self->showFilterDialog();
                      }};
  const Button add{QStringLiteral("Add Property"), PageGlyph::add, "propertiesAddAction", [self] {
                     if (self) self->showAddPropertyDialog();
                   }};
  // Each button is a filled one in the primary colour, 36 high, its icon 16 before its label.
  const auto view = [](const QList<Button>& buttons) {
    // The buttons are captured by value because this function is stored in the action and can be
    // called after publishActions() has returned and its locals are gone.
    return [buttons](QObject* parent) -> QObject* {
      auto* row = new QWidget(qobject_cast<QWidget*>(parent));
      auto* layout = new QHBoxLayout(row);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(8);
      for (const Button& b : buttons) {
        auto* button = pageButton(b.label, "filled", b.glyph, row);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setIconSize(QSize(16, 16));
        button->setMinimumHeight(36);
        const std::function<void()> run = b.run;
        // Using the button as context ends the connection with the button, while `run` itself
        // guards against a page that has gone.
        QObject::connect(button, &QPushButton::clicked, button, [run] { run(); });
        layout->addWidget(button);
      }
      return row;
    };
  };
  QList<PageAction> actions;
  if (compact_) {
    // The narrow app bar shows one page action: both buttons go in it.
    PageAction both;
    both.tooltip = QStringLiteral("Filter, Add Property");
    both.owner = this;
    both.makeView = view({filter, add});
    actions << both;
  } else {
    // The wide bar gets two separate actions, each drawing a row of one button and with its label
    // as tooltip.
    for (const Button& b : {filter, add}) {
      PageAction one;
      one.tooltip = b.label;
      one.owner = this;
      one.makeView = view({b});
      actions << one;
    }
  }
  publishPageActions(container_, this, kPropertiesRoute, std::move(actions));
}

// Opens the menu without waiting for a choice and returns it, or null when there is no property.
// The handlers hold the shared pointer, so the record stays alive even if the lists are refilled
// while the menu is open.
QMenu* PropertiesScreen::showPropertyActions(const std::shared_ptr<brenk::Property>& property, QPoint at) {
  if (!property) return nullptr;
  // Closes an earlier menu so that two are not open together. Menus delete themselves on close,
  // and the QPointer then turns null, so a finished menu is not touched here.
  if (menu_) menu_->close();
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("propertyActionsMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<PropertiesScreen> self(this);
  QAction* view = menu->addAction(brenk::iconFontIcon(PageGlyph::visibility, cs.onSurface, 20), QStringLiteral("View Details"));
  QAction* edit = menu->addAction(brenk::iconFontIcon(PageGlyph::edit, cs.onSurface, 20), QStringLiteral("Edit Property"));
  QAction* remove =
      menu->addAction(brenk::iconFontIcon(PageGlyph::deleteIcon, cs.onSurface, 20), QStringLiteral("Delete Property"));
  connect(view, &QAction::triggered, this, [self, property] {
    if (self) self->openProperty(property);
  });
  connect(edit, &QAction::triggered, this, [self, property] {
    if (self) EditPropertyDialog::open(self->container_, property, self);
  });
  connect(remove, &QAction::triggered, this, [self, property] {
    if (self) DeletePropertyDialog::open(self->container_, property, self);
  });
  menu_ = menu;
  // A press at (300, 200) asks for the menu at (200, 200). The point is in screen coordinates, and
  // Qt may shift the menu to keep it on the screen.
  menu->popup(QPoint(at.x() - 100, at.y()));
  return menu;
}

AddPropertyDialog* PropertiesScreen::showAddPropertyDialog() { return AddPropertyDialog::open(container_, this); }

FilterDialog* PropertiesScreen::showFilterDialog() {
  auto* dialog = new FilterDialog(container_, window());
  dialog->open();
  return dialog;
}

// The record travels with the route, which lets the property's own page open without loading it:
// id "a1" goes to "/properties/a1" with this pointer as the extra value.
void PropertiesScreen::openProperty(const std::shared_ptr<brenk::Property>& property) {
  if (!property || !routing_.go) return;
  routing_.go(QStringLiteral("/properties/") + property->id, property);
}

void PropertiesScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Measured on the window and not on the page, so it agrees with the constructor and does not
  // depend on what else shares the window.
  const bool compact = isMobileWidth(window()->width());
  if (compact == compact_) return;
  // Must be set before rebuild(), which reads it throughout. The check above then stops resizes
  // caused by the new layout from starting another rebuild.
  compact_ = compact;
  rebuild();
}

}  // namespace kestrova
