/*
 * Lets the user edit an assessment's name, description, category, weather and inspection date in a
 * modal dialog, and sends the changes to the server. The constructor builds the frame, buildForm
 * the fields; until saving, the edits live only in the widgets and in selectedDate_. handleSave
 * checks the name and starts save, which compares values() with the assessment and sends the
 * difference. The AI rewrite of name or description also runs as a coroutine. Both set a busy flag
 * and call refreshBusy, which locks the controls until the flag is cleared, and both check that
 * the dialog still exists after waiting.
 */
#include "kestrova/screens/dashboard/edit_assessment_dialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/ai/interfaces/ai_service_access.h"
#include "brenk_common/ai/rewrite_service.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/api/assessments_api.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr int kEditDialogNarrowWidth = 768;
// Asks for the theme at each use instead of keeping a copy, so a dialog opened after a theme
// change is built in the new colours.
const brenk::ColorScheme& dialogScheme() { return brenk::currentTheme().colorScheme; }

}  // namespace

EditAssessmentDialog::EditAssessmentDialog(brenk::ProviderContainer& container,
                                           std::shared_ptr<brenk::Assessment> assessment,
                                           std::function<void()> onUpdated, QWidget* parent)
    : QDialog(parent), container_(container), assessment_(std::move(assessment)), onUpdated_(std::move(onUpdated)) {
  setObjectName(QStringLiteral("editAssessmentDialog"));
  setWindowTitle(QStringLiteral("Edit Assessment"));
  setModal(true);
  // The dialog deletes itself once closed, which is why the coroutines below watch it through a
  // QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  // The date and fullScreen_ must be set before buildForm runs, because it shows the one and takes
  // its margins from the other.
  selectedDate_ = assessment_->dateInspected;
  const QSize host = dialogHostSize(parent);
  // Decided once, from the host's size at opening: a host 767 wide gets the full-screen layout,
  // one 768 wide the framed one.
  fullScreen_ = host.width() < kEditDialogNarrowWidth;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Either branch adds its close button to closers_, so the connections below and refreshBusy need
  // not know which layout was built.
  if (fullScreen_) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editAppBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    auto* close = closeButton(bar);
    closers_ << close;
    row->addWidget(close);
    row->addWidget(pageText(QStringLiteral("Edit Assessment"), 18, 600, dialogScheme().onSurface, bar), 1);
    column->addWidget(bar);
    column->addWidget(pageDivider(Qt::Horizontal, this));
  } else {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("editHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector keeps the background and the rounded corners on the header
    // itself, so its child widgets don't take them on.
    header->setStyleSheet(QStringLiteral("QWidget#editHeader { background: %1; border-top-left-radius: 16px; "
                                         "border-top-right-radius: 16px; }")
                              .arg(cssColor(dialogScheme().surfaceContainerLow)));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 18, 16, 18);
    row->setSpacing(12);
    auto* tile = new QLabel(header);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(brenk::iconFontIcon(PageGlyph::edit, dialogScheme().onPrimary, 22).pixmap(22, 22));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(cssColor(dialogScheme().primary)));
    row->addWidget(tile);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(pageText(QStringLiteral("Edit Assessment"), 18, 700, dialogScheme().onSurface, header));
    titles->addWidget(pageText(QStringLiteral("Update assessment details and information"), 13, 400,
                               dialogScheme().onSurfaceVariant, header));
    row->addLayout(titles, 1);
    auto* close = closeButton(header);
    closers_ << close;
    row->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(header);
  }
  auto* scroll = new QScrollArea(this);
  // The form follows the width of the scroll area, so only its height scrolls; the header and the
  // buttons sit outside and stay in view.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(buildForm());
  column->addWidget(scroll, 1);
  column->addWidget(pageDivider(Qt::Horizontal, this));
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(fullScreen_ ? 16 : 24, 12, fullScreen_ ? 16 : 24, 12);
  buttons->addStretch(1);
  cancel_ = pageButton(QStringLiteral("Cancel"), "text", 0, this);
  cancel_->setObjectName(QStringLiteral("editCancel"));
  save_ = pageButton(QStringLiteral("Save Changes"), "filled", 0, this);
  save_->setObjectName(QStringLiteral("editSave"));
  // refreshBusy empties the button's text while saving; the minimum width keeps the button from
  // collapsing around the ring.
  save_->setMinimumWidth(130);
  // A layout inside the button centres the ring on it, where it takes the place of the text during
  // a save.
  auto* saveRow = new QHBoxLayout(save_);
  saveRow->setContentsMargins(0, 0, 0, 0);
  saveRing_ = new brenk::ProgressRing(18, 2.5, dialogScheme().onPrimary, save_);
  saveRow->addWidget(saveRing_, 0, Qt::AlignCenter);
  saveRing_->hide();
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  column->addLayout(buttons);

  for (QToolButton* close : closers_) connect(close, &QToolButton::clicked, this, &QDialog::reject);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &EditAssessmentDialog::handleSave);

  if (fullScreen_) {
    resize(host);
  } else {
    // Leaves 32 in all around the dialog in a low window: a host 700 high gives 668, one 900 high
    // gives the full 700. The width comes out as 600, since this branch has a host of at least
    // 768.
    resize(std::min(600, host.width() - 32), std::min(700, host.height() - 32));
  }
  // Comes last because refreshBusy touches nearly every control, those made by buildForm included.
  refreshBusy();
}

