/*
 * Provides a field that looks like a drop-down and a modal sheet with a search box and a list of
 * results. The field does not open the sheet itself: a click or key press emits openRequested, and
 * setValueText() shows the value it is given. The sheet does no searching of its own either; it
 * reports typing, Enter and scrolling through signals and takes each new list through
 * setResults(). Clicking a row stores its index and accepts the dialog, while the close button
 * rejects it.
 */
#include "kestrova/widgets/searchable_dropdown.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

namespace {

constexpr char16_t kSearchOffGlyph = 0xEA76;  // search_off

// A row that closes the sheet with its index when clicked.
class ChoiceRow : public QWidget {
 public:
  // Takes over the content widget as its child. The content is made transparent to the mouse so
  // that clicks on it land on the row, which handles them in one place.
  ChoiceRow(QWidget* content, std::function<void()> onClick, QWidget* parent)
      : QWidget(parent), onClick_(std::move(onClick)) {
    setObjectName(QStringLiteral("dropdownRow"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(this);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(content);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release must fall inside the row, so pressing and then dragging off it cancels the
    // choice.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

}  // namespace

DropdownSheet::DropdownSheet(const QString& label, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dropdownSheet"));
  setWindowTitle(label);
  setModal(true);
  const brenk::ThemeData& t = brenk::currentTheme();
  setStyleSheet(QStringLiteral("#dropdownSheet { background: %1; border-top-left-radius: 16px; "
                               "border-top-right-radius: 16px; }")
                    .arg(cssColor(t.colorScheme.surface)));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 8, 16, 0);
  layout->setSpacing(8);

  auto* handle = new QFrame(this);
  handle->setObjectName(QStringLiteral("dragHandle"));
  handle->setFixedSize(40, 4);
  handle->setStyleSheet(
      QStringLiteral("background: %1; border-radius: 2px;").arg(cssColor(t.colorScheme.outlineVariant)));
  layout->addWidget(handle, 0, Qt::AlignHCenter);

  auto* titleRow = new QHBoxLayout;
  auto* title = new QLabel(label, this);
  title->setObjectName(QStringLiteral("sheetTitle"));
  QFont titleFont = t.textTheme.titleLarge.toFont(font());
  titleFont.setWeight(QFont::Bold);
  title->setFont(titleFont);
  titleRow->addWidget(title, 1);
  close_ = kestrova::closeButton(this);
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  titleRow->addWidget(close_);
  layout->addLayout(titleRow);

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("dropdownSearch"));
  search_->setPlaceholderText(QStringLiteral("Search..."));
  search_->addAction(brenk::iconFontIcon(brenk::IconGlyph::search, t.colorScheme.onSurfaceVariant, 18),
                     QLineEdit::LeadingPosition);
  search_->setClearButtonEnabled(false);
  // The textEdited signal follows the user's typing but not setText(), so filling the box from
  // code starts no search.
  connect(search_, &QLineEdit::textEdited, this, &DropdownSheet::searchEdited);
  connect(search_, &QLineEdit::returnPressed, this, [this] { emit searchSubmitted(search_->text()); });
  layout->addWidget(search_);
  layout->addSpacing(8);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.outlineVariant)));
  layout->addWidget(divider);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("dropdownResults"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Passes on the position with its maximum, so the receiver can tell how near the end the list
  // is, for example to ask for more rows.
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { emit scrolled(value, scroll_->verticalScrollBar()->maximum()); });
  connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
    // A list shorter than the view can never be scrolled: it counts as scrolled to its end.
    if (maximum == 0) emit scrolled(0, 0);
  });
  layout->addWidget(scroll_, 1);
  // The sheet starts in the loading state, with no rows and the spinner, so "No results found"
  // does not flash up before the first results.
  setResults({}, true, true);
}

// Sizes the sheet as it is shown, to three quarters of the host's height and at most 720 wide,
// centred on the bottom edge. A host of 1200 by 800 gives 720 by 600, set 240 from the left and
// 200 from the top. Without a parent it is sized but not moved.
void DropdownSheet::showEvent(QShowEvent* event) {
  QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
  const QSize area = dialogHostSize(host);
  const int height = qRound(area.height() * 0.75);
  const int width = std::min(area.width(), 720);
  resize(width, height);
  if (host) {
    const QPoint origin = host->mapToGlobal(QPoint(0, 0));
    move(origin.x() + (area.width() - width) / 2, origin.y() + area.height() - height);
  }
  QDialog::showEvent(event);
  search_->setFocus();
}

