/*
 * Collects a prompt of limited length, typed or picked from the recent ones, and hands it to an
 * awaiting caller. A subscription to the history provider feeds showHistory(), which refills the
 * entries, the list and the page behind the toggle. Picking a row copies its full text into the
 * field, where limitLength() treats it like typed text. show() builds the dialog in the overlay
 * and completes with the trimmed text or with none. The rows of the list and entries_ must stay in
 * the same order, since a click finds its entry by row number.
 */
#include "kestrova/screens/assessments/widgets/run_detection_prompt_dialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/utils/clock.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/models/prompt_history_format.h"
#include "kestrova/services/providers/prompt_history_provider.h"

namespace kestrova {

namespace {
// Shown on the toggle while the history is closed; the edit glyph takes its place while it is
// open.
constexpr char16_t kRunPromptHistoryGlyph = 0xE889;
}

RunDetectionPromptDialog::RunDetectionPromptDialog(brenk::ProviderContainer& container, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("runDetectionPromptDialog"));
  setWindowTitle(QStringLiteral("What would you like to do?"));
  setAutoFillBackground(true);
  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);

  auto* titleRow = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("What would you like to do?"), this);
  QFont titleFont = title->font();
  titleFont.setPixelSize(20);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  toggle_ = new QToolButton(this);
  toggle_->setObjectName(QStringLiteral("promptHistoryToggle"));
  toggle_->setAutoRaise(true);
  toggle_->hide();
  titleRow->addWidget(title, 1);
  titleRow->addWidget(toggle_);
  column->addLayout(titleRow);

  panel_ = new QWidget(this);
  panel_->setFixedWidth(600);
  auto* panelColumn = new QVBoxLayout(panel_);
  panelColumn->setContentsMargins(0, 0, 0, 8);
  panelPages_ = new QStackedWidget(panel_);
  auto* loading = new QProgressBar(panelPages_);
  // An empty range makes Qt draw a busy indicator instead of a percentage.
  loading->setRange(0, 0);
  panelError_ = new QLabel(panelPages_);
  panelError_->setWordWrap(true);
  // Error text comes from elsewhere, so any markup in it is shown as written rather than
  // interpreted.
  panelError_->setTextFormat(Qt::PlainText);
  QPalette errorPalette = panelError_->palette();
  errorPalette.setColor(QPalette::WindowText, theme.colorScheme.error);
  panelError_->setPalette(errorPalette);
  auto* loaded = new QWidget(panelPages_);
  auto* loadedColumn = new QVBoxLayout(loaded);
  loadedColumn->setContentsMargins(0, 0, 0, 0);
  loadedColumn->addWidget(new QLabel(QStringLiteral("Recent Prompts:"), loaded));
  // showHistory() reaches this stack through the list's parent, so the list has to stay its direct
  // child, at index 0 with the empty label at 1.
  auto* box = new QStackedWidget(loaded);
  box->setFixedHeight(200);
  list_ = new QListWidget(box);
  list_->setObjectName(QStringLiteral("promptHistoryList"));
  list_->setWordWrap(true);
  list_->setTextElideMode(Qt::ElideRight);
  emptyHistory_ = new QLabel(QStringLiteral("No recent prompts"), box);
  emptyHistory_->setAlignment(Qt::AlignCenter);
  box->addWidget(list_);
  box->addWidget(emptyHistory_);
  loadedColumn->addWidget(box);
  // showHistory() picks these pages by number: 0 loading, 1 error, 2 loaded.
  panelPages_->addWidget(loading);
  panelPages_->addWidget(panelError_);
  panelPages_->addWidget(loaded);
  panelColumn->addWidget(panelPages_);
  panel_->hide();
  column->addWidget(panel_);

  field_ = new QPlainTextEdit(this);
  field_->setObjectName(QStringLiteral("runPromptField"));
  field_->setTabChangesFocus(true);  // Tab moves on to the next control, as in every field of a form
  field_->setFixedWidth(600);
  const QFontMetrics metrics(field_->font());
  // Room for eight lines plus 16 pixels: a line spacing of 17 gives 17 * 8 + 16 = 152.
  field_->setFixedHeight(metrics.lineSpacing() * 8 + 16);
  column->addWidget(field_);
  counter_ = new QLabel(QStringLiteral("0/%1").arg(kMaxPromptLength), this);
  counter_->setAlignment(Qt::AlignRight);
  column->addWidget(counter_);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setFlat(true);
  run_ = new QPushButton(QStringLiteral("Run"), this);
  // Enter in the prompt field still starts a new line, because the editor handles that key itself.
  run_->setDefault(true);
  actions->addWidget(cancel_);
  actions->addWidget(run_);
  column->addLayout(actions);

  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(run_, &QPushButton::clicked, this, &QDialog::accept);
  connect(toggle_, &QToolButton::clicked, this, [this] { setHistoryShown(!historyShown_); });
  connect(field_, &QPlainTextEdit::textChanged, this, [this] { limitLength(); });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int row = list_->row(item);
    // row() gives -1 for an item that is not in the list, which would be an invalid index into
    // entries_.
    if (row < 0 || row >= entries_.size()) return;
    // Replaces whatever was typed. The change signal fires here, so an overlong entry is cut and
    // the counter is brought up to date.
    field_->setPlainText(entries_[row].content);
    setHistoryShown(false);
  });
  // Subscribed only after all widgets exist, since showHistory() writes to the toggle, the pages
  // and the list and would use unset pointers if it ran earlier.
  history_ = container.listen(
      promptHistoryProvider, this,
      [this](const brenk::AsyncValue<QList<brenk::PromptHistory>>& value) { showHistory(value); }, true);
  setHistoryShown(false);
}

