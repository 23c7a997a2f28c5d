/*
 * Builds the ticket search box with the type and status choices, either in one row or with the
 * choices moved to a sheet behind a button. An edit in the bar updates the bar's own filters and
 * then runs the matching callback, while the sheet reports nothing until it is applied or cleared.
 * The owner answers through setFilters, which writes to the controls with their signals blocked so
 * that the update does not come back as a new edit. The dropdowns carry filter values as item
 * data, with index 0 standing for no filter.
 */
#include "kestrova/screens/tickets/ticket_filter_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

constexpr char16_t kClearAllGlyph = 0xE0B8;  // clear_all

// The text is set before the caller connects to textChanged, so an initial search is not reported
// as an edit.
QLineEdit* ticketSearchField(const QString& text, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* search = new QLineEdit(parent);
  search->setObjectName(QStringLiteral("ticketSearch"));
  search->setPlaceholderText(QStringLiteral("Search tickets…"));
  search->addAction(brenk::iconFontIcon(PageGlyph::search, scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
  search->setClearButtonEnabled(true);
  search->setText(text);
  return search;
}

}  // namespace

// findData gives -1 for a type that is not listed, and std::max turns that into 0. So "BUG"
// selects index 1, while an unlisted type shows "All types" instead of an empty box.
QComboBox* makeTicketTypeDropdown(const std::optional<QString>& type, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("ticketTypeFilter"));
  box->addItem(QStringLiteral("All types"), QString());
  box->addItem(QStringLiteral("Bug"), QStringLiteral("BUG"));
  box->addItem(QStringLiteral("Task"), QStringLiteral("TASK"));
  box->setCurrentIndex(type ? std::max(0, box->findData(*type)) : 0);
  return box;
}

QComboBox* makeTicketStatusDropdown(const std::optional<brenk::ProcessingStatus>& status, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("ticketStatusFilter"));
  // -1 marks "no filter" and ticketStatusOf treats any negative value that way, so the numeric
  // values of the real statuses must stay at 0 or above.
  box->addItem(QStringLiteral("All statuses"), -1);
  for (const tickets::TicketStatusGroup& group : tickets::ticketStatusGroups()) {
    box->addItem(group.label, static_cast<int>(group.status));
  }
  box->setCurrentIndex(status ? std::max(0, box->findData(static_cast<int>(*status))) : 0);
  return box;
}

// The "All types" item holds a null string, which reads as empty and becomes nullopt. Callers
// therefore get either a real type or no value, not an empty string.
std::optional<QString> ticketTypeOf(const QComboBox& dropdown) {
  const QString value = dropdown.currentData().toString();
  if (value.isEmpty()) return std::nullopt;
  return value;
}

std::optional<brenk::ProcessingStatus> ticketStatusOf(const QComboBox& dropdown) {
  const int value = dropdown.currentData().toInt();
  if (value < 0) return std::nullopt;
  return static_cast<brenk::ProcessingStatus>(value);
}

TicketFilterBar::TicketFilterBar(const tickets::TicketFilters& filters, bool mobile, TicketFilterActions actions,
                                 QWidget* parent)
    : QWidget(parent), filters_(filters), mobile_(mobile), actions_(std::move(actions)) {
  setObjectName(mobile ? QStringLiteral("ticketFilterBarMobile") : QStringLiteral("ticketFilterBar"));
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  search_ = ticketSearchField(filters.search, this);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    filters_.search = text;
    if (actions_.searchChanged) actions_.searchChanged(text);
  });
  if (mobile) {
    row->addWidget(search_, 1);
    filterButton_ = pageIconButton(PageGlyph::tune, QStringLiteral("Filter"), scheme.onSurfaceVariant, 20, this);
    filterButton_->setObjectName(QStringLiteral("ticketFilterButton"));
    dot_ = new QWidget(filterButton_);
    dot_->setObjectName(QStringLiteral("ticketFilterDot"));
    dot_->setFixedSize(8, 8);
    dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(scheme.primary.name()));
    connect(filterButton_, &QToolButton::clicked, this, [this] { openFilterSheet(); });
    row->addWidget(filterButton_);
  } else {
    type_ = makeTicketTypeDropdown(filters.type, this);
    status_ = makeTicketStatusDropdown(filters.status, this);
    // The bar's copy is updated before the callback runs, so a callback that calls setFilters
    // finds the bar already holding the new choice.
    connect(type_, &QComboBox::currentIndexChanged, this, [this] {
      filters_.type = ticketTypeOf(*type_);
      if (actions_.typeChanged) actions_.typeChanged(filters_.type);
    });
    connect(status_, &QComboBox::currentIndexChanged, this, [this] {
      filters_.status = ticketStatusOf(*status_);
      if (actions_.statusChanged) actions_.statusChanged(filters_.status);
    });
    auto* clear = pageButton(QStringLiteral("Clear"), "text", kClearAllGlyph, this);
    clear->setObjectName(QStringLiteral("ticketClearFilters"));
    // Clearing only tells the owner. The fields here keep their contents until the owner passes
    // the emptied filters to setFilters.
    connect(clear, &QPushButton::clicked, this, [this] {
      if (actions_.clear) actions_.clear();
    });
    clear_ = clear;
    row->addWidget(search_, 2);
    row->addWidget(type_, 1);
    row->addWidget(status_, 1);
    row->addWidget(clear_);
  }
  // The controls already hold these values; this call is needed for the first visibility of the
  // "Clear" button or the dot, and for the dot's position.
  setFilters(filters);
}

