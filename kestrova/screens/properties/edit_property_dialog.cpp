/*
 * Builds a six-field form from the property's current texts and, on "Save", works out the
 * differences and sends them through the properties notifier. Labels, initial values and the
 * fields read back are matched purely by position, so their order must agree throughout. Saving is
 * a coroutine that blocks a second save while it waits and checks that the dialog still exists
 * before touching it again.
 */
#include "kestrova/screens/properties/edit_property_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/properties/property_dialog_frame.h"
#include "kestrova/services/properties/property_view_rules.h"
#include "kestrova/services/providers/properties_providers.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/modern_text_field.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// The position of a label ties it to values[] in the constructor and to the fields_ index in
// save(); index 4, for example, is the policy number in all three. Reordering one alone would
// write a text into the wrong attribute. The label is also the key that field() looks up.
const char* const kEditLabels[] = {"Property Name", "Address", "Property Owner", "Insurer", "Policy Number", "Year Built"};

}  // namespace

EditPropertyDialog::EditPropertyDialog(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                                       QWidget* parent)
    : QDialog(parent), container_(container), property_(std::move(property)) {
  setObjectName(QStringLiteral("editPropertyDialog"));
  setAttribute(Qt::WA_DeleteOnClose);
  const PropertyDialogFrame frame = buildPropertyDialogFrame(this, QStringLiteral("Edit Property"), 520);
  fullPage_ = frame.fullPage;
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  const properties::PropertyEditTexts texts = properties::PropertyEditTexts::of(*property_);
  const QString values[] = {texts.name,    texts.address,      texts.propertyOwner,
                            texts.insurer, texts.policyNumber, texts.yearBuilt};
  // The bound must equal the length of both kEditLabels and values; a new field needs an entry in
  // each and a line in save().
  for (int i = 0; i < 6; ++i) {
    const QString label = QString::fromLatin1(kEditLabels[i]);
    auto* cell = new QWidget(this);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(pageText(label, 12, 500, cs.onSurfaceVariant, cell));
    auto* edit = new QLineEdit(values[i], cell);
    edit->setObjectName(QStringLiteral("editPropertyField"));
    edit->setAccessibleName(label);
    edit->setPlaceholderText(label);
    // Index 5 is "Year Built". The hint merely suggests a numeric on-screen keyboard and does not
    // stop letters from a hardware one, so save() still has to handle an invalid year.
    if (i == 5) edit->setInputMethodHints(Qt::ImhDigitsOnly);
    styleFilledInput(edit);
    column->addWidget(edit);
    frame.content->addWidget(cell);
    fields_ << edit;
  }
  frame.content->addStretch(1);
  auto* cancel = pageButton(QStringLiteral("Cancel"), "text", 0, this);
  cancel->setObjectName(QStringLiteral("editPropertyCancel"));
  save_ = pageButton(QStringLiteral("Save"), "filled", 0, this);
  save_->setObjectName(QStringLiteral("editPropertySave"));
  frame.buttons->addWidget(cancel);
  frame.buttons->addWidget(save_);
  cancel->setAutoDefault(false);
  // Makes Enter in a field trigger "Save"; "Cancel" is not auto-default, so it does not take over
  // that role when focused.
  save_->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, [this] {
    if (!saving_) brenk::spawn(save());
  });
  if (!fullPage_) adjustSize();
}

// Opens without blocking and returns a pointer that is valid only until the dialog closes and
// deletes itself. A null `context` leaves it without a parent.
EditPropertyDialog* EditPropertyDialog::open(brenk::ProviderContainer& container,
                                             std::shared_ptr<brenk::Property> property, QWidget* context) {
  auto* dialog = new EditPropertyDialog(container, std::move(property), context ? context->window() : nullptr);
  dialog->QDialog::open();
  return dialog;
}

// Compares the accessible name set in the constructor, exactly and with case; an unknown label
// gives null.
QLineEdit* EditPropertyDialog::field(const QString& label) const {
  for (QLineEdit* edit : fields_) {
    if (edit->accessibleName() == label) return edit;
  }
  return nullptr;
}

// Collects the texts, compares them with property_, and stops on a validation error before
// anything is sent. Otherwise it awaits the update and either closes or keeps the form with the
// typed values.
QCoro::Task<> EditPropertyDialog::save() {
  QPointer<EditPropertyDialog> self(this);
  QPointer<QWidget> host = parentWidget();
  properties::PropertyEditTexts texts;
  texts.name = fields_[0]->text();
  texts.address = fields_[1]->text();
  texts.propertyOwner = fields_[2]->text();
  texts.insurer = fields_[3]->text();
  texts.policyNumber = fields_[4]->text();
  texts.yearBuilt = fields_[5]->text();
  const properties::PropertyEditChanges change = properties::propertyEditChanges(*property_, texts);
  if (change.error) {
    showErrorToast(this, *change.error);
    co_return;
  }
  std::exception_ptr failure;
  // With no changes the update is skipped and `failure` stays null, so the dialog still closes
  // with the success toast.
  if (!change.changes.empty()) {
    // Set before the wait so that a click arriving meanwhile is ignored by the handler in the
    // constructor.
    saving_ = true;
    save_->setEnabled(false);
    try {
      QCoro::Task<> updating = container_.notifier(propertiesProvider).updateProperty(property_, change.changes);
      co_await std::move(updating);
    } catch (...) {
      // The exception is stored rather than handled here, so that the existence check and the
      // re-enabling below run for both outcomes.
      failure = std::current_exception();
    }
    // The dialog may have been closed and deleted during the wait; reaching for saving_ or save_
    // would then use freed memory.
    if (!self) co_return;
    saving_ = false;
    save_->setEnabled(true);
  }
  if (failure) {
    showErrorToast(this, QStringLiteral("Error updating property: ") + brenk::errorText(failure));
    co_return;
  }
  accept();
  // Shown on the parent, taken before the wait, because the dialog itself is closing.
  showSuccessToast(host, QStringLiteral("Property updated successfully"));
}

}  // namespace kestrova