// Shows the dialog and returns at once, without waiting for an answer. The returned pointer is
// good only until the dialog closes, so a caller that keeps it should hold it in a QPointer.
EditAssessmentDialog* EditAssessmentDialog::open(brenk::ProviderContainer& container,
                                                 std::shared_ptr<brenk::Assessment> assessment,
                                                 std::function<void()> onUpdated, QWidget* parent) {
  // The top-level window becomes the parent, so the success message can still be shown there after
  // the dialog has closed. Without a parent, errors and warnings appear on the dialog itself and
  // the success message is left out.
  auto* dialog = new EditAssessmentDialog(container, std::move(assessment), std::move(onUpdated),
                                          parent ? parent->window() : nullptr);
  // Qualified because the static open of this class hides QDialog::open().
  dialog->QDialog::open();
  return dialog;
}

QWidget* EditAssessmentDialog::sectionTitle(char16_t glyph, const QString& text, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(pageIcon(glyph, dialogScheme().primary, 18, box));
  row->addWidget(pageText(text, 14, 600, dialogScheme().onSurface, box));
  row->addStretch(1);
  return box;
}

QWidget* EditAssessmentDialog::buildForm() {
  // Made without a parent; the scroll area takes ownership when the constructor passes the form to
  // setWidget.
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("editForm"));
  auto* column = new QVBoxLayout(form);
  const int m = fullScreen_ ? 16 : 24;
  column->setContentsMargins(m, m, m, m);
  column->setSpacing(8);
  // Makes a rewrite button with a hidden ring centred over its icon and hands the ring back
  // through the pointer, so that refreshBusy can swap icon and ring.
  const auto rewriteButton = [&](QWidget** ring) {
    auto* button = pageIconButton(PageGlyph::sparkle, QStringLiteral("Rewrite by AI"), dialogScheme().primary, 20, form);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    *ring = new brenk::ProgressRing(18, 2.5, dialogScheme().primary, button);
    layout->addWidget(*ring, 0, Qt::AlignCenter);
    (*ring)->hide();
    // The fixed size keeps the row from shifting when the icon is taken away during a rewrite.
    button->setFixedSize(36, 36);
    return button;
  };

  column->addWidget(sectionTitle(PageGlyph::assignment, QStringLiteral("Assessment Name"), form));
  auto* nameRow = new QHBoxLayout;
  name_ = new QLineEdit(assessment_->name.value_or(QString()), form);
  name_->setObjectName(QStringLiteral("editName"));
  name_->setPlaceholderText(QStringLiteral("Enter assessment name"));
  rewriteName_ = rewriteButton(&nameRing_);
  rewriteName_->setObjectName(QStringLiteral("rewriteName"));
  nameRow->addWidget(name_, 1);
  nameRow->addWidget(rewriteName_);
  column->addLayout(nameRow);
  nameError_ = pageText(QStringLiteral("Assessment name is required"), 12, 400, dialogScheme().error, form);
  nameError_->setObjectName(QStringLiteral("editNameError"));
  nameError_->hide();
  column->addWidget(nameError_);
  column->addSpacing(16);

  column->addWidget(sectionTitle(PageGlyph::description, QStringLiteral("Description"), form));
  auto* descriptionRow = new QHBoxLayout;
  description_ = new QPlainTextEdit(assessment_->description.value_or(QString()), form);
  description_->setObjectName(QStringLiteral("editDescription"));
  description_->setTabChangesFocus(true);  // Tab moves on to the next control, as in every field of a form
  description_->setPlaceholderText(QStringLiteral("Enter assessment description (optional)"));
  const int line = description_->fontMetrics().lineSpacing();
  // Between two and three lines are visible: with a line spacing of 16 the field is 52 to 72 high,
  // and longer text scrolls inside it.
  description_->setMinimumHeight(line * 2 + 20);
  description_->setMaximumHeight(line * 3 + 24);
  rewriteDescription_ = rewriteButton(&descriptionRing_);
  rewriteDescription_->setObjectName(QStringLiteral("rewriteDescription"));
  descriptionRow->addWidget(description_, 1);
  descriptionRow->addWidget(rewriteDescription_, 0, Qt::AlignTop);
  column->addLayout(descriptionRow);
  column->addSpacing(16);

  auto* pair = new QHBoxLayout;
  pair->setSpacing(16);
  auto* categoryColumn = new QVBoxLayout;
  categoryColumn->setSpacing(8);
  categoryColumn->addWidget(sectionTitle(PageGlyph::list, QStringLiteral("Category"), form));
  category_ = new QComboBox(form);
  category_->setObjectName(QStringLiteral("editCategory"));
  category_->setPlaceholderText(QStringLiteral("Select category"));
  for (const auto& option : editCategoryOptions(assessment_->category)) category_->addItem(option.label, option.value);
  // With no category, or one that findData can't find, the index is -1: the box shows its
  // placeholder and values() leaves the category unset.
  category_->setCurrentIndex(assessment_->category ? category_->findData(*assessment_->category) : -1);
  categoryColumn->addWidget(category_);
  auto* weatherColumn = new QVBoxLayout;
  weatherColumn->setSpacing(8);
  weatherColumn->addWidget(sectionTitle(PageGlyph::star, QStringLiteral("Weather"), form));
  weather_ = new QComboBox(form);
  weather_->setObjectName(QStringLiteral("editWeather"));
  weather_->setPlaceholderText(QStringLiteral("Select weather"));
  for (const QString& option : editWeatherOptions(assessment_->weather)) weather_->addItem(option, option);
  weather_->setCurrentIndex(assessment_->weather ? weather_->findData(*assessment_->weather) : -1);
  weatherColumn->addWidget(weather_);
  pair->addLayout(categoryColumn, 1);
  pair->addLayout(weatherColumn, 1);
  column->addLayout(pair);
  column->addSpacing(16);

  column->addWidget(sectionTitle(PageGlyph::calendar, QStringLiteral("Date Inspected"), form));
  date_ = new QPushButton(form);
  date_->setObjectName(QStringLiteral("editDate"));
  date_->setIcon(brenk::iconFontIcon(PageGlyph::calendar, dialogScheme().onSurfaceVariant, 18));
  date_->setMinimumHeight(40);
  connect(date_, &QPushButton::clicked, this, &EditAssessmentDialog::selectDate);
  column->addWidget(date_);
  column->addStretch(1);

  connect(rewriteName_, &QToolButton::clicked, this, &EditAssessmentDialog::rewriteName);
  connect(rewriteDescription_, &QToolButton::clicked, this, &EditAssessmentDialog::rewriteDescription);
  // Fills in the button's text and colour for the starting date, so it has to follow the creation
  // of date_.
  setSelectedDate(selectedDate_);
  return form;
}

