/*
 * Shows a property's facts as rows that become editors on a double-click, with the insurance and
 * the photos below them. A row reads the shared record, switches between a label and an editor,
 * and hands the finished value to the tab; writing to the record is left to the tab. The tab turns
 * the value into a JSON change, sends it, copies the service's answer into the same record and
 * refreshes the rows. Deleting a photo also goes to the service first and to the record after. The
 * coroutines hold a QPointer to the tab and check it before touching its widgets again.
 */
#include "kestrova/screens/properties/property_details_tab.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/services/upload_services.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/api/properties_api.h"
#include "kestrova/services/properties/property_view_rules.h"
#include "kestrova/services/providers/properties_providers.h"
#include "kestrova/widgets/cached_s3_image_widget.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/address_text_field.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/shared/modern_text_field.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

using properties::EditableFieldType;

constexpr char16_t kDetailsUploadGlyph = 0xE439;  // add_photo_alternate
constexpr char16_t kDetailsImageGlyph = 0xE3F4;

// Serves the rows and the insurance facts, whose labels must be named detailShown for the selector
// to match. The colours are those of the theme at the time of the call and do not follow a later
// change by themselves.
QString shownBoxStyle() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  return QStringLiteral("QLabel#detailShown { background: %1; border: 1px solid %2; border-radius: 8px; "
                        "padding: 10px 12px; color: %3; }")
      .arg(cssColor(faded(cs.surfaceContainerHighest, 0.5)), cssColor(cs.outlineVariant), cssColor(cs.onSurface));
}

}  // namespace

