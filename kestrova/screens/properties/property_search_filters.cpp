/*
 * Builds the drop-downs and the search field that edit the shared property filter values held in a
 * provider container. Picking an entry writes its item data to a provider, and typing writes the
 * search text at once. The wide filter row also listens to the two filter providers, so a choice
 * made elsewhere, such as in the dialog, shows up in its boxes. The dialog reads the values once
 * when it is built and from then on only writes them.
 */
#include "kestrova/screens/properties/property_search_filters.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/properties/property_dialog_frame.h"
#include "kestrova/services/properties/property_view_rules.h"
#include "kestrova/services/providers/properties_providers.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

// Shows a value that came from the container without writing it back: the blocker keeps
// currentIndexChanged from reaching the handler that writeChoices connected. A value that is not
// among the box's entries leaves the selection as it is.
void showChoice(QComboBox* box, const QString& value) {
  const int index = box->findData(value);
  if (index >= 0 && index != box->currentIndex()) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
  }
}

// Writes the box's choice to `target` whenever the user picks one.
void writeChoices(QComboBox* box, brenk::ProviderContainer& container, const brenk::SettableProvider<QString>& target) {
  // The container and the provider are captured by reference, so both must outlive the box; the
  // connection itself ends with the box. Index -1 means no selection and writes nothing.
  QObject::connect(box, &QComboBox::currentIndexChanged, box, [box, &container, &target](int index) {
    if (index >= 0) container.set(target, box->itemData(index).toString());
  });
}

QWidget* boxedChoice(QComboBox* box, QWidget* parent) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* frame = new QWidget(parent);
  frame->setObjectName(QStringLiteral("propertiesFilterBox"));
  frame->setAttribute(Qt::WA_StyledBackground);
  // The id selector limits the border to the frame, so the combo box inside does not get one too.
  frame->setStyleSheet(QStringLiteral("#propertiesFilterBox { border: 1px solid %1; border-radius: 8px; }")
                           .arg(cssColor(cs.outline)));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(12, 2, 12, 2);
  box->setFrame(false);
  row->addWidget(box);
  return frame;
}

}  // namespace

// Labels are what the user sees, and the item data is what the providers store. The inDialog flag
// affects only the type choices. findData gives -1 for an unknown value, which max turns into 0,
// so the first entry shows instead of an empty box.
QComboBox* filterChoiceBox(bool typeChoices, bool inDialog, const QString& current, QWidget* parent) {
  auto* box = new QComboBox(parent);
  const auto choices = typeChoices ? properties::typeFilterChoices(inDialog) : properties::statusFilterChoices();
  for (const auto& choice : choices) box->addItem(choice.label, choice.value);
  box->setCurrentIndex(std::max(0, box->findData(current)));
  return box;
}

PropertiesSearchFilters::PropertiesSearchFilters(brenk::ProviderContainer& container, bool compact, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("propertiesSearchFilters"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("propertiesSearch"));
  search_->setPlaceholderText(QStringLiteral("Search properties..."));
  search_->addAction(brenk::iconFontIcon(PageGlyph::search, cs.onSurfaceVariant, 20), QLineEdit::LeadingPosition);
  // The focused border is one pixel thicker and the padding one pixel smaller, so the text does
  // not move: 1 + 12 = 2 + 11 vertically and 1 + 16 = 2 + 15 horizontally.
  search_->setStyleSheet(QStringLiteral("QLineEdit#propertiesSearch { border: 1px solid %1; border-radius: 8px; "
                                        "padding: 12px 16px; background: %2; color: %3; }"
                                        "QLineEdit#propertiesSearch:focus { border: 2px solid %4; padding: 11px 15px; }")
                             .arg(cssColor(cs.outline), cssColor(cs.surface), cssColor(cs.onSurface),
                                  cssColor(cs.primary)));
  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& text) { container_.set(propertySearchQueryProvider, text); });
  row->addWidget(search_, 1);
  // A compact row ends here, so type_ and status_ stay null and no filter provider is watched.
  if (compact) return;
  type_ = filterChoiceBox(true, false, container_.read(propertyTypeFilterProvider), this);
  type_->setObjectName(QStringLiteral("propertiesTypeFilter"));
  status_ = filterChoiceBox(false, false, container_.read(propertyStatusFilterProvider), this);
  status_->setObjectName(QStringLiteral("propertiesStatusFilter"));
  // Connected only after the boxes have their entries and starting choice, so building the row
  // writes nothing to the providers.
  writeChoices(type_, container_, propertyTypeFilterProvider);
  writeChoices(status_, container_, propertyStatusFilterProvider);
  row->addWidget(boxedChoice(type_, this));
  row->addWidget(boxedChoice(status_, this));
  // The subscription is kept in a member, and its callback uses type_, so it is set up only once
  // the box exists.
  typeWatch_ = container_.listen(propertyTypeFilterProvider, this, [this](const QString& value) { showChoice(type_, value); });
  statusWatch_ =
      container_.listen(propertyStatusFilterProvider, this, [this](const QString& value) { showChoice(status_, value); });
}

FilterDialog::FilterDialog(brenk::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("propertiesFilterDialog"));
  setAttribute(Qt::WA_DeleteOnClose);
  const PropertyDialogFrame frame = buildPropertyDialogFrame(this, QStringLiteral("Filter Properties"), 420);
  fullPage_ = frame.fullPage;
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  const auto labelled = [&](const QString& label, QComboBox* box) {
    auto* field = new QWidget(this);
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(pageText(label, 12, 500, cs.onSurfaceVariant, field));
    column->addWidget(box);
    return field;
  };
  type_ = filterChoiceBox(true, true, container_.read(propertyTypeFilterProvider), this);
  type_->setObjectName(QStringLiteral("filterDialogType"));
  status_ = filterChoiceBox(false, true, container_.read(propertyStatusFilterProvider), this);
  status_->setObjectName(QStringLiteral("filterDialogStatus"));
  writeChoices(type_, container_, propertyTypeFilterProvider);
  writeChoices(status_, container_, propertyStatusFilterProvider);
  frame.content->addWidget(labelled(QStringLiteral("Property Type"), type_));
  frame.content->addWidget(labelled(QStringLiteral("Status"), status_));
  frame.content->addStretch(1);
  auto* reset = pageButton(QStringLiteral("Reset"), "text", 0, this);
  reset->setObjectName(QStringLiteral("filterDialogReset"));
  auto* apply = pageButton(QStringLiteral("Apply"), "filled", 0, this);
  apply->setObjectName(QStringLiteral("filterDialogApply"));
  frame.buttons->addWidget(reset);
  frame.buttons->addWidget(apply);
  // Writes the providers directly and leaves the dialog's own boxes alone, since the dialog closes
  // right after. The choices were already written when picked, so Apply has nothing left to store.
  connect(reset, &QPushButton::clicked, this, [this] {
    container_.set(propertyTypeFilterProvider, QStringLiteral("all"));
    container_.set(propertyStatusFilterProvider, QStringLiteral("all"));
    accept();
  });
  // Push buttons in a dialog are auto-default, so Reset has to opt out to keep the Enter key with
  // Apply.
  reset->setAutoDefault(false);
  apply->setDefault(true);
  connect(apply, &QPushButton::clicked, this, &QDialog::accept);
  if (!fullPage_) adjustSize();
}

}  // namespace kestrova