QString EditAssessmentDialog::dateText() const {
  if (!selectedDate_) return QStringLiteral("Select inspection date");
  // The stored moment is turned into local time before its day is taken, so 23:30 UTC on 4 March
  // reads as "Mar 05" at UTC+1. The C locale keeps the month names English on every system.
  return QLocale::c().toString(selectedDate_->toQDateTime().toLocalTime().date(), QStringLiteral("MMM dd, yyyy"));
}

// Changes the date and the button together; without a date the prompt text is drawn in a fainter
// colour, like a placeholder.
void EditAssessmentDialog::setSelectedDate(std::optional<brenk::DateTime> date) {
  selectedDate_ = date;
  date_->setText(dateText());
  const QColor ink = selectedDate_ ? dialogScheme().onSurface : faded(dialogScheme().onSurfaceVariant, 0.6);
  date_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; color: %1; }").arg(cssColor(ink)));
}

// Reads the fields as they stand, without checking them. An unselected box leaves its value unset,
// whereas a cleared description is returned as an empty string.
AssessmentEditValues EditAssessmentDialog::values() const {
  AssessmentEditValues v;
  v.name = name_->text();
  v.description = description_->toPlainText();
  if (category_->currentIndex() >= 0) v.category = category_->currentData().toString();
  if (weather_->currentIndex() >= 0) v.weather = weather_->currentData().toString();
  v.dateInspected = selectedDate_;
  return v;
}

