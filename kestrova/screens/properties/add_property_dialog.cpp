/*
 * Runs the wizard with the inputs, not form_, as the source of the text values: readFields()
 * copies them into form_, and refresh() and refreshSummary() both start with that copy. The
 * constructor builds all the pages up front and wires their text signals afterwards, since the
 * handlers touch widgets from several pages. next() and previous() change step_, and refresh()
 * then brings the page, header, buttons and summary into line with step_ and busy_. A chosen
 * address goes the other way: form_ changes first and writeFields() carries the result to the
 * inputs. On the last step next() starts create(), a coroutine that must allow for the dialog
 * being closed while it waits.
 */
#include "kestrova/screens/properties/add_property_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/properties/wizard_parts.h"
#include "kestrova/services/providers/properties_providers.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/address_text_field.h"
#include "kestrova/widgets/shared/modern_text_field.h"
#include "kestrova/widgets/shared/property_type_selector.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

using Keyboard = ModernTextField::Keyboard;

// Code points for the icon font. kWizardFieldPolicyGlyph is used twice, for the policy number and
// for the heading of the description box.
constexpr char16_t kWizardHomeGlyph = 0xE88A;
constexpr char16_t kWizardFieldSizeGlyph = 0xEA49;   // square_foot
constexpr char16_t kWizardFieldYearGlyph = 0xE935;   // calendar_today
constexpr char16_t kWizardFieldBedGlyph = 0xEFDF;    // bed
constexpr char16_t kWizardFieldBathGlyph = 0xEA41;   // bathtub
constexpr char16_t kWizardFieldHeightGlyph = 0xEA16; // height
constexpr char16_t kWizardFieldInsurerGlyph = 0xE8E8;  // verified_user
constexpr char16_t kWizardFieldPolicyGlyph = 0xE873;   // description
constexpr char16_t kWizardFieldMoneyGlyph = 0xE227;    // attach_money
constexpr char16_t kWizardInfoGlyph = 0xE88E;
constexpr char16_t kWizardReadyGlyph = 0xE86C;

// The year is taken after the change to local time, because the two can differ around New Year: at
// 23:30 UTC on 31 December it is already the next year in UTC+1.
int currentLocalYear() { return brenk::Clock::global().now().toLocal().toQDateTime().date().year(); }

}  // namespace

