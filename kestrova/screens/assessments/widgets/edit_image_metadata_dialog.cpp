/*
 * Lets the user edit an image's name, location and description and writes them to the server. The
 * constructor fills the form from the given image; submit checks the name, builds the request body
 * and starts the save coroutine, which runs while the event loop goes on. A success closes the
 * dialog and hands the image returned by the server to the callback, while a failure leaves the
 * form open with its text for another try. The dialog may be dismissed or destroyed during the
 * request, so save checks for both before touching it again.
 */
#include "kestrova/screens/assessments/widgets/edit_image_metadata_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/completer_click_through.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/api/assessment_images_api.h"
#include "kestrova/widgets/cached_s3_image_widget.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr int kMetadataNameLimit = 100;
constexpr int kMetadataLocationLimit = 50;
constexpr char16_t kMetadataImageGlyph = 0xE3F4;
constexpr char16_t kMetadataBrokenGlyph = 0xE3AD;

// Trims the text and sends JSON null for a blank field, so a cleared field is distinct from an
// empty string: "  Kitchen " becomes "Kitchen" and "   " becomes null.
brenk::Json metadataFieldValue(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? brenk::Json(nullptr) : brenk::Json(trimmed.toStdString());
}

QWidget* metadataPreviewTile(char16_t glyph, const QColor& colour) {
  auto* tile = new QLabel;
  tile->setAlignment(Qt::AlignCenter);
  tile->setPixmap(brenk::iconFontIcon(glyph, colour, 32).pixmap(32, 32));
  return tile;
}

}  // namespace

// Built on first use and shared by all dialogs, so the returned reference stays valid. These are
// suggestions only; the location field accepts other text as well.
const QStringList& EditImageMetadataDialog::locationSuggestions() {
  static const QStringList rooms{
      "Living Room", "Master Bedroom", "Bedroom", "Kitchen", "Bathroom", "Toilet", "Dining Room", "Entry",
      "Lounge", "Office", "Master Ensuite", "Laundry", "Garage", "Walk-in Wardrobe", "Walk-in Pantry",
      "Rumpus Room", "Driveway", "Patio", "Deck", "Sun Room", "Stairwell", "General", "Other"};
  return rooms;
}

// The image must not be null, as it is dereferenced without a check both here and in save. The
// container is kept by address and not owned.
EditImageMetadataDialog::EditImageMetadataDialog(brenk::ProviderContainer& container, ImagePtr image,
                                                 std::function<void(ImagePtr)> onSaved, QWidget* parent)
    : QDialog(parent), container_(&container), image_(std::move(image)), onSaved_(std::move(onSaved)) {
  setObjectName(QStringLiteral("editImageMetadataDialog"));
  setWindowTitle(QStringLiteral("Edit Image Metadata"));
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setSpacing(10);

  auto* titleRow = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setFixedSize(36, 36);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(brenk::iconFontIcon(brenk::IconGlyph::edit, scheme.primary, 20).pixmap(20, 20));
  icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(scheme.primaryContainer.name()));
  auto* title = new QLabel(QStringLiteral("Edit Image Metadata"), this);
  title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 17px;"));
  titleRow->addWidget(icon);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);

  auto* form = new QWidget(this);
  form->setFixedWidth(450);
  form->setMaximumHeight(600);
  auto* fields = new QVBoxLayout(form);
  fields->setContentsMargins(0, 0, 0, 0);
  // The preview is added only for an image that has a URL; otherwise the form starts with the name
  // field.
  if (image_->image && image_->image->url) {
    CachedS3ImageOptions options;
    options.image = *image_->image;
    options.fit = ImageFit::cover;
    options.height = 120;
    options.cornerRadius = 8;
    // The colours are copied because the two view builders below can run after this constructor
    // returns, when the local reference to the scheme no longer exists.
    const QColor muted = scheme.onSurfaceVariant;
    const QColor error = scheme.error;
    options.placeholder = [muted] { return metadataPreviewTile(kMetadataImageGlyph, muted); };
    options.errorView = [error] { return metadataPreviewTile(kMetadataBrokenGlyph, error); };
    auto* preview = new CachedS3ImageWidget(options, form);
    preview->setObjectName(QStringLiteral("metadataPreview"));
    preview->setFixedHeight(120);
    fields->addWidget(preview);
  }

  fields->addWidget(new QLabel(QStringLiteral("Name"), form));
  name_ = new QLineEdit(image_->name.value_or(QString()), form);
  name_->setObjectName(QStringLiteral("metadataName"));
  name_->setPlaceholderText(QStringLiteral("Enter a descriptive name for this image"));
  // QLineEdit cuts text that is already too long when the limit is set, so a stored name of 120
  // characters opens with its first 100, and a save sends that shortened name.
  name_->setMaxLength(kMetadataNameLimit);
  fields->addWidget(name_);
  auto* counter = new QLabel(form);
  counter->setAlignment(Qt::AlignRight);
  counter->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(scheme.onSurfaceVariant.name()));
  // Counts the raw text, spaces included, whereas submit measures the trimmed name.
  auto countName = [this, counter] { counter->setText(QStringLiteral("%1/%2").arg(name_->text().size()).arg(kMetadataNameLimit)); };
  connect(name_, &QLineEdit::textChanged, this, countName);
  // Called once by hand, since the initial text was set before the signal was connected and the
  // counter would stay blank until the first edit.
  countName();
  fields->addWidget(counter);
  nameError_ = new QLabel(form);
  nameError_->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
  nameError_->hide();
  fields->addWidget(nameError_);

  fields->addWidget(new QLabel(QStringLiteral("Location"), form));
  location_ = new QLineEdit(image_->location.value_or(QString()), form);
  location_->setObjectName(QStringLiteral("metadataLocation"));
  location_->setPlaceholderText(QStringLiteral("Enter or select location"));
  location_->setMaxLength(kMetadataLocationLimit);
  completer_ = new QCompleter(new QStringListModel(locationSuggestions(), this), this);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  // Matches anywhere in the entry and ignores case, so typing "bed" offers both "Master Bedroom"
  // and "Bedroom"; the default mode would match beginnings only.
  completer_->setFilterMode(Qt::MatchContains);
  completer_->setCompletionMode(QCompleter::PopupCompletion);
  completer_->setMaxVisibleItems(6);
  completer_->popup()->setMaximumSize(400, 200);
  location_->setCompleter(completer_);
  brenk::letClicksPassCompleterPopup(completer_);
  fields->addWidget(location_);

  fields->addWidget(new QLabel(QStringLiteral("Describe the task"), form));
  description_ = new QPlainTextEdit(image_->description.value_or(QString()), form);
  description_->setObjectName(QStringLiteral("metadataDescription"));
  description_->setTabChangesFocus(true);  // Tab moves on to the next control, as in every field of a form
  description_->setPlaceholderText(QStringLiteral("What do you want to do"));
  const int line = description_->fontMetrics().lineSpacing();
  // Keeps the box between four and six lines of its own font, plus 12 pixels: a line spacing of 16
  // gives 76 to 108 pixels. Longer text scrolls.
  description_->setMinimumHeight(line * 4 + 12);
  description_->setMaximumHeight(line * 6 + 12);
  fields->addWidget(description_);
  column->addWidget(form);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  save_ = new QPushButton(QStringLiteral("Save Changes"), this);
  save_->setObjectName(QStringLiteral("saveMetadata"));
  save_->setProperty("buttonRole", QStringLiteral("filled"));
  // Without auto-default buttons, Return in a line edit presses nothing, so picking a suggestion
  // or finishing a field does not save or close the form.
  cancel_->setAutoDefault(false);
  save_->setAutoDefault(false);
  actions->addWidget(cancel_);
  actions->addWidget(save_);
  column->addLayout(actions);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &EditImageMetadataDialog::submit);
}