// Brings the controls in line with the busy flags, so it must be called after each change to
// saving_, rewritingName_ or rewritingDescription_.
void EditAssessmentDialog::refreshBusy() {
  const bool busy = isBusy();
  for (QToolButton* close : closers_) close->setEnabled(!busy);
  // The text fields are locked as well, so the answer of a rewrite can't overwrite something typed
  // while it was running. The list's type is spelled out because the pointers have different
  // types.
  for (QWidget* w : std::initializer_list<QWidget*>{cancel_, save_, rewriteName_, rewriteDescription_, category_,
                                                    weather_, date_, name_, description_}) {
    w->setEnabled(!busy);
  }
  save_->setText(saving_ ? QString() : QStringLiteral("Save Changes"));
  saveRing_->setVisible(saving_);
  nameRing_->setVisible(rewritingName_);
  descriptionRing_->setVisible(rewritingDescription_);
  rewriteName_->setIcon(rewritingName_ ? QIcon() : brenk::iconFontIcon(PageGlyph::sparkle, dialogScheme().primary, 20));
  rewriteDescription_->setIcon(rewritingDescription_ ? QIcon()
                                                     : brenk::iconFontIcon(PageGlyph::sparkle, dialogScheme().primary, 20));
}

// Opens a calendar on top of the dialog and returns; the chosen day arrives later through the
// accepted signal.
void EditAssessmentDialog::selectDate() {
  if (isBusy()) return;
  const QDate today = QDate::currentDate();
  // Taken in local time, as in dateText, so the calendar starts from the same day that the button
  // shows.
  const std::optional<QDate> chosen =
      selectedDate_ ? std::optional<QDate>(selectedDate_->toQDateTime().toLocalTime().date()) : std::nullopt;
  const DatePickerRange range = datePickerRange(chosen, today);
  picker_ = new QDialog(this);
  picker_->setObjectName(QStringLiteral("datePicker"));
  picker_->setAttribute(Qt::WA_DeleteOnClose);
  picker_->setWindowTitle(QStringLiteral("Date Inspected"));
  auto* column = new QVBoxLayout(picker_);
  auto* calendar = new QCalendarWidget(picker_);
  calendar->setObjectName(QStringLiteral("datePickerCalendar"));
  calendar->setDateRange(range.first, range.last);
  calendar->setSelectedDate(range.start);
  column->addWidget(calendar);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, picker_);
  column->addWidget(box);
  connect(box, &QDialogButtonBox::accepted, picker_, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, picker_, &QDialog::reject);
  // A double click or Enter on a day accepts it, just as the OK button does.
  connect(calendar, &QCalendarWidget::activated, picker_, &QDialog::accept);
  QPointer<EditAssessmentDialog> self(this);
  connect(picker_, &QDialog::accepted, this, [self, calendar, chosen] {
    if (!self) return;
    const QDate picked = calendar->selectedDate();
    // Confirming the day already set leaves selectedDate_ alone, so a stored time of day is kept:
    // 14:30 on 4 March stays 14:30 when 4 March is picked again.
    if (!chosen || picked != *chosen) self->setSelectedDate(inspectionDate(picked));
  });
  picker_->open();
}

void EditAssessmentDialog::handleSave() {
  if (isBusy()) return;
  // A name made up only of spaces counts as missing; the dialog then stays open with the error
  // line and nothing is sent.
  if (name_->text().trimmed().isEmpty()) {
    nameError_->show();
    name_->setProperty("error", true);
    // A style sheet rule that depends on a property is not applied again when the property
    // changes, so the style is taken off and put back.
    name_->style()->unpolish(name_);
    name_->style()->polish(name_);
    return;
  }
  nameError_->hide();
  name_->setProperty("error", false);
  brenk::spawn(save());
}