// The order of the work matters. fullPage_ must be known before the step builders run, as they use
// it for margins and for the type selector, and addressDebounce_ must be set before the address
// field is made. The closing refresh() needs the pages, both buttons, the ring and the summary
// card to exist.
AddPropertyDialog::AddPropertyDialog(brenk::ProviderContainer& container, QWidget* parent,
                                     Debouncer::Options addressDebounce)
    : QDialog(parent), container_(container), addressDebounce_(addressDebounce) {
  setObjectName(QStringLiteral("addPropertyDialog"));
  setWindowTitle(QStringLiteral("Add New Property"));
  // Closing also destroys the dialog, so a pointer kept from open() must not be used afterwards,
  // and create() has to guard itself with a QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  const QSize host = dialogHostSize(parent);
  // Decided once, so a later resize does not switch layouts. Just one of stepLine_ and header_ is
  // made below and the other stays null, which is why refresh() tests both.
  fullPage_ = isMobileWidth(host.width());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (fullPage_) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("wizardMobileBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    auto* close = closeButton(bar);
    close->setObjectName(QStringLiteral("wizardClose"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(pageText(QStringLiteral("Add New Property"), 18, 600, cs.onSurface, bar));
    stepLine_ = pageText(QString(), 12, 400, cs.onSurfaceVariant, bar);
    stepLine_->setObjectName(QStringLiteral("wizardStepLine"));
    titles->addWidget(stepLine_);
    row->addLayout(titles, 1);
    column->addWidget(bar);
    column->addWidget(pageDivider(Qt::Horizontal, this));
  } else {
    header_ = new WizardHeader(QStringLiteral("Add New Property"), QStringLiteral("Create a new property in your portfolio"),
                               {QStringLiteral("Basic Info"), QStringLiteral("Details"), QStringLiteral("Insurance")},
                               [this] { reject(); }, this);
    column->addWidget(header_);
  }
  // The order of these calls fixes the page indexes, which must match step_: 0 for basic info, 1
  // for details, 2 for insurance.
  pages_ = new QStackedWidget(this);
  pages_->addWidget(buildBasicInfoStep());
  pages_->addWidget(buildDetailsStep());
  pages_->addWidget(buildInsuranceStep());
  column->addWidget(pages_, 1);

  auto* actions = new QWidget(this);
  actions->setObjectName(QStringLiteral("wizardActions"));
  actions->setAttribute(Qt::WA_StyledBackground);
  actions->setStyleSheet(QStringLiteral("#wizardActions { border-top: 1px solid %1; }").arg(cssColor(cs.outlineVariant)));
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(fullPage_ ? 16 : 24, 16, fullPage_ ? 16 : 24, 16);
  row->setSpacing(12);
  back_ = pageButton(QStringLiteral("Back"), "outlined", PageGlyph::arrowBack, actions);
  back_->setObjectName(QStringLiteral("wizardBack"));
  main_ = pageButton(QStringLiteral("Next"), "filled", PageGlyph::arrowForward, actions);
  main_->setObjectName(QStringLiteral("wizardNext"));
  main_->setLayoutDirection(Qt::RightToLeft);
  // The button gets a layout of its own so that the ring can sit inside it; refresh() shows the
  // ring and drops the icon while busy_ is set.
  auto* ringRow = new QHBoxLayout(main_);
  ringRow->setContentsMargins(12, 0, 12, 0);
  auto* ring = new brenk::ProgressRing(16, 2, cs.onPrimary, main_);
  ringRow->addWidget(ring, 0, Qt::AlignRight | Qt::AlignVCenter);
  mainRing_ = ring;
  mainRing_->hide();
  row->addWidget(back_, 1);
  row->addWidget(main_, 1);
  column->addWidget(actions);
  // The summary always shows what the fields hold.
  for (ModernTextField* field : fields_) {
    // Connected only now that all three pages exist: refreshSummary() uses address_, description_
    // and summary_, and some of these would still be null if a field signalled during the build.
    // The room height preset in buildDetailsStep() relies on this.
    connect(field->lineEdit(), &QLineEdit::textChanged, this, &AddPropertyDialog::refreshSummary);
  }
  connect(address_->lineEdit(), &QLineEdit::textChanged, this, &AddPropertyDialog::refreshSummary);
  connect(description_, &QPlainTextEdit::textChanged, this, &AddPropertyDialog::refreshSummary);
  // Back gives up its auto-default role and main_ is the default button, so Enter in a line edit
  // moves the wizard forward and not back.
  back_->setAutoDefault(false);
  main_->setDefault(true);
  connect(back_, &QPushButton::clicked, this, &AddPropertyDialog::previous);
  connect(main_, &QPushButton::clicked, this, &AddPropertyDialog::next);

  if (fullPage_) {
    resize(host);
  } else {
    // A host of 1000 x 700 gives 700 x 652. At 768 x 500 the width is 90 percent, cut to 691, and
    // the height is held at 480 although 500 - 48 is only 452.
    resize(std::min(700, int(host.width() * 0.9)), std::min(850, std::max(480, host.height() - 48)));
  }
  // The opacity is zero before the dialog is first shown, so it does not flash up before the fade.
  // The animation is a child of the dialog and deletes itself when it stops, so no pointer to it
  // is kept.
  setWindowOpacity(0.0);
  auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
  fade->setDuration(300);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setEasingCurve(QEasingCurve::InOutCubic);
  fade->start(QAbstractAnimation::DeleteWhenStopped);
  refresh();
}

// Returns at once and does not wait for the user to finish. The parent is the window around
// context, not context itself, and create() later shows its closing toasts on that window. A null
// context gives a dialog without a parent.
AddPropertyDialog* AddPropertyDialog::open(brenk::ProviderContainer& container, QWidget* context) {
  auto* dialog = new AddPropertyDialog(container, context ? context->window() : nullptr);
  // The qualified name is needed: the static open() of this class hides QDialog::open(), so a
  // plain open() without arguments would not compile.
  dialog->QDialog::open();
  return dialog;
}

// Puts a heading and a line above the content and makes the whole page scroll. The builders create
// content without a parent; it becomes owned by the page here, so a builder that did not return
// through this method would have to find it another owner.
QWidget* AddPropertyDialog::stepPage(const QString& heading, const QString& line, QWidget* content) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget(scroll);
  page->setObjectName(QStringLiteral("wizardStepPage"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(fullPage_ ? 16 : 24, 20, fullPage_ ? 16 : 24, 20);
  column->setSpacing(6);
  column->addWidget(pageText(heading, 20, 700, cs.onSurface, page));
  auto* sub = pageText(line, 14, 400, cs.onSurfaceVariant, page);
  sub->setWordWrap(true);
  column->addWidget(sub);
  column->addSpacing(18);
  content->setParent(page);
  column->addWidget(content);
  // Takes up the spare height, so a short step stays at the top of the page.
  column->addStretch(1);
  scroll->setWidget(page);
  return scroll;
}

QWidget* AddPropertyDialog::buildBasicInfoStep() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);
  auto* name = new ModernTextField(QStringLiteral("Property Name"), QStringLiteral("Enter a name for this property"),
                                   kWizardHomeGlyph, true, Keyboard::text, content);
  fields_ << name;
  column->addWidget(name);
  address_ = new AddressTextField(QStringLiteral("Address"), QStringLiteral("Enter the property address"), true, content,
                                  addressDebounce_);
  // The order of these calls matters. readFields() comes first so that addressChosen() works on
  // what is typed now. writeFields() must come before refresh(), because refresh() reads the
  // inputs back and would replace the form's new values with the old text.
  address_->setOnAddressChanged([this](const std::optional<brenk::Address>& chosen) {
    readFields();
    form_.addressChosen(chosen);
    writeFields();
    refresh();
  });
  column->addWidget(address_);
  type_ = new PropertyTypeSelector(form_.type, fullPage_, content);
  type_->setOnChanged([this](brenk::PropertyType type) {
    // The type has no text input and readFields() does not cover it, so it is stored here before
    // refresh() passes it to the summary.
    form_.type = type;
    type_->setSelected(type);
    refresh();
  });
  column->addWidget(type_);
  return stepPage(QStringLiteral("Property Information"), QStringLiteral("Let's start with the basic details of your property."),
                  content);
}

QWidget* AddPropertyDialog::buildDetailsStep() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* content = new QWidget;
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(20);
  // Appending to fields_ is what makes a field count: textField() searches that list and the
  // constructor connects its signals from it. A field left out would be neither read nor watched.
  const auto add = [&](const QString& label, const QString& hint, char16_t glyph, Keyboard keyboard, int row, int col) {
    auto* field = new ModernTextField(label, hint, glyph, false, keyboard, content);
    fields_ << field;
    grid->addWidget(field, row, col);
  };
  add(QStringLiteral("Size (m2)"), QStringLiteral("Enter size"), kWizardFieldSizeGlyph, Keyboard::number, 0, 0);
  add(QStringLiteral("Build Date"), QStringLiteral("YYYY"), kWizardFieldYearGlyph, Keyboard::number, 0, 1);
  add(QStringLiteral("Bedrooms"), QStringLiteral("Count"), kWizardFieldBedGlyph, Keyboard::number, 1, 0);
  add(QStringLiteral("Bathrooms"), QStringLiteral("Count"), kWizardFieldBathGlyph, Keyboard::number, 1, 1);
  add(QStringLiteral("Room Height (m)"), QStringLiteral("e.g. 2.4"), kWizardFieldHeightGlyph, Keyboard::decimal, 2, 0);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  auto* box = new QWidget(content);
  box->setObjectName(QStringLiteral("wizardDescriptionBox"));
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(QStringLiteral("#wizardDescriptionBox { border: 1px solid %1; border-radius: 12px; }")
                         .arg(cssColor(cs.outlineVariant)));
  auto* b = new QVBoxLayout(box);
  b->setContentsMargins(16, 16, 16, 16);
  b->setSpacing(8);
  b->addWidget(fieldLabelRow(kWizardFieldPolicyGlyph, QStringLiteral("Description"), false, box));
  description_ = new QPlainTextEdit(box);
  description_->setObjectName(QStringLiteral("wizardDescription"));
  description_->setPlaceholderText(QStringLiteral("Add any additional notes or description about the property..."));
  // Four lines of text plus 24 pixels: a line spacing of 17 gives a height of 92.
  description_->setFixedHeight(QFontMetrics(description_->font()).lineSpacing() * 4 + 24);
  styleFilledInput(description_);
  b->addWidget(description_);
  grid->addWidget(box, 3, 0, 1, 2);
  connect(description_, &QPlainTextEdit::textChanged, this, [this] { form_.description = description_->toPlainText(); });
  // Shows the form's starting value in the input. Without this the first readFields() would
  // replace that value with the empty text of the field.
  textField(QStringLiteral("Room Height (m)"))->lineEdit()->setText(form_.roomHeight);
  return stepPage(QStringLiteral("Property Details"), QStringLiteral("Provide additional details about the property."),
                  content);
}

