/*
 * Builds a window of sample controls with fixed contents, top to bottom: gradient strip, app bar,
 * rule, a two-by-two grid of panels and a caption line. The constructor does all the work and
 * connects no signals, so what a control shows comes from the values set here. Widgets are made
 * without a parent and get one when their layout is attached to a widget, which then owns them.
 * Icon colours are read from the current theme during construction, so a theme must be applied
 * before a gallery is made. Three member pointers let a test find the widgets it samples.
 */
#include "tests/brenk_common/widgets/control_gallery.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/gradient_config.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace testsupport {

using namespace brenk;

namespace {

// Plain text format keeps Qt from reading a caption or title as markup, so "<b>" would show as
// typed. The role goes into a dynamic property and must be Latin-1; with a null role the property
// is never set, as for "Notify" and "Compact".
QLabel* label(const QString& text, const char* role = nullptr) {
  auto* l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  if (role) l->setProperty("textRole", QString::fromLatin1(role));
  return l;
}

// The glyph is turned into an icon in the colour the theme has at the time of the call. The icon
// is made for 22 pixels and the button is told the same size, so keep the two numbers equal. The
// caller has to put the button into a layout, as it has no parent yet.
QToolButton* iconButton(char16_t glyph, const QString& tip) {
  auto* b = new QToolButton;
  b->setIcon(iconFontIcon(glyph, currentTheme().colorScheme.onSurfaceVariant, 22));
  b->setIconSize(QSize(22, 22));
  b->setToolTip(tip);
  return b;
}

// The title goes into the content layout first, so whatever a caller adds through contentLayout()
// lands below it.
AppCard* card(const QString& title) {
  auto* c = new AppCard;
  c->contentLayout()->addWidget(label(title, "title"));
  return c;
}

}  // namespace

