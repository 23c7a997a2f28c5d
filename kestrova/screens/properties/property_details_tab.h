#pragma once

#include <QCoroTask>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/address.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/properties/editable_detail_field.h"

namespace kestrova {

class AddressTextField;

// One fact of a property, edited in place: a double click shows the editor; Enter, a press
// outside it or the loss of focus leaves it and hands the value on, once, changed or not.
class EditableDetailRow : public QWidget {
  Q_OBJECT

 public:
  using Save = std::function<void(const QString& key, const properties::FieldValue& value)>;

  EditableDetailRow(std::shared_ptr<brenk::Property> property, properties::EditableFieldType type, Save onSave,
                    std::function<void(const brenk::Address&)> onAddressSelected = {}, QWidget* parent = nullptr);
  ~EditableDetailRow() override;

  properties::EditableFieldType fieldType() const { return type_; }
  bool isEditing() const { return editing_; }
  QString shownText() const { return shown_->text(); }
  void startEditing();
  // Leaves editing and hands the value on (nothing when not editing).
  void saveValue();
  // Shows the record's values again (a row that is editing keeps the user's text).
  void refresh();
  QLineEdit* lineEditor() const { return line_; }
  QPlainTextEdit* textEditor() const { return text_; }
  QComboBox* typeEditor() const { return typeBox_; }
  AddressTextField* addressEditor() const { return address_; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* editorWidget() const;

  std::shared_ptr<brenk::Property> property_;
  properties::EditableFieldType type_;
  Save onSave_;
  std::function<void(const brenk::Address&)> onAddressSelected_;
  bool editing_ = false;
  QStackedWidget* stack_;
  QLabel* shown_;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QComboBox* typeBox_ = nullptr;
  AddressTextField* address_ = nullptr;
};

// The details tab: eight facts in two columns, the description and the photos (upload several,
// delete one after a question). Each saved fact is sent alone, the stored answer is taken into
// the shared record and the property lists reload.
class PropertyDetailsTab : public QWidget {
  Q_OBJECT

 public:
  PropertyDetailsTab(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                     QWidget* parent = nullptr);

  EditableDetailRow* row(properties::EditableFieldType type) const;
  QCoro::Task<> saveProperty(QString key, properties::FieldValue value);
  QCoro::Task<> addressSelected(brenk::Address address);
  QCoro::Task<> uploadPhotos();
  QCoro::Task<> deletePhoto(std::shared_ptr<brenk::S3Object> image);
  // How many photo tiles show (0 with the "No photos available" box).
  int photoCount() const { return property_->images.size(); }

 private:
  void refreshRows();
  void rebuildPhotos();
  QCoro::Task<> sendChange(brenk::Json change, QString successText, QString failurePrefix);

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Property> property_;
  QList<EditableDetailRow*> rows_;
  QWidget* photosHost_ = nullptr;
  QWidget* photosBody_ = nullptr;
};

}  // namespace kestrova