// Builds the label and one editor according to the type. Just one of typeBox_, text_, address_ and
// line_ is created here, and the other methods find out which editor they have by testing these
// pointers. The property must not be null, as refresh() reads it at the end.
EditableDetailRow::EditableDetailRow(std::shared_ptr<brenk::Property> property, EditableFieldType type, Save onSave,
                                     std::function<void(const brenk::Address&)> onAddressSelected, QWidget* parent)
    : QWidget(parent),
      property_(std::move(property)),
      type_(type),
      onSave_(std::move(onSave)),
      onAddressSelected_(std::move(onAddressSelected)) {
  setObjectName(QStringLiteral("editableDetailRow"));
  setProperty("fieldKey", properties::fieldKey(type_));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  const QString caption = properties::fieldCaption(type_);
  if (!caption.isEmpty()) column->addWidget(pageText(caption, 12, 500, cs.onSurfaceVariant, this));
  stack_ = new QStackedWidget(this);
  shown_ = new QLabel(stack_);
  shown_->setObjectName(QStringLiteral("detailShown"));
  // The text comes from the record, so it is shown literally; with Qt's automatic detection a
  // value that looks like markup would be rendered as such.
  shown_->setTextFormat(Qt::PlainText);
  shown_->setWordWrap(true);
  shown_->setStyleSheet(shownBoxStyle());
  shown_->setToolTip(QStringLiteral("Double-click to edit"));
  // The label has to be page 0 and the editor, added after the switch, page 1: editorWidget(),
  // startEditing() and saveValue() use these numbers.
  stack_->addWidget(shown_);
  QWidget* editor = nullptr;
  switch (type_) {
    case EditableFieldType::propertyType: {
      typeBox_ = new QComboBox(stack_);
      // Each entry carries its enum value as data. refresh() looks the entry up by it and
      // saveValue() casts it back, so neither depends on the order or wording of the entries.
      for (const auto t : {brenk::PropertyType::residential, brenk::PropertyType::commercial, brenk::PropertyType::industrial}) {
        typeBox_->addItem(properties::propertyTypeLabel(t), int(t));
      }
      // activated comes from a choice by the user, not from setCurrentIndex(), so refresh() can
      // set the box without causing a save. A choice ends the editing at once, even if it is the
      // entry already set.
      connect(typeBox_, qOverload<int>(&QComboBox::activated), this, [this](int) { saveValue(); });
      editor = typeBox_;
      break;
    }
    case EditableFieldType::description: {
      text_ = new QPlainTextEdit(stack_);
      // Room for three lines and 24 pixels more: with a line spacing of 16 the editor is 72 pixels
      // high.
      text_->setFixedHeight(QFontMetrics(text_->font()).lineSpacing() * 3 + 24);
      styleFilledInput(text_);
      text_->installEventFilter(this);
      editor = text_;
      break;
    }
    case EditableFieldType::address: {
      address_ = new AddressTextField(QString(), QStringLiteral("Search for address"), false, stack_);
      // The row has a caption of its own above the editor, so the label inside the address field
      // is hidden.
      if (auto* label = address_->findChild<QWidget*>(QStringLiteral("fieldLabelRow"))) label->hide();
      address_->setOnAddressChanged([this](const std::optional<brenk::Address>& picked) {
        // Without an address there is nothing to send, and the row stays as it is.
        if (!picked) return;
        // The row stays in editing; the plain address follows when the user leaves it.
        setProperty("selectingAddress", true);
        QPointer<EditableDetailRow> self(this);
        // Focus goes back to the line one turn of the event loop later, once the pick has been
        // handled. The check that a lost focus starts after 200 ms then finds the focus inside the
        // editor and leaves the row in editing.
        QTimer::singleShot(0, this, [self] {
          if (self && self->editing_) self->address_->lineEdit()->setFocus();
        });
        // While the flag is set, saveValue() returns at once. After 100 ms leaving the row saves
        // as usual again.
        QTimer::singleShot(100, this, [self] {
          if (self) self->setProperty("selectingAddress", false);
        });
        if (onAddressSelected_) onAddressSelected_(*picked);
      });
      address_->lineEdit()->installEventFilter(this);
      connect(address_->lineEdit(), &QLineEdit::returnPressed, this, &EditableDetailRow::saveValue);
      editor = address_;
      break;
    }
    default: {
      line_ = new QLineEdit(stack_);
      styleFilledInput(line_);
      line_->installEventFilter(this);
      // The hints merely choose the layout of an on-screen keyboard. What may be typed is decided
      // by the filter below.
      if (type_ == EditableFieldType::yearBuilt) line_->setInputMethodHints(Qt::ImhDigitsOnly);
      if (type_ == EditableFieldType::squareMeter || type_ == EditableFieldType::roomHeight) {
        line_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
      }
      // textEdited is sent for the user's input and not for setText(), so writing the filtered
      // text back does not call this handler again.
      connect(line_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString kept = properties::filteredFieldInput(type_, typed);
        if (kept != typed) line_->setText(kept);
      });
      connect(line_, &QLineEdit::returnPressed, this, &EditableDetailRow::saveValue);
      editor = line_;
      break;
    }
  }
  editor->setObjectName(QStringLiteral("detailEditor"));
  stack_->addWidget(editor);
  column->addWidget(stack_);
  refresh();
}

// Covers a row that goes while it is being edited. In the other case Qt ignores the request, as no
// filter is installed.
EditableDetailRow::~EditableDetailRow() { qApp->removeEventFilter(this); }

QWidget* EditableDetailRow::editorWidget() const { return stack_->widget(1); }

// The label takes the record's value each time, but an editor in use keeps what the user has
// typed. So a save from one row can refresh the whole tab without disturbing another row still in
// editing.
void EditableDetailRow::refresh() {
  shown_->setText(properties::fieldShownText(*property_, type_));
  if (editing_) return;
  const QString text = properties::fieldEditorText(*property_, type_);
  if (line_) line_->setText(text);
  if (text_) text_->setPlainText(text);
  if (address_) {
    // Text set from the record is not input by the user, so listeners on the line are not told of
    // it.
    const QSignalBlocker block(address_->lineEdit());
    address_->lineEdit()->setText(text);
  }
  // If the record's type is not among the entries, findData() gives -1 and the box shows no
  // choice.
  if (typeBox_) typeBox_->setCurrentIndex(typeBox_->findData(int(property_->propertyType)));
}