ControlGallery::ControlGallery(const QString& caption, QWidget* parent) : QWidget(parent) {
  const ThemeData& theme = currentTheme();
  auto* root = new QVBoxLayout(this);
  // Without margins the gradient strip and the rule reach the window's edges; the bar, the grid
  // and the footer each set their own.
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // Header gradient and app bar.
  auto* header = new GradientBar(GradientPresets::oceanBreeze().toLinearGradient());
  header->setRadius(0);
  header->setFixedHeight(6);
  root->addWidget(header);
  auto* bar = new QWidget;
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(20, 10, 16, 10);
  barRow->addWidget(iconButton(IconGlyph::menu, QStringLiteral("Menu")));
  barRow->addWidget(label(QStringLiteral("Assessments"), "appBarTitle"));
  barRow->addSpacing(16);
  auto* search = new QLineEdit;
  search->setProperty("role", QStringLiteral("search"));
  search->setPlaceholderText(QStringLiteral("Search properties, claims, files"));
  search->addAction(iconFontIcon(IconGlyph::search, theme.colorScheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
  search->setMinimumWidth(320);
  barRow->addWidget(search);
  barRow->addStretch();
  auto* bell = iconButton(IconGlyph::notifications, QStringLiteral("Notifications"));
  barRow->addWidget(bell);
  auto* badge = new AppBadge(3, bell);
  // The badge is in no layout, so its place over the bell is set by hand, in the bell's own
  // coordinates.
  badge->move(22, 2);
  barRow->addWidget(iconButton(IconGlyph::settings, QStringLiteral("Settings")));
  auto* account = new QPushButton(QStringLiteral("New assessment"));
  // A filled button is painted in the primary colour, so its icon takes onPrimary instead of the
  // onSurfaceVariant used for the plain tool buttons.
  account->setIcon(iconFontIcon(IconGlyph::add, theme.colorScheme.onPrimary, 18));
  setButtonKind(account, ButtonKind::filled);
  barRow->addWidget(account);
  root->addWidget(bar);
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  root->addWidget(line);

  auto* body = new QWidget;
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(16, 12, 16, 16);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  // Stretch 1 gives the grid the spare height of the window, while the rows above and the footer
  // keep theirs.
  root->addWidget(body, 1);

  // Buttons, chips, pills, badges.
  auto* buttons = card(QStringLiteral("Actions"));
  auto* row1 = new QHBoxLayout;
  // Kept in a member because the gallery test compares a pixel of this button with the theme's
  // primary colour; it must stay enabled and of the filled kind for that.
  filledButton = new QPushButton(QStringLiteral("Save changes"));
  setButtonKind(filledButton, ButtonKind::filled);
  row1->addWidget(filledButton);
  // No kind is set here, so this one shows how a push button looks by default.
  row1->addWidget(new QPushButton(QStringLiteral("Outlined")));
  auto* textButton = new QPushButton(QStringLiteral("Text"));
  setButtonKind(textButton, ButtonKind::text);
  row1->addWidget(textButton);
  auto* raised = new QPushButton(QStringLiteral("Raised"));
  setButtonKind(raised, ButtonKind::raised);
  row1->addWidget(raised);
  auto* disabled = new QPushButton(QStringLiteral("Disabled"));
  setButtonKind(disabled, ButtonKind::filled);
  disabled->setEnabled(false);
  row1->addWidget(disabled);
  row1->addStretch();
  buttons->contentLayout()->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  auto* segments = new SegmentedButton({QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")});
  // Indexes start at 0, so 1 selects "Week", the middle segment, which has a neighbour on both
  // sides.
  segments->setCurrentIndex(1);
  row2->addWidget(segments);
  row2->addStretch();
  auto* fab = new QPushButton(QStringLiteral("Record"));
  fab->setIcon(iconFontIcon(IconGlyph::add, theme.components.buttons.fabForeground, 20));
  setButtonKind(fab, ButtonKind::fab);
  row2->addWidget(fab);
  buttons->contentLayout()->addLayout(row2);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(8);
  // The fields are text, checked and enabled: "Damage" is the checked chip and "Archived" the
  // disabled one. Each entry has to deduce to the same tuple type, here a const char* and two
  // bools, or the braced list does not compile.
  for (const auto& [text, on, enabled] : {std::tuple{"All", false, true}, std::tuple{"Damage", true, true},
                                          std::tuple{"Tender", false, true}, std::tuple{"Archived", false, false}}) {
    auto* chip = new AppChip(QString::fromLatin1(text));
    chip->setChecked(on);
    chip->setEnabled(enabled);
    chips->addWidget(chip);
  }
  chips->addStretch();
  buttons->contentLayout()->addLayout(chips);
  auto* pills = new QHBoxLayout;
  pills->setSpacing(6);
  // A pill is given a function from theme to colour, not a finished colour, so the choice is not
  // tied to the theme read above.
  pills->addWidget(new StatusPill(QStringLiteral("In review"), [](const ThemeData& t) { return semanticColors(t).statusReview; }));
  pills->addWidget(new StatusPill(QStringLiteral("Approved"), [](const ThemeData& t) { return semanticColors(t).statusDone; }));
  pills->addWidget(new StatusPill(QStringLiteral("Pending"), [](const ThemeData& t) { return semanticColors(t).statusPending; }));
  pills->addWidget(new StatusPill(QStringLiteral("Failed"), [](const ThemeData& t) { return semanticColors(t).statusFailed; }));
  pills->addSpacing(8);
  // Three sizes of content for the badge: two digits, four digits and no count at all.
  pills->addWidget(new AppBadge(12));
  pills->addWidget(new AppBadge(1500));
  pills->addWidget(new AppBadge());
  pills->addStretch();
  buttons->contentLayout()->addLayout(pills);
  buttons->contentLayout()->addStretch();
  grid->addWidget(buttons, 0, 0);

  // Fields and selection controls.
  auto* fields = card(QStringLiteral("Property details"));
  fieldsCard = fields;
  // Captions take rows 0 and 2 with their fields right below in rows 1 and 3; the notes in row 4
  // span both columns.
  auto* form = new QGridLayout;
  form->setHorizontalSpacing(12);
  form->setVerticalSpacing(8);
  auto* name = new QLineEdit(QStringLiteral("12 Harbour Street"));
  form->addWidget(label(QStringLiteral("Address"), "caption"), 0, 0);
  form->addWidget(name, 1, 0);
  auto* email = new QLineEdit(QStringLiteral("owner@example"));
  // The error look is switched on by hand through a property; nothing here checks the text of the
  // field.
  email->setProperty("error", true);
  form->addWidget(label(QStringLiteral("Owner e-mail"), "caption"), 0, 1);
  form->addWidget(email, 1, 1);
  auto* combo = new QComboBox;
  combo->addItems({QStringLiteral("Residential"), QStringLiteral("Commercial"), QStringLiteral("Industrial")});
  form->addWidget(label(QStringLiteral("Type"), "caption"), 2, 0);
  form->addWidget(combo, 3, 0);
  auto* rooms = new QSpinBox;
  rooms->setValue(4);
  // A fixed date, the same as in the calendar below, keeps the picture from changing with the day
  // it is taken.
  auto* date = new QDateEdit(QDate(2026, 3, 14));
  date->setCalendarPopup(true);
  auto* small = new QHBoxLayout;
  small->addWidget(rooms);
  small->addWidget(date, 1);
  form->addWidget(label(QStringLiteral("Rooms and inspection date"), "caption"), 2, 1);
  form->addLayout(small, 3, 1);
  auto* notes = new QTextEdit;
  notes->setPlaceholderText(QStringLiteral("Notes for the assessor"));
  // A text edit expands by default and would otherwise take the card's spare height.
  notes->setFixedHeight(56);
  form->addWidget(notes, 4, 0, 1, 2);
  fields->contentLayout()->addLayout(form);
  auto* checks = new QHBoxLayout;
  auto* c1 = new QCheckBox(QStringLiteral("Insured"));
  c1->setChecked(true);
  auto* c2 = new QCheckBox(QStringLiteral("Occupied"));
  auto* c3 = new QCheckBox(QStringLiteral("Partial"));
  c3->setTristate(true);
  c3->setCheckState(Qt::PartiallyChecked);
  auto* c4 = new QCheckBox(QStringLiteral("Locked"));
  c4->setEnabled(false);
  // Radio buttons under one parent exclude each other, so once both are in the card, choosing
  // "Imperial" clears "Metric".
  auto* r1 = new QRadioButton(QStringLiteral("Metric"));
  r1->setChecked(true);
  auto* r2 = new QRadioButton(QStringLiteral("Imperial"));
  // The element type is spelled out because the list mixes check boxes and radio buttons, from
  // which no common type can be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{c1, c2, c3, c4, r1, r2}) checks->addWidget(w);
  checks->addStretch();
  fields->contentLayout()->addLayout(checks);
  auto* controls = new QHBoxLayout;
  auto* sw1 = new ToggleSwitch;
  sw1->setChecked(true);
  auto* sw2 = new ToggleSwitch;
  controls->addWidget(sw1);
  controls->addWidget(label(QStringLiteral("Notify")));
  controls->addWidget(sw2);
  controls->addWidget(label(QStringLiteral("Compact")));
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setValue(60);
  controls->addWidget(slider, 1);
  fields->contentLayout()->addLayout(controls);
  auto* progress = new QProgressBar;
  // A progress bar runs from 0 to 100 by default, so this shows 42 percent.
  progress->setValue(42);
  fields->contentLayout()->addWidget(progress);
  fields->contentLayout()->addStretch();
  grid->addWidget(fields, 1, 0);

  // Tabs with a table and a list.
  auto* tabsCard = card(QStringLiteral("Scope of works"));
  auto* tabs = new QTabWidget;
  auto* table = new QTableWidget(4, 4);
  table->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Rate"), QStringLiteral("Total")});
  // The totals are plain text, worked out by hand: 12 at $48.00 gives $576.00. Change a quantity
  // or rate and its total must be changed too. The array's size must match the table's 4 by 4 and
  // the loop bounds.
  const char* rows[][4] = {{"Replace plasterboard", "12 m²", "$48.00", "$576.00"},
                           {"Paint ceiling", "24 m²", "$18.50", "$444.00"},
                           {"Carpet removal", "30 m²", "$9.00", "$270.00"},
                           {"Skip bin", "1", "$420.00", "$420.00"}};
  for (int r = 0; r < 4; ++r) {
    // The text holds "²", which takes two bytes in UTF-8; read as Latin-1 it would become two
    // wrong characters. The table takes ownership of the items.
    for (int c = 0; c < 4; ++c) table->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
  }
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setColumnWidth(0, 190);
  table->selectRow(1);
  // The first tab added becomes the current one, so a grab shows the table with its selected row;
  // the list appears only after a switch of tabs.
  tabs->addTab(table, QStringLiteral("Line items"));
  auto* list = new QListWidget;
  list->addItems({QStringLiteral("Kitchen"), QStringLiteral("Living room"), QStringLiteral("Bathroom")});
  list->setCurrentRow(0);
  tabs->addTab(list, QStringLiteral("Locations"));
  tabs->addTab(new QWidget, QStringLiteral("Documents"));
  tabsCard->contentLayout()->addWidget(tabs);
  grid->addWidget(tabsCard, 0, 1);

  // Calendar, group box and decoration cards.
  auto* lower = new QHBoxLayout;
  auto* calendar = new QCalendarWidget;
  calendar->setSelectedDate(QDate(2026, 3, 14));
  calendar->setCurrentPage(2026, 3);
  calendar->setFixedSize(320, 280);
  lower->addWidget(calendar);
  auto* side = new QVBoxLayout;
  auto* plain = card(QStringLiteral("Card"));
  plain->contentLayout()->addWidget(label(QStringLiteral("Plain card, clickable"), "caption"));
  plain->setInteractive(true);
  // The gallery test samples this card's fill near its right edge at half height, so keep that
  // spot free of content.
  plainCard = plain;
  auto* selected = card(QStringLiteral("Selected"));
  selected->setSelected(true);
  selected->contentLayout()->addWidget(label(QStringLiteral("Primary border"), "caption"));
  auto* elevated = card(QStringLiteral("Elevated"));
  elevated->setElevated(true);
  elevated->contentLayout()->addWidget(label(QStringLiteral("Raised look"), "caption"));
  auto* cards = new QHBoxLayout;
  cards->addWidget(plain);
  cards->addWidget(selected);
  cards->addWidget(elevated);
  side->addLayout(cards);
  auto* group = new QGroupBox(QStringLiteral("Header gradient"));
  auto* groupRow = new QVBoxLayout(group);
  // Taking addresses avoids copying the configurations, but needs each preset function to return a
  // reference to an object that outlives the loop.
  for (const GradientConfig* preset : {&GradientPresets::vibrantMesh(), &GradientPresets::sunsetGlow(),
                                       &GradientPresets::auroraBorealis()}) {
    auto* swatch = new GradientBar(preset->toLinearGradient());
    swatch->setFixedHeight(22);
    groupRow->addWidget(swatch);
  }
  side->addWidget(group);
  side->addStretch();
  lower->addLayout(side, 1);
  auto* lowerHost = new QWidget;
  // Setting the layout makes lowerHost the parent of the calendar, the cards and the group box
  // gathered so far.
  lowerHost->setLayout(lower);
  lower->setContentsMargins(4, 0, 0, 0);
  grid->addWidget(lowerHost, 1, 1);

  auto* footer = label(caption, "caption");
  // The gallery test reads the window ground 4 pixels from the left and bottom edges; these
  // margins keep the caption's text away from that point.
  footer->setContentsMargins(20, 0, 20, 8);
  root->addWidget(footer);
}

}  // namespace testsupport