// Checks the form and starts one save at a time; saving_ drops further calls until a failed save
// clears it.
void EditImageMetadataDialog::submit() {
  if (saving_) return;
  // The field holds the same limit, so this check matters only if the two come apart. The message
  // spells out 100, so change it along with kMetadataNameLimit.
  if (name_->text().trimmed().size() > kMetadataNameLimit) {
    nameError_->setText(QStringLiteral("Name must be 100 characters or less"));
    nameError_->show();
    return;
  }
  nameError_->hide();
  // All three keys are sent each time, changed or not. The values are taken now, and since the
  // fields stay editable during the request, later typing is not part of this save.
  const brenk::Json body{{"name", metadataFieldValue(name_->text())},
                         {"description", metadataFieldValue(description_->toPlainText())},
                         {"location", metadataFieldValue(location_->text())}};
  setSaving(true);
  brenk::spawn(save(body));
}

// Keeps the flag, the buttons and the label in step. Cancel is disabled too, but Escape and
// closing the window still dismiss the dialog, a case that save handles.
void EditImageMetadataDialog::setSaving(bool saving) {
  saving_ = saving;
  cancel_->setEnabled(!saving);
  save_->setEnabled(!saving);
  save_->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Save Changes"));
}

// Takes the body by value because the coroutine outlives the call in submit, and a reference to
// its local would dangle after the first suspension.
QCoro::Task<> EditImageMetadataDialog::save(brenk::Json body) {
  // The dialog can be destroyed while the coroutine is suspended; this pointer then turns null and
  // must be tested before any member is used.
  QPointer<EditImageMetadataDialog> self(this);
  std::optional<brenk::AssessmentImage> saved;
  std::exception_ptr failure;
  try {
    if (!container_) throw brenk::StateError(QStringLiteral("The workspace's holders are gone"));
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container_->future(brenk::httpClientProvider);
    const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
    AssessmentImagesApi api(client);
    QCoro::Task<brenk::AssessmentImage> writing = api.update(image_->id, body);
    saved.emplace(co_await std::move(writing));
  } catch (...) {
    // Kept for later so that success and failure pass the same check for a dismissed dialog, and
    // so that no exception leaves the detached coroutine from here.
    failure = std::current_exception();
  }
  // A dialog dismissed meanwhile reports nothing.
  if (!self || !isVisible()) co_return;
  // The dialog stays open with the typed text, and the buttons come back so the user can retry.
  if (failure) {
    setSaving(false);
    showErrorToast(this, QStringLiteral("Failed to update metadata: ") + brenk::errorText(failure));
    emit saveFinished();
    co_return;
  }
  // The success message appears after the dialog has closed, so it is shown on the parent where
  // there is one.
  QWidget* toastContext = parentWidget() ? parentWidget() : this;
  // Copied to a local because a listener to saveFinished or to the close may destroy the dialog;
  // from accept() on, only locals are used. The saving state is not reset on success, which keeps
  // Save locked until the dialog is gone.
  const std::function<void(ImagePtr)> onSaved = onSaved_;
  emit saveFinished();
  accept();
  // Runs after the close, so the callback may open another dialog or rebuild the owner's view
  // without this one in the way.
  if (onSaved) onSaved(std::make_shared<brenk::AssessmentImage>(std::move(*saved)));
  showSuccessToast(toastContext, QStringLiteral("Image metadata updated successfully"));
}

}  // namespace kestrova