void EditableDetailRow::mouseDoubleClickEvent(QMouseEvent* event) {
  QWidget::mouseDoubleClickEvent(event);
  if (!editing_) startEditing();
}

// Shows the editor with the text the last refresh() put into it; nothing is read from the record
// here. The row stays in this state until saveValue() ends it.
void EditableDetailRow::startEditing() {
  if (editing_) return;
  editing_ = true;
  stack_->setCurrentIndex(1);
  // A press on a widget that takes no focus raises no FocusOut in the editor, so presses are
  // watched across the whole application. saveValue() takes the filter off again.
  qApp->installEventFilter(this);
  QPointer<EditableDetailRow> self(this);
  // Waits until the double-click has been handled, so that the focus is not moved again by the
  // same event. The type box gets no focus here: it saves on a choice or on a press elsewhere.
  QTimer::singleShot(0, this, [self] {
    if (!self || !self->editing_) return;
    if (self->line_) {
      self->line_->setFocus();
      self->line_->selectAll();
    } else if (self->text_) {
      self->text_->setFocus();
      self->text_->selectAll();
    } else if (self->address_) {
      self->address_->lineEdit()->setFocus();
      self->address_->lineEdit()->selectAll();
    }
  });
}

// Ends the editing and passes key and value on. Return, a lost focus and a press elsewhere may all
// ask for it in turn; the first call clears editing_ and the later ones do nothing. The label
// keeps the old value until the tab calls refresh() after the service has answered.
void EditableDetailRow::saveValue() {
  if (!editing_ || property("selectingAddress").toBool()) return;
  properties::FieldValue value;
  if (typeBox_) {
    value = static_cast<brenk::PropertyType>(typeBox_->currentData().toInt());
  } else if (text_) {
    value = properties::fieldValueOf(type_, text_->toPlainText());
  } else if (address_) {
    value = properties::fieldValueOf(type_, address_->lineEdit()->text());
  } else {
    value = properties::fieldValueOf(type_, line_->text());
  }
  // Cleared before the stack changes page: hiding the focused editor raises a FocusOut, which
  // eventFilter() then passes over because editing has ended.
  editing_ = false;
  qApp->removeEventFilter(this);
  stack_->setCurrentIndex(0);
  if (onSave_) onSave_(properties::fieldKey(type_), value);
}

// Installed on the editor for good and on the application during editing, so one event of the
// editor can arrive here twice. That may start two timers, of which the second finds editing_
// already false.
bool EditableDetailRow::eventFilter(QObject* watched, QEvent* event) {
  if (!editing_) return QWidget::eventFilter(watched, event);
  QWidget* editor = editorWidget();
  QPointer<EditableDetailRow> self(this);
  if (event->type() == QEvent::FocusOut && (watched == line_ || watched == text_ ||
                                            (address_ && watched == address_->lineEdit()))) {
    // The decision waits until the focus has reached its new place. The address field gets 200 ms,
    // enough for a pick from the suggestions to bring the focus back; the others are checked on
    // the next turn of the event loop.
    const int delay = address_ ? 200 : 0;
    QTimer::singleShot(delay, this, [self] {
      if (!self || !self->editing_) return;
      QWidget* focused = QApplication::focusWidget();
      // Focus on a child of the editor, such as the line inside the address field, counts as still
      // editing.
      if (focused && self->editorWidget()->isAncestorOf(focused)) return;
      self->saveValue();
    });
  } else if (event->type() == QEvent::MouseButtonPress) {
    // Presses also pass through the application as events of the native window, which is no
    // QWidget; the cast gives null for those and they are skipped.
    auto* target = qobject_cast<QWidget*>(watched);
    // The suggestions popup need not be a child of the address field, so it is tested by itself;
    // otherwise choosing a suggestion would count as a press outside.
    const bool inside = target && (target == editor || editor->isAncestorOf(target) ||
                                   (address_ && address_->suggestionsPopup() &&
                                    (target == address_->suggestionsPopup() ||
                                     address_->suggestionsPopup()->isAncestorOf(target))));
    // The list of a combo box opens in a window of its own, of a private Qt class that can be told
    // just by its name. Without this test the press on an entry would save the old type and end
    // the editing before the new choice arrived.
    const bool inMenu = target && target->window() && target->window()->inherits("QComboBoxPrivateContainer");
    if (target && !inside && !inMenu && target->isWindow() == false) {
      // Saves after the press has been handled, not in the middle of it, with a longer wait for
      // the address. saveValue() checks the state again when its time comes.
      QTimer::singleShot(address_ ? 150 : 0, this, [self] {
        if (self) self->saveValue();
      });
    }
  }
  // Presses are observed, not consumed, so the click that ends the editing still does its work on
  // the widget it hit.
  return QWidget::eventFilter(watched, event);
}