QString RunDetectionPromptDialog::promptText() const { return field_->toPlainText().trimmed(); }

// Cuts after the fact: a paste that brings the text to 5200 leaves its first 5000 and the counter
// at "5000/5000". The limit applies to the raw text, before promptText() trims it.
void RunDetectionPromptDialog::limitLength() {
  const QString text = field_->toPlainText();
  if (text.size() > kMaxPromptLength) {
    // Setting the text would emit textChanged and enter this method again. It also puts the cursor
    // at the start, so it is moved to the end afterwards.
    QSignalBlocker blocker(field_);
    field_->setPlainText(text.left(kMaxPromptLength));
    field_->moveCursor(QTextCursor::End);
  }
  counter_->setText(QStringLiteral("%1/%2").arg(field_->toPlainText().size()).arg(kMaxPromptLength));
}

void RunDetectionPromptDialog::showHistory(const brenk::AsyncValue<QList<brenk::PromptHistory>>& history) {
  // An error outweighs a value: a state that carries both counts as not loaded, which empties the
  // entries and hides the toggle.
  const bool loaded = history.hasValue() && !history.hasError();
  entries_ = loaded ? history.value() : QList<brenk::PromptHistory>();
  toggle_->setVisible(loaded && !entries_.isEmpty());
  if (history.hasError()) {
    panelError_->setText(QStringLiteral("Error loading history: ") + history.errorText());
    panelPages_->setCurrentIndex(1);
  } else if (!loaded) {
    panelPages_->setCurrentIndex(0);
  } else {
    panelPages_->setCurrentIndex(2);
  }
  list_->clear();
  // Read once, so that all rows are measured against the same moment.
  const brenk::DateTime now = brenk::Clock::global().now();
  for (const brenk::PromptHistory& entry : entries_) {
    auto* item = new QListWidgetItem(promptHistoryTitle(entry.content) + QStringLiteral("\nUsed ") +
                                     formatPromptUsedAt(entry.usedAt, now));
    item->setToolTip(entry.content);
    list_->addItem(item);
  }
  static_cast<QStackedWidget*>(list_->parentWidget())->setCurrentIndex(entries_.isEmpty() ? 1 : 0);
  // With the toggle gone the panel would lose its switch, so it closes too. isVisible() is also
  // false while the dialog itself is not on screen.
  if (!toggle_->isVisible() && historyShown_) setHistoryShown(false);
}

// The icon and the tooltip name what a click would bring, not what is showing. The constructor
// calls this with false to give the toggle its first icon, and adjustSize() lets the dialog grow
// or shrink with the panel.
void RunDetectionPromptDialog::setHistoryShown(bool shown) {
  historyShown_ = shown;
  panel_->setVisible(shown);
  const QColor colour = brenk::currentTheme().colorScheme.onSurfaceVariant;
  toggle_->setIcon(brenk::iconFontIcon(shown ? brenk::IconGlyph::edit : kRunPromptHistoryGlyph, colour));
  toggle_->setToolTip(shown ? QStringLiteral("Enter Prompt") : QStringLiteral("Recent Prompts"));
  adjustSize();
}

QCoro::Task<std::optional<QString>> RunDetectionPromptDialog::show(brenk::ProviderContainer& container,
                                                                   QWidget* context) {
  // Over the window like the workspace's other dialogs: a tap outside it gives none.
  brenk::ProviderContainer* holders = &container;
  // The factory holds the container by pointer, so the container must still exist when the dialog
  // is built.
  return brenk::showOverlayDialog<QString>(
      context, [holders](QWidget*, brenk::OverlayComplete<QString> complete) -> QWidget* {
        // Made without a parent: the overlay takes it in as a child rather than a window.
        auto* dialog = new RunDetectionPromptDialog(*holders);
        // "Run" with a blank field completes with an empty string, which callers can tell apart
        // from the nullopt of a reject.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, complete](int result) {
          complete(result == QDialog::Accepted ? std::optional<QString>(dialog->promptText()) : std::nullopt);
        });
        return dialog;
      });
}

}  // namespace kestrova