QWidget* AddPropertyDialog::buildInsuranceStep() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);
  auto* note = new QWidget(content);
  note->setObjectName(QStringLiteral("wizardInsuranceNote"));
  note->setAttribute(Qt::WA_StyledBackground);
  note->setStyleSheet(QStringLiteral("#wizardInsuranceNote { background: %1; border-radius: 12px; }")
                          .arg(cssColor(faded(cs.primary, 0.08))));
  auto* n = new QHBoxLayout(note);
  n->setContentsMargins(16, 14, 16, 14);
  n->setSpacing(12);
  n->addWidget(pageIcon(kWizardInfoGlyph, cs.primary, 20, note), 0, Qt::AlignTop);
  auto* noteText = pageText(QStringLiteral("Insurance information helps us provide better assessment reports and can be "
                                           "useful for claims processing."),
                            13, 400, cs.onSurface, note);
  noteText->setWordWrap(true);
  n->addWidget(noteText, 1);
  column->addWidget(note);
  const auto add = [&](const QString& label, const QString& hint, char16_t glyph, Keyboard keyboard) {
    auto* field = new ModernTextField(label, hint, glyph, false, keyboard, content);
    fields_ << field;
    column->addWidget(field);
  };
  add(QStringLiteral("Insurance Provider"), QStringLiteral("Enter insurance company name"), kWizardFieldInsurerGlyph,
      Keyboard::text);
  add(QStringLiteral("Policy Number"), QStringLiteral("Enter policy number"), kWizardFieldPolicyGlyph, Keyboard::text);
  add(QStringLiteral("Insured Value"), QStringLiteral("Enter insured value"), kWizardFieldMoneyGlyph, Keyboard::number);
  auto* ready = new QWidget(content);
  ready->setObjectName(QStringLiteral("wizardReadyNote"));
  ready->setAttribute(Qt::WA_StyledBackground);
  ready->setStyleSheet(QStringLiteral("#wizardReadyNote { border: 1px solid %1; border-radius: 12px; }")
                           .arg(cssColor(faded(cs.primary, 0.4))));
  auto* r = new QVBoxLayout(ready);
  r->setContentsMargins(16, 14, 16, 14);
  r->setSpacing(4);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(pageIcon(kWizardReadyGlyph, cs.primary, 18, ready));
  head->addWidget(pageText(QStringLiteral("Ready to Create Property"), 14, 600, cs.onSurface, ready), 1);
  r->addLayout(head);
  auto* readyText = pageText(
      QStringLiteral("You're all set! Click \"Create Property\" to add this property to your portfolio."), 13, 400,
      cs.onSurfaceVariant, ready);
  readyText->setWordWrap(true);
  r->addWidget(readyText);
  column->addWidget(ready);
  summary_ = new PropertySummaryCard(content);
  column->addWidget(summary_);
  return stepPage(QStringLiteral("Insurance Information"),
                  QStringLiteral("Add insurance details for this property (optional)."), content);
}

