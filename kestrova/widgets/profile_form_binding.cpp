/*
 * Connects the widgets of a profile form to a ProfileFormModel in both directions. Edits and picks
 * go straight to the model, its filled signal writes the texts back, and its changed signal
 * updates the country, calling code and tax label. A flag shared by the handlers keeps texts
 * written by the model from returning as edits.
 */
#include "kestrova/widgets/profile_form_binding.h"

#include <memory>

#include "kestrova/widgets/shared/phone_number_field.h"

namespace kestrova {

QComboBox* makeProfileCountrySelector(QWidget* parent) {
  auto* selector = new QComboBox(parent);
  selector->setObjectName(QStringLiteral("countrySelector"));
  selector->setAccessibleName(QStringLiteral("Country"));
  for (const brenk::CountryEntry& entry : brenk::countries()) {
    // The item's data holds the enum value as an int; bindProfileForm() reads it back on a pick
    // and searches for it to show the model's country.
    selector->addItem(QString::fromLatin1(entry.code), static_cast<int>(entry.value));
    selector->setItemData(selector->count() - 1, QString::fromUtf8(entry.name), Qt::ToolTipRole);
  }
  // Adding the first item to an empty combo box selects it, so the choice is cleared once the list
  // is complete.
  selector->setCurrentIndex(-1);
  return selector;
}

void bindProfileForm(ProfileFormModel& model, const ProfileFormFields& fields, QObject* owner) {
  using Field = ProfileFormModel::Field;
  // While the model's texts are put into the fields, their change signals are not edits.
  auto showing = std::make_shared<bool>(false);
  // The handlers keep this plain pointer, so the model must live at least as long as the owner
  // whose end disconnects them.
  ProfileFormModel* m = &model;
  auto follow = [&](QLineEdit* edit, Field field) {
    QObject::connect(edit, &QLineEdit::textChanged, owner, [m, showing, field](const QString& text) {
      if (!*showing) m->edit(field, text);
    });
  };
  follow(fields.firstName->lineEdit(), Field::firstName);
  follow(fields.lastName->lineEdit(), Field::lastName);
  follow(fields.phone->numberEdit(), Field::phoneNumber);
  follow(fields.address->lineEdit(), Field::address);
  follow(fields.postcode->lineEdit(), Field::postcode);
  follow(fields.taxNumber->lineEdit(), Field::taxNumber);
  QPlainTextEdit* description = fields.description;
  QObject::connect(description, &QPlainTextEdit::textChanged, owner, [m, showing, description] {
    if (!*showing) m->edit(Field::description, description->toPlainText());
  });
  QComboBox* country = fields.country;
  // The activated signal comes from the user's picks and not from setCurrentIndex(), so the
  // refresh below does not choose the country again.
  QObject::connect(country, &QComboBox::activated, owner, [m, country](int index) {
    if (index >= 0) m->chooseCountry(static_cast<brenk::Country>(country->itemData(index).toInt()));
  });
  QObject::connect(fields.phone, &PhoneNumberField::codeChanged, owner,
                   [m](brenk::CountryCallingCode code) { m->chooseCallingCode(code); });

  // The field pointers are captured by copy, since the handler outlives this call and its
  // reference argument.
  QObject::connect(m, &ProfileFormModel::filled, owner, [m, showing, fields] {
    *showing = true;
    auto show = [m](brenk::FormTextField* field, Field f) {
      // Equal text is left alone, because setting it again would move the cursor and clear the
      // undo history.
      if (field->text() != m->text(f)) field->setText(m->text(f));
    };
    show(fields.firstName, Field::firstName);
    show(fields.lastName, Field::lastName);
    show(fields.address, Field::address);
    show(fields.postcode, Field::postcode);
    show(fields.taxNumber, Field::taxNumber);
    if (fields.phone->number() != m->text(Field::phoneNumber)) fields.phone->setNumber(m->text(Field::phoneNumber));
    if (fields.description->toPlainText() != m->text(Field::description)) {
      fields.description->setPlainText(m->text(Field::description));
    }
    *showing = false;
  });
  auto refresh = [m, fields] {
    const std::optional<brenk::Country> chosen = m->country();
    // With no country, or one missing from the list, the index is -1 and the drop-down shows no
    // choice.
    fields.country->setCurrentIndex(chosen ? fields.country->findData(static_cast<int>(*chosen)) : -1);
    fields.phone->setCallingCode(m->callingCode());
    fields.taxNumber->setLabel(m->taxLabel());
  };
  QObject::connect(m, &ProfileFormModel::changed, owner, refresh);
  refresh();
}

}  // namespace kestrova
