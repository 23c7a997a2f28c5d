/*
 * Stacks a header bar, a tab switcher and the selected tab's view in one column. A tab choice and
 * a company change both run rebuild(), which works out the tabs, corrects the selected index,
 * updates the switcher and replaces the view only if its label differs. The switcher is either a
 * row of buttons or one button that opens a sheet at the bottom of the window. A resize into the
 * other form or a theme change rebuilds the switcher alone. The builders rely on the index that
 * rebuild() has checked, so rebuild() has to run first.
 */
#include "vorta/screens/settings/settings_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "vorta/providers/company_providers.h"
#include "vorta/screens/settings/settings_glyphs.h"
#include "vorta/screens/settings/settings_parts.h"
#include "vorta/screens/settings/settings_tab_button.h"
#include "vorta/screens/settings/tabs/company_settings.h"
#include "vorta/screens/settings/tabs/security_settings.h"
#include "vorta/screens/settings/tabs/ui_customization.h"
#include "vorta/screens/settings/tabs/user_settings.h"
#include "vorta/widgets/shell_parts.h"
#include "vorta/widgets/snack_bar_host.h"

namespace vorta {

namespace {

using brenk::theme::withAlpha;

// The switcher's card: the low surface container in light mode, the surface at 5 % in dark.
QString switcherCardStyle(const QWidget* context) {
  const brenk::ThemeData& theme = brenk::themeFor(context);
  const auto& cs = theme.colorScheme;
  const bool dark = theme.brightness == brenk::Brightness::dark;
  // In light mode a scheme without the low container falls back to the plain surface colour.
  const QColor fill = dark ? withAlpha(cs.surface, 0.05) : (cs.surfaceContainerLow.isValid() ? cs.surfaceContainerLow : cs.surface);
  return QStringLiteral("QWidget#tab_switcher { background: %1; border-radius: 12px; }").arg(brenk::cssColor(fill));
}

// The switcher's card inside its 16 of horizontal margin; `card` gets the card itself.
QWidget* switcherCard(QWidget* parent, QWidget** card) {
  auto* outer = new QWidget(parent);
  auto* margin = new QHBoxLayout(outer);
  margin->setContentsMargins(16, 0, 16, 0);
  *card = new QWidget(outer);
  (*card)->setObjectName(QStringLiteral("tab_switcher"));
  (*card)->setAttribute(Qt::WA_StyledBackground);
  (*card)->setStyleSheet(switcherCardStyle(parent));
  margin->addWidget(*card);
  return outer;
}

}  // namespace

SettingsScreen::SettingsScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* parent)
    : QWidget(parent), container_(container), navigation_(std::move(navigation)) {
  setObjectName(QStringLiteral("vorta_settings_screen"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
  column_->addWidget(new SettingsHeaderBar(QStringLiteral("Settings"), navigation_, QStringLiteral("menu_button_settings"), this));
  // The callback ignores the value it is given: rebuild() reads the provider itself, so the first
  // build and later changes take the same path.
  companyWatch_ = container_.listen(companyProvider, this, [this](const auto&) { rebuild(); });
  // Fills the page now, without waiting for the company to change.
  rebuild();
  onWindowResize(this, [this] {
    // `wide_` holds the form last built, so equality with isMobile() means the wrong form is
    // showing: true and true is a wide row in a mobile window. Resizes within one form do nothing.
    if (wide_ == isMobile(this)) buildSwitcher();
  });
  // The switcher is drawn in the theme's colours.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { buildSwitcher(); });
}

// The list is made anew on each call and depends only on `hasCompany_`. Positions therefore shift:
// "Security" is at 1 without a company and at 2 with one. The factories hold a pointer to the
// container, which must outlive them, and they create views without a parent; rebuild() adopts the
// one it asks for.
QList<SettingsScreen::Tab> SettingsScreen::tabs() const {
  brenk::ProviderContainer* c = &container_;
  QList<Tab> out;
  out.append({QStringLiteral("Company"), settings_glyphs::business, [c] { return new CompanySettings(*c); }});
  if (hasCompany_) out.append({QStringLiteral("Users"), settings_glyphs::people, [c] { return new UserSettings(*c); }});
  out.append({QStringLiteral("Security"), settings_glyphs::shield, [c] { return new SecuritySettings(*c); }});
  out.append({QStringLiteral("UI"), settings_glyphs::palette, [c] { return new UICustomization(*c); }});
  return out;
}

QStringList SettingsScreen::tabLabels() const {
  QStringList labels;
  for (const Tab& tab : tabs()) labels << tab.label;
  return labels;
}

// Any index may be passed: rebuild() turns one outside the list into 0.
void SettingsScreen::selectTab(int index) {
  selected_ = index;
  rebuild();
}

// The order matters: the company decides the tabs, the tabs bound the index, and both the switcher
// and the view use that index.
void SettingsScreen::rebuild() {
  const auto company = container_.read(companyProvider);
  // Loading and failure count as having no company, and so does a finished read whose value is
  // null.
  hasCompany_ = !company.isLoading() && !company.hasError() && company.valueOrNull() && *company.valueOrNull();
  const QList<Tab> list = tabs();
  // With three tabs the valid indexes are 0 to 2, so a 3 left over from four tabs becomes 0, the
  // "Company" tab.
  if (selected_ < 0 || selected_ >= list.size()) selected_ = 0;
  // Tries to move the highlight within the existing buttons first and builds a new switcher only
  // if that is not possible.
  if (!selectInSwitcher(list)) buildSwitcher();
  const Tab& tab = list.at(selected_);
  // Compared by label, not by index, because the same tab can change position. The view then keeps
  // its state, such as text being typed.
  if (content_ && shownLabel_ == tab.label) return;
  // Another tab: its view starts afresh.
  if (content_) {
    column_->removeWidget(content_);
    content_->hide();
    // Deferred, so that a call which began inside the old view can still return through it.
    content_->deleteLater();
  }
  shownLabel_ = tab.label;
  content_ = tab.content();
  content_->setParent(this);
  column_->addWidget(content_, 1);
  // Qt hides a widget when its parent changes, so it has to be shown explicitly.
  content_->show();
}

// Gives false when the switcher must be built again: there is none yet, it has or needs the mobile
// form, or its tabs differ. The mobile form shows the selected tab's icon and label, so a new
// selection always rebuilds it.
bool SettingsScreen::selectInSwitcher(const QList<Tab>& list) {
  if (!switcher_ || !wide_ || isMobile(this)) return false;
  // Children are found in the order they were created, which is the order of the list, so index i
  // means the same tab in both.
  const QList<SettingsTabButton*> buttons = switcher_->findChildren<SettingsTabButton*>();
  if (buttons.size() != list.size()) return false;
  for (int i = 0; i < list.size(); ++i) {
    // All labels are checked before any button changes, so a refusal leaves the old switcher
    // untouched.
    if (buttons[i]->text() != list[i].label) return false;
  }
  for (int i = 0; i < list.size(); ++i) buttons[i]->setSelected(i == selected_);
  return true;
}

// Safe to call without rebuild() only after the first rebuild(): `selected_` was checked against
// the same `hasCompany_` that tabs() uses here.
void SettingsScreen::buildSwitcher() {
  wide_ = !isMobile(this);
  const QList<Tab> list = tabs();
  QWidget* next = wide_ ? buildDesktopTabSwitcher(list) : buildMobileTabSelector(list);
  if (switcher_) {
    column_->replaceWidget(switcher_, next);
    switcher_->hide();
    switcher_->deleteLater();
  } else {
    // Position 1 is right below the header bar. On the first build there is no view yet; it is
    // added after the switcher.
    column_->insertWidget(1, next);
  }
  switcher_ = next;
}

QWidget* SettingsScreen::buildDesktopTabSwitcher(const QList<Tab>& list) {
  QWidget* card = nullptr;
  QWidget* outer = switcherCard(this, &card);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(4);
  for (int i = 0; i < list.size(); ++i) {
    auto* button = new SettingsTabButton(list[i].label, i == selected_, card);
    button->setObjectName(QStringLiteral("settings_tab_") + list[i].label);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The index is captured by value. It stays right because a changed tab list leads to new
    // buttons.
    connect(button, &QPushButton::clicked, this, [this, i] { selectTab(i); });
    // Equal stretch gives each tab the same share of the width, whatever the length of its label.
    row->addWidget(button, 1);
  }
  return outer;
}

// One button stands for all tabs, with the icon, label and arrow laid out inside it as child
// widgets. `selected_` must be a valid index here.
QWidget* SettingsScreen::buildMobileTabSelector(const QList<Tab>& list) {
  const auto& cs = brenk::themeFor(this).colorScheme;
  QWidget* card = nullptr;
  QWidget* outer = switcherCard(this, &card);
  auto* cardRow = new QHBoxLayout(card);
  cardRow->setContentsMargins(0, 0, 0, 0);
  auto* selector = new QPushButton(card);
  selector->setObjectName(QStringLiteral("settings_tab_selector"));
  selector->setCursor(Qt::PointingHandCursor);
  selector->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; text-align: left; }"));
  auto* row = new QHBoxLayout(selector);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  const Tab& tab = list.at(selected_);
  auto* icon = new QLabel(selector);
  icon->setPixmap(brenk::iconFontIcon(tab.glyph, cs.onSurface, 20).pixmap(20, 20));
  row->addWidget(icon);
  auto* label = settingsText(tab.label, 15, QFont::Medium, cs.onSurface, selector);
  label->setObjectName(QStringLiteral("settings_tab_selected_label"));
  row->addWidget(label, 1);
  auto* arrow = new QLabel(selector);
  arrow->setPixmap(brenk::iconFontIcon(settings_glyphs::arrowDropDown, cs.primary, 24).pixmap(24, 24));
  row->addWidget(arrow);
  // A push button takes its size hint from its own text and icon, not from a layout inside it, so
  // without a fixed height the row could be cut off.
  selector->setFixedHeight(52);
  card->setFixedHeight(52);
  connect(selector, &QPushButton::clicked, this, &SettingsScreen::showTabSelectionSheet);
  cardRow->addWidget(selector);
  return outer;
}

// Lists the tabs in a frameless dialog at the lower edge of the window. The rows reflect the tabs
// and the selection at the moment of opening.
void SettingsScreen::showTabSelectionSheet() {
  // An earlier sheet is closed first, so two are not left open on top of each other.
  if (sheet_) sheet_->close();
  const auto& cs = brenk::themeFor(this).colorScheme;
  auto* sheet = new QDialog(window(), Qt::FramelessWindowHint | Qt::Dialog);
  sheet->setObjectName(QStringLiteral("tab_selection_sheet"));
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setModal(true);
  sheet->setStyleSheet(QStringLiteral("QDialog#tab_selection_sheet { background: %1; border-top-left-radius: 16px; "
                                      "border-top-right-radius: 16px; }")
                           .arg(brenk::cssColor(cs.surfaceContainerLow.isValid() ? cs.surfaceContainerLow : cs.surface)));
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 8, 0, 16);
  column->setSpacing(0);
  auto* head = new QHBoxLayout;
  head->setContentsMargins(20, 8, 8, 8);
  // The stretch of 1 lets the title take the free width and pushes the close button to the right
  // edge.
  head->addWidget(settingsText(QStringLiteral("Select Tab"), 18, QFont::DemiBold, cs.onSurface, sheet), 1);
  auto* close = new QToolButton(sheet);
  close->setObjectName(QStringLiteral("tab_sheet_close"));
  close->setAutoRaise(true);
  close->setToolTip(QStringLiteral("Close"));
  close->setIcon(brenk::iconFontIcon(settings_glyphs::close, cs.onSurface, 22));
  // Closing this way leaves the selection as it is.
  connect(close, &QToolButton::clicked, sheet, &QDialog::reject);
  head->addWidget(close);
  column->addLayout(head);
  auto* divider = new QWidget(sheet);
  divider->setFixedHeight(1);
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(brenk::cssColor(cs.outlineVariant)));
  column->addWidget(divider);
  const QList<Tab> list = tabs();
  for (int i = 0; i < list.size(); ++i) {
    const bool selected = i == selected_;
    auto* rowButton = new QPushButton(sheet);
    rowButton->setObjectName(QStringLiteral("tab_sheet_row_") + list[i].label);
    rowButton->setProperty("selected", selected);
    rowButton->setCursor(Qt::PointingHandCursor);
    rowButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 0; }")
                                 .arg(selected ? brenk::cssColor(withAlpha(cs.primary, 0.1)) : QStringLiteral("transparent")));
    // The row's content sits in an inner layout that the button's size hint ignores, so the height
    // is set by hand.
    rowButton->setMinimumHeight(52);
    auto* row = new QHBoxLayout(rowButton);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(16);
    auto* icon = new QLabel(rowButton);
    icon->setPixmap(brenk::iconFontIcon(list[i].glyph, selected ? cs.primary : cs.onSurfaceVariant, 22).pixmap(22, 22));
    row->addWidget(icon);
    row->addWidget(settingsText(list[i].label, 16, selected ? QFont::DemiBold : QFont::Normal,
                                selected ? cs.primary : cs.onSurface, rowButton),
                   1);
    if (selected) {
      auto* check = new QLabel(rowButton);
      check->setPixmap(brenk::iconFontIcon(settings_glyphs::check, cs.primary, 22).pixmap(22, 22));
      row->addWidget(check);
    }
    // With the sheet as context the connection ends with it. The tab is switched first, then the
    // sheet closes; choosing the current tab again keeps its view.
    connect(rowButton, &QPushButton::clicked, sheet, [this, sheet, i] {
      selectTab(i);
      sheet->accept();
    });
    column->addWidget(rowButton);
  }
  // Across the bottom of the window, as wide as it.
  QWidget* host = window();
  // The width is fixed before adjustSize(), which then settles the height, and the position needs
  // that height.
  sheet->setFixedWidth(host->width());
  sheet->adjustSize();
  // A dialog is placed in screen coordinates, hence the mapping. In a window 800 high, a sheet of
  // 300 starts at 500 and ends at the lower edge.
  sheet->move(host->mapToGlobal(QPoint(0, host->height() - sheet->height())));
  sheet_ = sheet;
  // Returns without waiting for a choice; the row buttons carry the result back through
  // selectTab().
  sheet->open();
}

}  // namespace vorta
