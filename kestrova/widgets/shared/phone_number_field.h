#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <optional>

#include "brenk_common/models/country.h"

namespace kestrova {

// A telephone number: the caption "Phone", a calling-code selector (every calling code in
// its declared order, shown as its prefix) and a digits-only number field. The host joins the
// prefix and the digits into the full number; picking a code emits codeChanged (a cleared
// choice is ignored).
class PhoneNumberField : public QWidget {
  Q_OBJECT

 public:
  explicit PhoneNumberField(QWidget* parent = nullptr);

  QLineEdit* numberEdit() const { return number_; }
  QComboBox* codeSelector() const { return codes_; }
  QString number() const { return number_->text(); }
  void setNumber(const QString& digits) { number_->setText(digits); }
  std::optional<brenk::CountryCallingCode> callingCode() const;
  // Shows the code without emitting codeChanged.
  void setCallingCode(std::optional<brenk::CountryCallingCode> code);

  // The field's check ("Enter a valid phone number" for 1 to 7 digits), shown under the row;
  // gives whether it passed.
  bool validate();
  void setError(const std::optional<QString>& message);
  std::optional<QString> error() const;

 signals:
  void codeChanged(brenk::CountryCallingCode code);

 private:
  QComboBox* codes_;
  QLineEdit* number_;
  QLabel* error_;
};

}  // namespace kestrova
