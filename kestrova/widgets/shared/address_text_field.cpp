/*
 * A text field that searches addresses while the user types and offers the matches in a floating
 * list below it. An edit passes through textChanged, which drops an outdated choice and debounces
 * a call to searchFor; its result either opens the list through showList or closes it. A press on
 * a row goes to pick, which uses the row number as an index into suggestions_. listOpen_ records
 * whether the list is wanted, while the popup itself may be hidden for a time, and the event
 * filter keeps it attached to the field as the surroundings move.
 */
#include "kestrova/widgets/shared/address_text_field.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/see_through_window.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/go_api_controller.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/shared/modern_text_field.h"

namespace kestrova {

namespace {

constexpr int kListGap = 8;
constexpr int kListMaxHeight = 200;
constexpr int kListStateHeight = 60;
constexpr int kSuggestionSecondLineRole = Qt::UserRole + 1;
constexpr char16_t kCheckCircleGlyph = 0xE86C;

// Text put into the field for a choice: the full address, else the display address, else nothing.
// The list prefers the display address, so the field can show a longer text than the row that was
// pressed.
QString textOf(const brenk::Address& address) {
  if (address.fullAddress) return *address.fullAddress;
  return address.displayAddress.value_or(QString());
}

// The search used unless another is set. The query is taken by value because the coroutine frame
// must own it across the wait.
QCoro::Task<QList<brenk::Address>> controllerSearch(QString query) {
  QCoro::Task<QList<brenk::Address>> searching =
      brenk::globalProviderContainer().notifier(goApiControllerProvider).searchAddresses(query);
  const QList<brenk::Address> found = co_await std::move(searching);
  co_return QList<brenk::Address>(found);
}

// One suggestion: the display address (else the full one, else "Unknown Address") in medium
// weight and, when it differs, the full address under it, smaller and dimmed.
class SuggestionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The height depends on whether the row has a second line: 40 without, 56 with. fill adds up
  // these heights to size the popup, so a change here changes the popup too.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return {200, index.data(kSuggestionSecondLineRole).toString().isEmpty() ? 40 : 56};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const brenk::ThemeData& t = brenk::currentTheme();
    const brenk::ColorScheme& cs = t.colorScheme;
    // The view uses the same painter for all rows, so font and pen changes have to be undone at
    // the end.
    p->save();
    const QRect r = option.rect;
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, faded(cs.onSurface, 0.06));
    QFont first = t.textTheme.bodyMedium.toFont(option.font);
    first.setWeight(QFont::Medium);
    const QFont second = t.textTheme.bodySmall.toFont(option.font);
    const QString line2 = index.data(kSuggestionSecondLineRole).toString();
    const QRect text = r.adjusted(16, 6, -16, -6);
    p->setFont(first);
    p->setPen(cs.onSurface);
    // With a second line the text area is split in half. For a 56 pixel row at y 0 the area starts
    // at 6 and is 44 high: the first line sits at the bottom of a box from 6 to 27, the second at
    // the top of a box starting at 29. That keeps the two lines close together around the middle.
    const QRect top = line2.isEmpty() ? text : QRect(text.left(), text.top(), text.width(), text.height() / 2);
    p->drawText(top, Qt::AlignLeft | (line2.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom),
                QFontMetrics(first).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    if (!line2.isEmpty()) {
      p->setFont(second);
      p->setPen(cs.onSurfaceVariant);
      p->drawText(QRect(text.left(), text.center().y() + 2, text.width(), text.height() / 2),
                  Qt::AlignLeft | Qt::AlignTop, QFontMetrics(second).elidedText(line2, Qt::ElideRight, text.width()));
    }
    p->restore();
  }
};

}  // namespace