// Lays the tab out once, from top to bottom. The rows share the tab's record, so what sendChange()
// writes into it is there for them at the next refreshRows(). Just the photos are built again
// later.
PropertyDetailsTab::PropertyDetailsTab(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                                       QWidget* parent)
    : QWidget(parent), container_(container), property_(std::move(property)) {
  setObjectName(QStringLiteral("propertyDetailsTab"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(pageText(QStringLiteral("Property Details"), 20, 700, cs.onSurface, this));
  column->addWidget(pageText(QStringLiteral("Detailed information about this property."), 14, 400, cs.onSurfaceVariant, this));
  QPointer<PropertyDetailsTab> self(this);
  const auto save = [self](const QString& key, const properties::FieldValue& value) {
    if (self) brenk::spawn(self->saveProperty(key, value));
  };
  const auto makeRow = [&](EditableFieldType type) {
    // Stays empty for the other types; the address row is the one that calls it.
    std::function<void(const brenk::Address&)> picked;
    if (type == EditableFieldType::address) {
      picked = [self](const brenk::Address& address) {
        if (self) brenk::spawn(self->addressSelected(address));
      };
    }
    auto* row = new EditableDetailRow(property_, type, save, picked, this);
    rows_ << row;
    return row;
  };
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(32);
  grid->setVerticalSpacing(16);
  // The loop below takes four entries from each array and puts left[i] beside right[i], so at i =
  // 3 the year built stands next to the roof type. A field added to one side needs a partner on
  // the other and a higher bound.
  const EditableFieldType left[] = {EditableFieldType::name, EditableFieldType::address, EditableFieldType::propertyType,
                                    EditableFieldType::yearBuilt};
  const EditableFieldType right[] = {EditableFieldType::squareMeter, EditableFieldType::roomHeight,
                                     EditableFieldType::constructionType, EditableFieldType::roofType};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(makeRow(left[i]), i, 0);
    grid->addWidget(makeRow(right[i]), i, 1);
  }
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  column->addSpacing(12);
  column->addWidget(pageText(QStringLiteral("Property Description"), 16, 700, cs.onSurface, this));
  column->addWidget(makeRow(EditableFieldType::description));
  column->addSpacing(12);
  // The insurance the wizard took; it is changed in Edit Property.
  column->addWidget(pageText(QStringLiteral("Insurance"), 16, 700, cs.onSurface, this));
  auto* insurance = new QGridLayout;
  insurance->setHorizontalSpacing(32);
  // These labels are filled once and are not among rows_, so refreshRows() leaves them alone. A
  // value of nothing but spaces counts as missing and shows "Not specified". The lambda captures
  // by reference and must not be kept beyond the constructor.
  const auto insuranceFact = [&](const QString& caption, const std::optional<QString>& value, const char* name, int place) {
    auto* fact = new QVBoxLayout;
    fact->setSpacing(6);
    fact->addWidget(pageText(caption, 12, 500, cs.onSurfaceVariant, this));
    auto* shown = new QLabel(value && !value->trimmed().isEmpty() ? *value : QStringLiteral("Not specified"), this);
    shown->setObjectName(QStringLiteral("detailShown"));
    shown->setProperty("insuranceFact", QString::fromLatin1(name));
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    shown->setStyleSheet(shownBoxStyle());
    fact->addWidget(shown);
    insurance->addLayout(fact, 0, place);
  };
  insuranceFact(QStringLiteral("Insurer"), property_->insurer, "insurer", 0);
  insuranceFact(QStringLiteral("Policy Number"), property_->policyNumber, "policyNumber", 1);
  insurance->setColumnStretch(0, 1);
  insurance->setColumnStretch(1, 1);
  column->addLayout(insurance);
  column->addSpacing(12);
  auto* photosHead = new QHBoxLayout;
  photosHead->addWidget(pageText(QStringLiteral("Property Photos"), 16, 700, cs.onSurface, this), 1);
  auto* upload = pageButton(QStringLiteral("Upload Photos"), "outlined", kDetailsUploadGlyph, this);
  upload->setObjectName(QStringLiteral("detailsUploadPhotos"));
  connect(upload, &QPushButton::clicked, this, [self] {
    if (self) brenk::spawn(self->uploadPhotos());
  });
  photosHead->addWidget(upload);
  column->addLayout(photosHead);
  // A fixed place in the column for the photos: rebuildPhotos() replaces the body inside it, and
  // the rest of the tab keeps its widgets.
  photosHost_ = new QWidget(this);
  new QVBoxLayout(photosHost_);
  photosHost_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(photosHost_);
  rebuildPhotos();
}

// Gives null for a type without a row, so the result has to be checked.
EditableDetailRow* PropertyDetailsTab::row(EditableFieldType type) const {
  for (EditableDetailRow* r : rows_) {
    if (r->fieldType() == type) return r;
  }
  return nullptr;
}

void PropertyDetailsTab::refreshRows() {
  for (EditableDetailRow* r : rows_) r->refresh();
}

// Key and value are taken as copies, because the row's own go out of scope while the request is
// still running.
QCoro::Task<> PropertyDetailsTab::saveProperty(QString key, properties::FieldValue value) {
  const std::optional<brenk::Json> change = properties::fieldChange(key, value);
  // A value that yields no change ends here, with neither a request nor a toast.
  if (!change) co_return;
  QCoro::Task<> sending = sendChange(*change, QStringLiteral("Successfully updated ") + key.toLower(),
                                     QStringLiteral("Failed to update ") + key.toLower() + QStringLiteral(": "));
  co_await std::move(sending);
}

// Compares the picked address with the record and sends the differing fields in one update. An
// empty change sends nothing. The row itself is still in editing meanwhile, and its plain text is
// saved separately when the user leaves it.
QCoro::Task<> PropertyDetailsTab::addressSelected(brenk::Address address) {
  const brenk::Json change = properties::addressPickChange(*property_, address);
  if (change.empty()) co_return;
  QCoro::Task<> sending = sendChange(change, QStringLiteral("Address selected and property fields updated automatically"),
                                     QStringLiteral("Failed to update property from address: "));
  co_await std::move(sending);
}

// The one way from the rows to the service, for typed values and picked addresses alike. Errors
// end here as a toast starting with failurePrefix and are not passed on to the caller.
QCoro::Task<> PropertyDetailsTab::sendChange(brenk::Json change, QString successText, QString failurePrefix) {
  QPointer<PropertyDetailsTab> self(this);
  brenk::ProviderContainer* container = &container_;
  // The copied pointer keeps the record alive and lets the answer be written into it even if the
  // tab has been deleted during the request.
  const std::shared_ptr<brenk::Property> property = property_;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    const PropertiesApi api(http);
    QCoro::Task<brenk::Property> updating = api.update(property->id, change);
    const brenk::Property stored = co_await std::move(updating);
    // The shown record takes what the service stored, so a saved edit stays on show.
    properties::applyStoredFacts(*property, stored);
    // Comes before the check on self, since the property has changed at the service whether or not
    // the tab is still there.
    container->invalidate(propertiesProvider);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // A failed request leaves the record untouched. The rows are not refreshed either, so the label
  // shows the old value while the editor still holds what was typed, ready for another try.
  if (failure) {
    showErrorToast(this, failurePrefix + brenk::errorText(failure));
    co_return;
  }
  // Goes over the whole tab, not just the row that was saved, because a picked address can change
  // several fields.
  refreshRows();
  showInfoToast(this, successText);
}

// Draws the record's current image list anew, so the list has to be changed before this is called.
// The constructor, an upload and a deletion each end in it.
void PropertyDetailsTab::rebuildPhotos() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  QVBoxLayout* column = brenk::replaceBody(*photosHost_, photosBody_, 0);
  if (property_->images.isEmpty()) {
    auto* empty = new QWidget(photosBody_);
    empty->setObjectName(QStringLiteral("detailsNoPhotos"));
    empty->setAttribute(Qt::WA_StyledBackground);
    empty->setFixedHeight(120);
    empty->setStyleSheet(QStringLiteral("#detailsNoPhotos { background: %1; border-radius: 12px; }")
                             .arg(cssColor(cs.surfaceContainerHighest)));
    auto* e = new QVBoxLayout(empty);
    e->addStretch(1);
    e->addWidget(pageIcon(kDetailsImageGlyph, cs.onSurfaceVariant, 32, empty), 0, Qt::AlignHCenter);
    auto* text = pageText(QStringLiteral("No photos available"), 14, 400, cs.onSurfaceVariant, empty);
    text->setAlignment(Qt::AlignCenter);
    e->addWidget(text);
    e->addStretch(1);
    column->addWidget(empty);
    return;
  }
  auto* grid = new QGridLayout;
  grid->setSpacing(16);
  QPointer<PropertyDetailsTab> self(this);
  int i = 0;
  for (const auto& image : property_->images) {
    // Skipped before i is raised, so a null entry leaves no gap: from a photo, a null and another
    // photo come tiles in places 0 and 1.
    if (!image) continue;
    auto* tile = new QWidget(photosBody_);
    tile->setObjectName(QStringLiteral("property_image_") + image->id);
    tile->setFixedHeight(160);
    auto* stack = new QGridLayout(tile);
    stack->setContentsMargins(0, 0, 0, 0);
    CachedS3ImageOptions options;
    options.image = *image;
    options.fit = ImageFit::cover;
    options.cornerRadius = 8;
    stack->addWidget(new CachedS3ImageWidget(options, tile), 0, 0);
    auto* remove = new QToolButton(tile);
    remove->setObjectName(QStringLiteral("detailsDeletePhoto"));
    remove->setToolTip(QStringLiteral("Delete photo"));
    remove->setIcon(brenk::iconFontIcon(PageGlyph::deleteIcon, cs.onError, 16));
    remove->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 12px; padding: 4px; }")
                              .arg(cssColor(cs.error)));
    // The lambda holds its own pointer to the image, which therefore stays valid if the list
    // changes before the button is pressed.
    connect(remove, &QToolButton::clicked, this, [self, image] {
      if (self) brenk::spawn(self->deletePhoto(image));
    });
    // Shares cell 0, 0 with the photo, so the button lies over its upper right corner; being added
    // later, it is on top.
    stack->addWidget(remove, 0, 0, Qt::AlignTop | Qt::AlignRight);
    stack->setContentsMargins(0, 0, 0, 0);
    remove->setContentsMargins(0, 8, 8, 0);
    grid->addWidget(tile, i / 4, i % 4);
    ++i;
  }
  // All four columns get the same stretch even when some are empty, so a single photo takes a
  // quarter of the width and not the whole.
  for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
  column->addLayout(grid);
}