// Finds a field by its accessible name, which must equal the label exactly. The label texts
// therefore act as keys: one changed in a builder must also be changed in readFields() and
// writeFields(), or the result is null.
ModernTextField* AddPropertyDialog::textField(const QString& label) const {
  for (ModernTextField* field : fields_) {
    if (field->lineEdit()->accessibleName() == label) return field;
  }
  return nullptr;
}

// A label that matches no field gives an empty string and no error, so a mistyped label shows up
// as a value that is lost. The address and the description are not in fields_ and are read from
// their own widgets.
void AddPropertyDialog::readFields() {
  const auto text = [this](const char* label) {
    ModernTextField* field = textField(QString::fromLatin1(label));
    return field ? field->text() : QString();
  };
  form_.name = text("Property Name");
  form_.address = address_->lineEdit()->text();
  form_.size = text("Size (m2)");
  form_.yearBuilt = text("Build Date");
  form_.bedrooms = text("Bedrooms");
  form_.bathrooms = text("Bathrooms");
  form_.roomHeight = text("Room Height (m)");
  form_.description = description_->toPlainText();
  form_.insurer = text("Insurance Provider");
  form_.policyNumber = text("Policy Number");
  form_.insuredValue = text("Insured Value");
}

// Pushes three values back to their inputs. setText() fires refreshSummary(), which reloads form_
// from the inputs: without the copy, writing a new name would reset a new yearBuilt to the old
// text before its turn came.
void AddPropertyDialog::writeFields() {
  // Each write reads the fields back into the form: write from a copy.
  const properties::PropertyWizardForm wanted = form_;
  const auto put = [this](const char* label, const QString& value) {
    ModernTextField* field = textField(QString::fromLatin1(label));
    // setText() moves the cursor to the end even when the text is the same, so equal text is left
    // alone.
    if (field && field->text() != value) field->lineEdit()->setText(value);
  };
  put("Property Name", wanted.name);
  put("Build Date", wanted.yearBuilt);
  put("Room Height (m)", wanted.roomHeight);
  // The writes above may have reloaded form_ from the inputs, so the wanted state is put back as a
  // whole.
  form_ = wanted;
}