// Relies on handleSave for the busy and name checks. The flag is set before the first co_await, so
// a second click finds the dialog busy.
QCoro::Task<> EditAssessmentDialog::save() {
  QPointer<EditAssessmentDialog> self(this);
  saving_ = true;
  refreshBusy();
  // What is needed across the waits is held in locals, because the members are gone if the dialog
  // is deleted meanwhile. The container itself has to outlive the request.
  brenk::ProviderContainer* container = &container_;
  std::shared_ptr<brenk::Assessment> assessment = assessment_;
  std::function<void()> onUpdated = onUpdated_;
  QString failure;
  try {
    // The fields are read here, before the first co_await, while the dialog surely exists.
    const brenk::Json changes = assessmentEditChanges(*assessment, values());
    // With no differences neither the client nor the server is asked, and the code goes on as
    // after a successful update.
    if (!changes.empty()) {
      QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
      std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
      const AssessmentsApi api(http);
      QCoro::Task<brenk::Assessment> saving = api.update(assessment->id, changes);
      (void)co_await std::move(saving);
    }
  } catch (...) {
    // The error is kept as text so that the check for a deleted dialog comes first and the widgets
    // are touched only after it.
    failure = brenk::errorText(std::current_exception());
  }
  // Nothing below may run without the dialog: if it is gone, neither the callback nor a message
  // follows.
  if (!self) co_return;
  if (!failure.isEmpty()) {
    // After a failure the dialog stays open and unlocked with the user's input in place, ready for
    // another try.
    saving_ = false;
    refreshBusy();
    showErrorToast(parentWidget() ? parentWidget() : this, QStringLiteral("Error updating assessment: ") + failure);
    co_return;
  }
  // Fetched before accept, which closes the dialog and leads to its deletion. The callback runs
  // from the local copy, and the message goes to the window that remains.
  QWidget* host = parentWidget();
  accept();
  if (onUpdated) onUpdated();
  if (host) showInfoToast(host, QStringLiteral("Assessment updated successfully"));
}

void EditAssessmentDialog::rewriteName() { brenk::spawn(rewrite(true)); }
void EditAssessmentDialog::rewriteDescription() { brenk::spawn(rewrite(false)); }

// Serves both fields, with nameField choosing the text, the flag and the target. There is no wait
// between the busy check and the setting of the flag, so two rewrites can't overlap.
QCoro::Task<> EditAssessmentDialog::rewrite(bool nameField) {
  if (isBusy()) co_return;
  const QString text = nameField ? name_->text() : description_->toPlainText();
  // Blank text ends here with a warning, before a flag is set or the service is prepared.
  if (text.trimmed().isEmpty()) {
    showWarningToast(parentWidget() ? parentWidget() : this, QStringLiteral("Please enter some text before using AI rewrite"));
    co_return;
  }
  QPointer<EditAssessmentDialog> self(this);
  (nameField ? rewritingName_ : rewritingDescription_) = true;
  refreshBusy();
  // Held by the coroutine, so the access object lives through both waits even if the dialog does
  // not.
  auto access = std::make_shared<brenk::ContainerAIServiceAccess>(container_);
  QString answer;
  QString failure;
  try {
    QCoro::Task<brenk::RewriteService> preparing = brenk::RewriteService::forCurrentUser(access);
    const brenk::RewriteService service = co_await std::move(preparing);
    QCoro::Task<QString> rewriting = service.rewriteText(text);
    answer = co_await std::move(rewriting);
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  if (!failure.isEmpty()) {
    // Uses only locals, so a failure is logged even when the dialog has been closed. The user's
    // text is left as it was.
    brenk::logError((nameField ? QStringLiteral("Error rewriting assessment name: ")
                               : QStringLiteral("Error rewriting assessment description: ")) +
                    failure);
  }
  if (!self) co_return;
  // Only a successful answer replaces the field's text; the flag is cleared either way, otherwise
  // the dialog would stay locked.
  if (failure.isEmpty()) {
    if (nameField) {
      name_->setText(answer);
    } else {
      description_->setPlainText(answer);
    }
  }
  (nameField ? rewritingName_ : rewritingDescription_) = false;
  refreshBusy();
}

}  // namespace kestrova