// Sends the picked files one after another and reports once at the end. With three files of which
// one fails, the toast speaks of two and the third is found in the log.
QCoro::Task<> PropertyDetailsTab::uploadPhotos() {
  QPointer<PropertyDetailsTab> self(this);
  const std::shared_ptr<brenk::Property> property = property_;
  std::exception_ptr failure;
  int uploaded = 0;
  bool picked = false;
  try {
    QCoro::Task<std::optional<QList<brenk::PickedFile>>> picking =
        brenk::FilePickerLock::pickFiles(brenk::FileTypeFilter::image, std::nullopt, true);
    const std::optional<QList<brenk::PickedFile>> files = co_await std::move(picking);
    // A cancelled dialog, an empty choice and a tab that has gone meanwhile all end here without a
    // message.
    if (!files || files->isEmpty() || !self) co_return;
    picked = true;
    showInfoToast(self, QStringLiteral("Uploading %1 photo(s)...").arg(files->size()));
    brenk::PropertyImageUploadService service;
    // The loop does not look at self: files once picked go on being sent after the tab is closed,
    // and the copied pointer keeps the record alive for them.
    for (const brenk::PickedFile& file : *files) {
      // Each file has its own try, so one that fails does not keep the rest from being sent. The
      // outer catch is left with errors from the picking and the setup.
      try {
        QCoro::Task<brenk::S3Object> sending = service.uploadPropertyImage(file, property);
        (void)co_await std::move(sending);
        ++uploaded;
      } catch (...) {
        brenk::logError(QStringLiteral("Error uploading ") + file.name + QStringLiteral(": Failed to upload image: ") +
                        brenk::errorText(std::current_exception()));
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Error uploading photos: ") + brenk::errorText(failure));
    co_return;
  }
  if (!picked) co_return;
  // One sent file is enough for the success message; the error toast appears when none got
  // through.
  if (uploaded > 0) {
    rebuildPhotos();
    showInfoToast(this, QStringLiteral("Successfully uploaded %1 photo(s)").arg(uploaded));
  } else {
    showErrorToast(this, QStringLiteral("Failed to upload photos"));
  }
}

// Asks first, then deletes at the service and last in the record, so a failed request leaves the
// tile where it was. The image is taken by value, which keeps it valid after its tile and button
// are gone.
QCoro::Task<> PropertyDetailsTab::deletePhoto(std::shared_ptr<brenk::S3Object> image) {
  QPointer<PropertyDetailsTab> self(this);
  QCoro::Task<bool> asking = DialogUtils::confirm(this, QStringLiteral("Delete Photo"),
                                                  QStringLiteral("Are you sure you want to delete this photo? This action "
                                                                 "cannot be undone."),
                                                  QStringLiteral("Delete"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  // The tab may be deleted while the question is open, so self is checked before this is used
  // again.
  if (!self || !yes) co_return;
  showInfoToast(this, QStringLiteral("Deleting photo..."));
  brenk::ProviderContainer* container = &container_;
  const std::shared_ptr<brenk::Property> property = property_;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    const PropertiesApi api(http);
    QCoro::Task<> deleting = api.deleteImage(property->id, image->id);
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Error deleting photo: ") + brenk::errorText(failure));
    co_return;
  }
  const QString id = image->id;
  // Compared by id, not by pointer, so an entry that is another object for the same image goes as
  // well. Null entries are left in the list, as rebuildPhotos() skips them.
  property->images.removeIf([&](const auto& i) { return i && i->id == id; });
  rebuildPhotos();
  showInfoToast(this, QStringLiteral("Photo deleted successfully"));
}

}  // namespace kestrova