void TicketFilterBar::setFilters(const tickets::TicketFilters& filters) {
  filters_ = filters;
  // Setting the text moves the cursor to the end, so an equal text is skipped. Otherwise an owner
  // that answers each keystroke with setFilters would disturb typing in the middle of a word.
  if (search_->text() != filters.search) {
    const QSignalBlocker block(search_);
    search_->setText(filters.search);
  }
  // type_, status_ and clear_ exist only in the wide form and dot_ only in the mobile one, so each
  // is tested for null before use.
  if (type_) {
    const QSignalBlocker block(type_);
    type_->setCurrentIndex(filters.type ? std::max(0, type_->findData(*filters.type)) : 0);
  }
  if (status_) {
    const QSignalBlocker block(status_);
    status_->setCurrentIndex(filters.status ? std::max(0, status_->findData(static_cast<int>(*filters.status))) : 0);
  }
  if (clear_) clear_->setVisible(filters.isActive());
  if (dot_) {
    dot_->setVisible(filters.hasTypeOrStatus());
    // Puts the 8 px dot 4 px from the top and right edges of the button's preferred size: a hint
    // of 36 px gives x = 24, and the dot ends at 32. The size hint is used because the constructor
    // gets here before the layout has set a width.
    dot_->move(filterButton_->sizeHint().width() - 8 - 8 + 4, 4);
  }
}

// Tests isHidden rather than isVisible, so the answer is right even while the bar or its window is
// not yet on screen.
bool TicketFilterBar::showsFilterDot() const { return dot_ && !dot_->isHidden(); }

// The sheet starts from the bar's current filters and gets the same callbacks. It does not write
// to filters_, so the dot and the next sheet follow an applied choice only after the owner calls
// setFilters. open() returns at once, and the sheet deletes itself when closed.
void TicketFilterBar::openFilterSheet() {
  auto* sheet = new TicketFilterSheet(filters_, actions_, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->open();
}

TicketFilterSheet::TicketFilterSheet(const tickets::TicketFilters& filters, TicketFilterActions actions,
                                     QWidget* parent)
    : QDialog(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("ticketFilterSheet"));
  setWindowTitle(QStringLiteral("Filters"));
  setModal(true);
  const auto& scheme = brenk::currentTheme().colorScheme;
  QColor headingColor = scheme.onSurface;
  headingColor.setAlpha(140);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(10);
  column->addWidget(pageText(QStringLiteral("Filters"), 16, 600, scheme.onSurface, this));
  auto heading = [&](const QString& text) {
    QLabel* label = pageText(text, 11, 600, headingColor, this);
    QFont f = label->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label->setFont(f);
    column->addWidget(label);
  };
  heading(QStringLiteral("TYPE"));
  type_ = makeTicketTypeDropdown(filters.type, this);
  type_->setMinimumHeight(40);
  column->addWidget(type_);
  heading(QStringLiteral("STATUS"));
  status_ = makeTicketStatusDropdown(filters.status, this);
  status_->setMinimumHeight(40);
  column->addWidget(status_);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  auto* clear = pageButton(QStringLiteral("Clear"), "outlined", 0, this);
  clear->setObjectName(QStringLiteral("ticketSheetClear"));
  auto* apply = pageButton(QStringLiteral("Apply"), "filled", 0, this);
  apply->setObjectName(QStringLiteral("ticketSheetApply"));
  buttons->addWidget(clear, 1);
  buttons->addWidget(apply, 1);
  column->addSpacing(8);
  column->addLayout(buttons);
  connect(clear, &QPushButton::clicked, this, &TicketFilterSheet::clearAll);
  connect(apply, &QPushButton::clicked, this, &TicketFilterSheet::apply);
}

// Reports both choices, type first, even if unchanged: "Bug" with "All statuses" gives
// typeChanged("BUG") and then statusChanged(nullopt). Choices and callbacks are copied to locals
// before closing, so a callback may rebuild the screen and destroy this sheet without affecting
// the call that follows.
void TicketFilterSheet::apply() {
  const std::optional<QString> type = ticketTypeOf(*type_);
  const std::optional<brenk::ProcessingStatus> status = ticketStatusOf(*status_);
  TicketFilterActions actions = actions_;
  accept();
  if (actions.typeChanged) actions.typeChanged(type);
  if (actions.statusChanged) actions.statusChanged(status);
}

// Resetting the dropdowns affects only the sheet, as nothing listens to them. The single clear
// callback does the real work, again from a local copy that outlives the sheet.
void TicketFilterSheet::clearAll() {
  TicketFilterActions actions = actions_;
  type_->setCurrentIndex(0);
  status_->setCurrentIndex(0);
  accept();
  if (actions.clear) actions.clear();
}

// Places the sheet at the bottom centre of the host window, at most 720 px wide and at least 240
// px high where the host has room. In a 1000 by 800 area with a height hint of 200 it becomes 720
// by 240, offset by 140 and 560 from the host's corner. Without a host it is sized but not moved.
void TicketFilterSheet::showEvent(QShowEvent* event) {
  QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
  const QSize area = dialogHostSize(host);
  const int width = std::min(area.width(), 720);
  const int height = std::min(area.height(), std::max(sizeHint().height(), 240));
  resize(width, height);
  if (host) {
    const QPoint origin = host->mapToGlobal(QPoint(0, 0));
    move(origin.x() + (area.width() - width) / 2, origin.y() + area.height() - height);
  }
  QDialog::showEvent(event);
}

}  // namespace kestrova