// Must follow each change of step_ or busy_, as the page on show and the state of the buttons are
// set nowhere else.
void AddPropertyDialog::refresh() {
  readFields();
  pages_->setCurrentIndex(step_);
  if (header_) header_->setCurrentStep(step_);
  if (stepLine_) stepLine_->setText(QStringLiteral("Step %1 of 3").arg(step_ + 1));
  back_->setVisible(step_ > 0);
  // The cast holds because main_ sits in the action bar, whose layout the constructor made as a
  // QHBoxLayout. Back is hidden on the first step; on later steps the main button gets a stretch
  // of 2 against 1 for Back.
  auto* row = static_cast<QHBoxLayout*>(main_->parentWidget()->layout());
  row->setStretchFactor(main_, step_ == 0 ? 1 : 2);
  const bool last = step_ >= properties::PropertyWizardForm::kStepCount - 1;
  main_->setText(last ? QStringLiteral("Create Property") : QStringLiteral("Next"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  // Right-to-left puts the arrow after "Next", while the plus sign stands before "Create
  // Property".
  main_->setIcon(busy_ ? QIcon() : brenk::iconFontIcon(last ? PageGlyph::add : PageGlyph::arrowForward, cs.onPrimary, 18));
  main_->setLayoutDirection(last ? Qt::LeftToRight : Qt::RightToLeft);
  mainRing_->setVisible(busy_);
  main_->setEnabled(!busy_);
  back_->setEnabled(!busy_);
  refreshSummary();
}

void AddPropertyDialog::refreshSummary() {
  readFields();
  PropertySummary s;
  s.name = form_.name.isEmpty() ? QStringLiteral("Unnamed Property") : form_.name;
  s.address = form_.address;
  s.type = form_.type;
  s.size = form_.size;
  s.bedrooms = form_.bedrooms;
  s.bathrooms = form_.bathrooms;
  s.yearBuilt = form_.yearBuilt;
  s.description = form_.description;
  s.insurer = form_.insurer;
  s.policyNumber = form_.policyNumber;
  s.insuredValue = form_.insuredValue;
  summary_->setSummary(s);
}

void AddPropertyDialog::next() {
  if (busy_) return;
  readFields();
  // The last step goes straight to create(). The steps before it have passed checkStep(), since
  // this method is the only way forward, and a step reopened with Back is checked again when it is
  // left.
  if (step_ >= properties::PropertyWizardForm::kStepCount - 1) {
    brenk::spawn(create());
    return;
  }
  if (const std::optional<QString> refusal = form_.checkStep(step_, currentLocalYear())) {
    // A refusal leaves step_ and the inputs as they are, so the user can correct the value in
    // place.
    showErrorToast(this, *refusal);
    return;
  }
  ++step_;
  refresh();
}

void AddPropertyDialog::previous() {
  if (busy_ || step_ == 0) return;
  --step_;
  refresh();
}

QCoro::Task<> AddPropertyDialog::create() {
  // Whatever is needed after a wait is held in locals, because busy_ blocks the wizard's buttons
  // but not closing, and closing destroys the dialog. The host is remembered for toasts that must
  // outlast the dialog.
  QPointer<AddPropertyDialog> self(this);
  QPointer<QWidget> host = parentWidget();
  brenk::ProviderContainer* container = &container_;
  busy_ = true;
  // Besides disabling the buttons this reads the inputs once more, so the request built below
  // holds the latest text.
  refresh();
  const auto session = container->read(brenk::authControllerProvider);
  const std::shared_ptr<brenk::User>* user = session.valueOrNull();
  // The pointer is null when the session holds no value, and what it points to is null when there
  // is no user; both cases end here, before a request is sent.
  if (!user || !*user) {
    showErrorToast(this, QStringLiteral("User not logged in. Please login and try again."));
    reject();
    busy_ = false;
    co_return;
  }
  // Both values are built before the first wait and live in the coroutine, so they stay valid if
  // the dialog goes away.
  const NewPropertyRequest request = form_.request();
  const std::optional<QString> description = form_.descriptionToStore();
  std::exception_ptr failure;
  std::exception_ptr descriptionFailure;
  try {
    QCoro::Task<std::shared_ptr<brenk::Property>> adding =
        container->notifier(propertiesProvider).addProperty(request.address, request.type, request.details);
    const std::shared_ptr<brenk::Property> created = co_await std::move(adding);
    // The create request takes no description: it is stored on the new property right after.
    if (created && description) {
      // Has its own try because the property exists by now. Treating a failure here as a failed
      // creation would keep the wizard open, and a second attempt would create the property again.
      try {
        brenk::Json change = brenk::Json::object();
        change["description"] = description->toStdString();
        QCoro::Task<> describing = container->notifier(propertiesProvider).updateProperty(created, change);
        co_await std::move(describing);
      } catch (...) {
        descriptionFailure = std::current_exception();
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Closing the wizard during the request does not cancel it: the description is still sent after
  // the creation, and only the toasts and the updates of the dialog are dropped. Nothing below may
  // run without this test.
  if (!self) co_return;
  busy_ = false;
  if (failure) {
    // busy_ is false again, so this hides the ring and enables the buttons for another attempt.
    refresh();
    showErrorToast(this, QStringLiteral("Error creating property: ") + brenk::errorText(failure));
    co_return;
  }
  // The dialog is on its way out after accept(), so the toasts go to the parent. If only the
  // description failed, both toasts appear, success first.
  accept();
  showSuccessToast(host, QStringLiteral("Property created successfully!"));
  if (descriptionFailure) {
    showErrorToast(host, QStringLiteral("Error updating property: ") + brenk::errorText(descriptionFailure));
  }
}

}  // namespace kestrova