// Replaces the whole list and takes ownership of the given widgets. Rows, or loading without rows,
// give the list, with a spinner at its end if there is more to come; no rows and no loading give
// the "No results found" panel, whatever hasMore says. A caller adding a page must pass the
// earlier rows again as new widgets, because the old ones go with the old list.
void DropdownSheet::setResults(std::vector<QWidget*> rows, bool loading, bool hasMore) {
  const brenk::ThemeData& t = brenk::currentTheme();
  // Read before the swap, so that a list grown by another page stays where the user had scrolled
  // to.
  const int keep = scroll_->verticalScrollBar()->value();
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("dropdownList"));
  auto* l = new QVBoxLayout(list_);
  l->setContentsMargins(0, 4, 0, 4);
  l->setSpacing(0);
  // These pointers lead into the old list, which setWidget() deletes below, so they are reset
  // before the new ones are filled in.
  rows_.clear();
  spinnerRow_ = nullptr;
  empty_ = nullptr;
  if (!rows.empty() || loading) {
    for (size_t i = 0; i < rows.size(); ++i) {
      // The row's position in the vector becomes the chosen index, so the caller must keep its
      // items in the same order as the widgets.
      const int index = int(i);
      auto* row = new ChoiceRow(rows[i], [this, index] { choose(index); }, list_);
      rows_.push_back(row);
      l->addWidget(row);
    }
    if (hasMore) {
      auto* spinner = new QProgressBar(list_);
      spinner->setObjectName(QStringLiteral("loadingRow"));
      // An equal minimum and maximum of 0 makes the progress bar a moving busy indicator.
      spinner->setRange(0, 0);
      spinner->setTextVisible(false);
      spinner->setFixedHeight(4);
      spinnerRow_ = spinner;
      l->addSpacing(12);
      l->addWidget(spinner);
      l->addSpacing(12);
    }
    // Takes the spare height, so a short list sits at the top and its rows are not stretched
    // apart.
    l->addStretch(1);
  } else {
    empty_ = new QWidget(list_);
    empty_->setObjectName(QStringLiteral("noResults"));
    auto* e = new QVBoxLayout(empty_);
    e->addStretch(1);
    const QColor disabled = t.colorScheme.onSurface;
    e->addWidget(iconLabel(kSearchOffGlyph, faded(disabled, 0.38), 64, empty_), 0, Qt::AlignHCenter);
    auto* text = new QLabel(QStringLiteral("No results found"), empty_);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(faded(disabled, 0.38))));
    e->addWidget(text);
    e->addStretch(1);
    l->addWidget(empty_, 1);
  }
  scroll_->setWidget(list_);  // the previous list is deleted
  // The scroll bar limits the value to its range, so a shorter list ends up at its own end.
  scroll_->verticalScrollBar()->setValue(keep);
}

void DropdownSheet::choose(int index) {
  // Stored before accept(), so that code reacting to the dialog's closing already finds the index.
  chosen_ = index;
  accept();
}

SearchableDropdownField::SearchableDropdownField(QString label, QString hint, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), hint_(std::move(hint)) {
  setObjectName(QStringLiteral("searchableDropdown"));
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* title = new QLabel(label_, this);
  QFont labelFont = t.textTheme.bodyMedium.toFont(font());
  labelFont.setWeight(QFont::Medium);
  title->setFont(labelFont);
  layout->addWidget(title);

  box_ = new QWidget(this);
  box_->setObjectName(QStringLiteral("dropdownBox"));
  box_->setAttribute(Qt::WA_StyledBackground);
  box_->setCursor(Qt::PointingHandCursor);
  // A plain widget takes no keyboard focus by default; with this the box can be reached by Tab or
  // click and gets the key presses that eventFilter() handles.
  box_->setFocusPolicy(Qt::StrongFocus);
  box_->installEventFilter(this);
  auto* row = new QHBoxLayout(box_);
  row->setContentsMargins(12, 10, 8, 10);
  text_ = new QLabel(box_);
  text_->setTextFormat(Qt::PlainText);
  row->addWidget(text_, 1);
  arrow_ = new QLabel(box_);
  row->addWidget(arrow_);
  layout->addWidget(box_);
  restyle();
}

// No value shows the hint, whereas an empty string counts as a value and shows as empty text.
void SearchableDropdownField::setValueText(std::optional<QString> text) {
  value_ = std::move(text);
  restyle();
}

void SearchableDropdownField::setFieldEnabled(bool enabled) {
  enabled_ = enabled;
  box_->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  restyle();
}

QString SearchableDropdownField::shownText() const { return text_->text(); }

// Turns a mouse release, or Return, Enter or Space, on the box into openRequested and consumes the
// event. While the field is disabled, events go on to the default handling and nothing is emitted.
bool SearchableDropdownField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_ && enabled_) {
    if (event->type() == QEvent::MouseButtonRelease) {
      emit openRequested();
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        emit openRequested();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Redraws the box, text and arrow from the current theme, value and enabled state, so the setters
// store their value first and then call this.
void SearchableDropdownField::restyle() {
  const brenk::ThemeData& t = brenk::currentTheme();
  const QColor disabled = faded(t.colorScheme.onSurface, 0.38);
  if (enabled_) {
    box_->setStyleSheet(QStringLiteral("#dropdownBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(cssColor(t.colorScheme.surfaceContainerLow), cssColor(t.colorScheme.outlineVariant)));
  } else {
    box_->setStyleSheet(QStringLiteral("#dropdownBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(cssColor(faded(disabled, 0.1)), cssColor(disabled)));
  }
  text_->setText(value_ ? *value_ : hint_);
  // Being disabled outranks having a value: a disabled field shows its value in the faded colour,
  // and an enabled one without a value shows the hint in the weaker variant colour.
  const QColor textColor = !enabled_ ? disabled : value_ ? t.colorScheme.onSurface : t.colorScheme.onSurfaceVariant;
  text_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(textColor)));
  arrow_->setPixmap(
      brenk::iconFontIcon(brenk::IconGlyph::expandMore, enabled_ ? t.colorScheme.onSurfaceVariant : disabled, 20)
          .pixmap(20, 20));
}

}  // namespace kestrova