// The floating list: a frameless window that never takes the focus, so the field keeps it.
class AddressSuggestionsPopup : public QWidget {
 public:
  // The popup has no parent widget, so the field that creates it must delete it. The callback gets
  // the pressed row's number.
  explicit AddressSuggestionsPopup(std::function<void(int)> onChoose)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
        onChoose_(std::move(onChoose)) {
    setObjectName(QStringLiteral("addressSuggestions"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("addressSuggestionsCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("#addressSuggestionsCard { background: %1; border: 1px solid %2; "
                                        "border-radius: 12px; }")
                             .arg(cssColor(cs.surface), cssColor(cs.outlineVariant)));
    auto* inner = new QVBoxLayout(card_);
    inner->setContentsMargins(0, 4, 0, 4);
    inner->setSpacing(0);
    ring_ = new QWidget(card_);
    ring_->setFixedHeight(kListStateHeight);
    auto* ringRow = new QHBoxLayout(ring_);
    ringRow->addWidget(new brenk::ProgressRing(20, 2.5, cs.primary, ring_), 0, Qt::AlignCenter);
    inner->addWidget(ring_);
    empty_ = new QLabel(QStringLiteral("No addresses found"), card_);
    empty_->setObjectName(QStringLiteral("addressNoResults"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFixedHeight(kListStateHeight);
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(cs.onSurfaceVariant)));
    inner->addWidget(empty_);
    model_ = new QStandardItemModel(this);
    list_ = new QListView(card_);
    list_->setObjectName(QStringLiteral("addressSuggestionList"));
    list_->setModel(model_);
    list_->setItemDelegate(new SuggestionDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setMouseTracking(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the list.
    list_->viewport()->installEventFilter(this);
    inner->addWidget(list_);
    column->addWidget(card_);
    // The radius matches the card's border-radius in the style sheet above.
    brenk::setUpSeeThroughWindow(this, brenk::roundedWindowShape(12));
  }

  // Rebuilds the rows in the order of the suggestions, because a row number is later used as an
  // index into that list. Exactly one of ring, empty label and list is made visible; while loading
  // the ring wins even if there are rows.
  void fill(bool loading, const QList<brenk::Address>& suggestions, int width) {
    model_->clear();
    for (const brenk::Address& address : suggestions) {
      const QString first = address.displayAddress   ? *address.displayAddress
                            : address.fullAddress ? *address.fullAddress
                                                  : QStringLiteral("Unknown Address");
      auto* item = new QStandardItem(first);
      if (address.fullAddress && address.fullAddress != address.displayAddress) {
        item->setData(*address.fullAddress, kSuggestionSecondLineRole);
      }
      // Standard items are editable by default.
      item->setEditable(false);
      model_->appendRow(item);
    }
    ring_->setVisible(loading);
    empty_->setVisible(!loading && suggestions.isEmpty());
    list_->setVisible(!loading && !suggestions.isEmpty());
    int content = kListStateHeight;
    if (!loading && !suggestions.isEmpty()) {
      content = 0;
      for (int row = 0; row < model_->rowCount(); ++row) content += list_->sizeHintForRow(row);
    }
    // The card's inner margins and border and the window's edge around the rows.
    setFixedSize(width, std::min(kListMaxHeight, content + 8 + 2 + 2 + 2));
  }

  QListView* list() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Chosen on the press, before anything else can move the focus.
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
      const QModelIndex index = list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      if (index.isValid() && onChoose_) onChoose_(index.row());
      // The press is consumed even when it hits no row, so the list view never starts a selection
      // of its own.
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  std::function<void(int)> onChoose_;
  QWidget* card_;
  QWidget* ring_;
  QLabel* empty_;
  QStandardItemModel* model_;
  QListView* list_;
};

AddressTextField::AddressTextField(QString label, QString hint, bool required, QWidget* parent,
                                   Debouncer::Options debounce, char16_t glyph,
                                   std::chrono::milliseconds focusLossDelay)
    : QWidget(parent), debouncer_(debounce), search_(controllerSearch) {
  setObjectName(QStringLiteral("addressTextField"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(fieldLabelRow(glyph, label, required, this));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("addressEdit"));
  edit_->setPlaceholderText(hint);
  edit_->setAccessibleName(label);
  styleFilledInput(edit_);
  edit_->installEventFilter(this);
  layout->addWidget(edit_);
  // The ring is a child of the line edit but in no layout, so it is placed by hand whenever the
  // edit is resized or the trailing marks are refreshed.
  ring_ = new brenk::ProgressRing(16, 2, brenk::currentTheme().colorScheme.primary, edit_);
  ring_->hide();
  checkAction_ = edit_->addAction(brenk::iconFontIcon(kCheckCircleGlyph, brenk::currentTheme().colorScheme.primary, 20),
                                  QLineEdit::TrailingPosition);
  checkAction_->setObjectName(QStringLiteral("addressChosenMark"));
  checkAction_->setVisible(false);
  focusLoss_.setSingleShot(true);
  focusLoss_.setInterval(focusLossDelay);
  // The delay gives a press on the list time to be handled before the list goes away. The focus is
  // tested again when the timer fires, since the field may have regained it.
  connect(&focusLoss_, &QTimer::timeout, this, [this] {
    if (!edit_->hasFocus()) closeList();
  });
  connect(edit_, &QLineEdit::textChanged, this, &AddressTextField::textChanged);
}

// The scheduled callback holds a plain pointer to the field, so it is cancelled first; the
// parentless popup has to be deleted by hand.
AddressTextField::~AddressTextField() {
  debouncer_.cancel();
  if (popup_) delete popup_.data();
}

QWidget* AddressTextField::suggestionsPopup() const { return popup_.data(); }

// Runs for typed and for programmatic changes, since textChanged reports both. The query is the
// trimmed text, so outer spaces alone don't undo a choice that has none.
void AddressTextField::textChanged(const QString& text) {
  const QString query = text.trimmed();
  // The choice survives as long as the text equals either of its two forms. Any other edit clears
  // it and reports an empty value, so the owner never keeps an address that the text no longer
  // shows.
  if (picked_ && query != picked_->fullAddress.value_or(QString()) &&
      query != picked_->displayAddress.value_or(QString())) {
    picked_.reset();
    refreshTrailing();
    if (onChanged_) onChanged_(std::nullopt);
  }
  // Comes before the branches, so a search scheduled for the previous text is dropped even when
  // the new text starts none.
  debouncer_.cancel();
  if (query.isEmpty()) {
    suggestions_.clear();
    closeList();
    return;
  }
  // A query of one or two characters starts no search and leaves an open list as it is; "Mai" is
  // long enough to schedule one.
  if (query.size() >= 3) {
    debouncer_.schedule([this, query] { brenk::spawn(searchFor(query)); });
  }
}

// Runs one search and decides what happens to the list. It is a coroutine, so the field may be
// gone after the wait; self is tested before any member is used again.
QCoro::Task<> AddressTextField::searchFor(QString query) {
  QPointer<AddressTextField> self = this;
  loading_ = true;
  refreshTrailing();
  // An open list switches to its ring; a closed one stays closed until there are results.
  if (listOpen_) showList();
  // A local copy keeps the function alive in the coroutine frame, even if search_ is replaced or
  // the field destroyed during the wait.
  Search search = search_;
  QList<brenk::Address> found;
  std::exception_ptr failure;
  try {
    QCoro::Task<QList<brenk::Address>> searching = search(query);
    found = co_await std::move(searching);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  loading_ = false;
  refreshTrailing();
  if (failure) {
    // A failed search is only logged; the user just sees the list close.
    brenk::logWarning(QStringLiteral("Address search failed: ") + brenk::errorText(failure));
    suggestions_.clear();
    closeList();
    co_return;
  }
  suggestions_ = found;
  // The focus matters because pick also changes the text and so can schedule a search. By the time
  // its result arrives the field has normally lost the focus, and the list must not open again
  // over a finished choice.
  if (!suggestions_.isEmpty() && edit_->hasFocus()) {
    showList();
  } else {
    closeList();
  }
}

// Turns a row into the chosen address. An index outside the current suggestions is ignored.
void AddressTextField::pick(int index) {
  if (index < 0 || index >= suggestions_.size()) return;
  closeList();
  // Must come before setText: that call runs textChanged, which would compare the new text with
  // the previous choice, clear it and report an empty value.
  picked_ = suggestions_.at(index);
  const QString text = textOf(*picked_);
  edit_->setText(text);
  QPointer<AddressTextField> self = this;
  // Puts the chosen text back if something has changed it by the next turn of the event loop.
  QTimer::singleShot(0, this, [self, text] {
    if (self && self->edit_->text() != text) self->edit_->setText(text);
  });
  if (onChanged_) onChanged_(picked_);
  refreshTrailing();
  edit_->clearFocus();
}

// Creates the popup on first use and reuses it later. It is filled before it is placed, so its
// size is settled, and listOpen_ is set before placeList, which does nothing while the flag is
// false. The width falls back to 300 while the edit has none.
void AddressTextField::showList() {
  if (!popup_) {
    popup_ = new AddressSuggestionsPopup([self = QPointer<AddressTextField>(this)](int row) {
      if (self) self->pick(row);
    });
  }
  popup_->fill(loading_, suggestions_, edit_->width() > 0 ? edit_->width() : 300);
  listOpen_ = true;
  watchAncestors();
  placeList();
}

void AddressTextField::closeList() {
  listOpen_ = false;
  if (popup_) popup_->hide();
}

// Puts the popup under the field, 8 pixels below its lower edge, and matches its width. It may be
// called at any time; without a wanted list it returns at once.
void AddressTextField::placeList() {
  if (!popup_ || !listOpen_) return;
  // The visible region is empty when the field is scrolled out of its container, although
  // isVisible still says true. Hiding the popup leaves listOpen_ set, so a later move or show
  // event brings it back.
  const bool onScreen = edit_->isVisible() && !edit_->visibleRegion().isEmpty();
  if (!onScreen) {
    popup_->hide();
    return;
  }
  const int height = edit_->height() > 0 ? edit_->height() : 56;
  popup_->move(edit_->mapToGlobal(QPoint(0, height + kListGap)));
  if (popup_->width() != edit_->width() && edit_->width() > 0) popup_->setFixedWidth(edit_->width());
  if (!popup_->isVisible()) popup_->show();
  popup_->raise();
}

// A widget gets no move event when only an ancestor moves, so the whole parent chain is filtered,
// starting with the edit itself. It runs at each showing, which picks up new ancestors after
// reparenting; watched_ avoids repeating the work for known ones.
void AddressTextField::watchAncestors() {
  for (QWidget* w = edit_; w; w = w->parentWidget()) {
    if (watched_.contains(w)) continue;
    w->installEventFilter(this);
    watched_ << w;
  }
}

bool AddressTextField::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
      // Deferred by a turn of the event loop, so the position is read after the pending layout
      // changes and not in the middle of them.
      if (listOpen_) QTimer::singleShot(0, this, [self = QPointer<AddressTextField>(this)] {
          if (self) self->placeList();
        });
      break;
    case QEvent::Hide:
      // Hides the popup but keeps listOpen_, so the Show case can restore it.
      if (popup_ && listOpen_) popup_->hide();
      break;
    case QEvent::FocusOut:
      // Only starts the timer; closing at once could take the list away under the mouse. FocusIn
      // stops it again.
      if (watched == edit_) focusLoss_.start();
      break;
    case QEvent::FocusIn:
      if (watched == edit_) focusLoss_.stop();
      break;
    default: break;
  }
  if (watched == edit_ && event->type() == QEvent::Resize) {
    ring_->move(edit_->width() - ring_->width() - 12, (edit_->height() - ring_->height()) / 2);
  }
  // The filter only observes: events pass on to the watched widgets.
  return QWidget::eventFilter(watched, event);
}

// The ring and the check mark share the right end of the field, so the mark waits until loading is
// over. For an edit of 300 by 56 and a ring of 16 the ring goes to x 272, y 20.
void AddressTextField::refreshTrailing() {
  ring_->setVisible(loading_);
  ring_->move(edit_->width() - ring_->width() - 12, (edit_->height() - ring_->height()) / 2);
  checkAction_->setVisible(!loading_ && picked_.has_value());
}

}  // namespace kestrova
