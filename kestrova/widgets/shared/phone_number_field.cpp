#include "kestrova/widgets/shared/phone_number_field.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "brenk_common/utils/phone_numbers.h"

namespace kestrova {

PhoneNumberField::PhoneNumberField(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("phoneNumberField"));
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* caption = new QLabel(QStringLiteral("Phone"), this);
  QFont captionFont = caption->font();
  captionFont.setPixelSize(12);
  captionFont.setWeight(QFont::DemiBold);
  caption->setFont(captionFont);
  column->addWidget(caption);
  column->addSpacing(6);

  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  auto* box = new brenk::AppCard(this);
  box->setPadding(QMargins(0, 0, 0, 0));
  box->setFixedWidth(90);
  codes_ = new QComboBox(box);
  codes_->setObjectName(QStringLiteral("callingCode"));
  codes_->setPlaceholderText(QStringLiteral("+"));
  for (const brenk::CallingCodeEntry& entry : brenk::callingCodes()) {
    codes_->addItem(QString::fromLatin1(entry.dialCode), static_cast<int>(entry.value));
    codes_->setItemData(codes_->count() - 1, QString::fromUtf8(entry.label), Qt::ToolTipRole);
  }
  codes_->setCurrentIndex(-1);
  QFont itemFont = codes_->font();
  itemFont.setWeight(QFont::DemiBold);
  codes_->setFont(itemFont);
  codes_->setStyleSheet(QStringLiteral("QComboBox { border: none; background: %1; }").arg(brenk::cssColor(theme.colorScheme.surface)));
  box->contentLayout()->addWidget(codes_);
  row->addWidget(box);

  number_ = new QLineEdit(this);
  number_->setObjectName(QStringLiteral("phoneNumber"));
  number_->setPlaceholderText(QStringLiteral("412345678"));
  number_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  number_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), number_));
  number_->setAccessibleName(QStringLiteral("Phone"));
  row->addWidget(number_, 1);
  column->addLayout(row);

  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("fieldError"));
  error_->setTextFormat(Qt::PlainText);
  error_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme.colorScheme.error.name()));
  error_->hide();
  column->addSpacing(4);
  column->addWidget(error_);

  connect(codes_, &QComboBox::activated, this, [this](int index) {
    if (index < 0) return;
    emit codeChanged(static_cast<brenk::CountryCallingCode>(codes_->itemData(index).toInt()));
  });
}

std::optional<brenk::CountryCallingCode> PhoneNumberField::callingCode() const {
  if (codes_->currentIndex() < 0) return std::nullopt;
  return static_cast<brenk::CountryCallingCode>(codes_->currentData().toInt());
}

void PhoneNumberField::setCallingCode(std::optional<brenk::CountryCallingCode> code) {
  if (!code) {
    codes_->setCurrentIndex(-1);
    return;
  }
  codes_->setCurrentIndex(codes_->findData(static_cast<int>(*code)));
}

bool PhoneNumberField::validate() {
  const auto message = brenk::validatePhoneNumber(number_->text());
  setError(message);
  return !message;
}

void PhoneNumberField::setError(const std::optional<QString>& message) {
  error_->setText(message.value_or(QString()));
  error_->setVisible(message.has_value());
  number_->setProperty("error", message.has_value());
  number_->style()->unpolish(number_);
  number_->style()->polish(number_);
}

std::optional<QString> PhoneNumberField::error() const {
  if (error_->isHidden()) return std::nullopt;
  return error_->text();
}

}  // namespace kestrova
