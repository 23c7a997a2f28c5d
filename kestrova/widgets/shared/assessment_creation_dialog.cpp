/*
 * Builds the dialog that collects an assessment's name, type, property data and people to share
 * with, and drives the flow object that loads and creates. Property fields write straight into
 * property_, the model the inline section shares with the dialog, while name, description, date
 * and weather stay in their widgets until formValues reads them. The flow's changed signal is the
 * way back: it refreshes the share list, the property selector and the buttons. The primary button
 * creates the assessment, or finishes one already created, and closes on success. A static
 * coroutine opens the dialog and waits for its end.
 */
#include "kestrova/widgets/shared/assessment_creation_dialog.h"

#include <QCoroSignal>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTimer>

#include "brenk_common/models/property.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

namespace {

constexpr char16_t kCreateGlyph = 0xE147;    // add_circle
constexpr char16_t kAssessmentCreationDialogHeaderGlyph = 0xE873;  // description
constexpr char16_t kErrorGlyph = 0xE000;     // error
constexpr char16_t kCheckGlyph = 0xE86C;     // check_circle
constexpr char16_t kHomeGlyph = 0xE88A;      // home
constexpr char16_t kDetailsGlyph = 0xE8EF;   // list_alt
constexpr char16_t kTeamGlyph = 0xE7EF;      // group

// Texts and icon for one assessment type. The three bullets match the three labels that
// buildIntroduction makes and refreshIntroduction fills, so a fourth bullet needs a change in all
// of these places.
struct TypeInfo {
  brenk::AssessmentType type;
  char16_t glyph;
  const char* title;
  const char* description;
  const char* bullets[3];
};

// The order matters for infoOf, which falls back to index 1. The texts are read as Latin-1, so
// keep them to ASCII characters.
const TypeInfo kTypes[] = {
    {brenk::AssessmentType::basicAssessment, 0xE85D, "Basic property assessment",
     "Quickly capture what you see on site and turn your notes and photos into a clear assessment record.",
     {"Record visible issues, required work, and supporting photos.",
      "Keep findings organized so they are easy to review later.",
      "Create a simple repair or work scope for follow-up."}},
    {brenk::AssessmentType::damageAssessment, 0xE3AE, "Damage assessment",
     "Document property damage, understand what needs repair, and prepare a clearer path from inspection to "
     "reinstatement.",
     {"Capture and organize damage evidence from inspection photos.",
      "Identify affected areas and the likely repair work required.",
      "Build repair scope and cost information for claim or repair planning."}},
    {brenk::AssessmentType::generalWorkAssessment, 0xE869, "General work assessment",
     "Plan and estimate maintenance, renovation, repair, or construction work that is not part of a damage claim.",
     {"Describe the work needed using site photos and assessment details.",
      "Break the job into practical work items for quoting or planning.",
      "Estimate materials, labour, quantities, and expected project cost."}},
    {brenk::AssessmentType::tenderAssessment, 0xE873, "Tender assessment",
     "Review tender documents and turn project requirements into a structured estimate ready for pricing and "
     "comparison.",
     {"Work from uploaded schedules, specifications, drawings, and scope documents.",
      "Organize tender requirements into a clear pricing structure.",
      "Prepare quantities, rates, totals, and assumptions for tender review."}},
    {brenk::AssessmentType::projectManagement, 0xE8F9, "Project management",
     "Coordinate project work after assessment by turning the job into tasks, responsibilities, and delivery steps.",
     {"Create project tasks and group related work together.",
      "Assign responsibilities, dates, dependencies, and status.", "Track progress from planning through completion."}},
};

// The types that get a card, in display order. Basic assessment is turned into damage assessment
// elsewhere. Project management has texts but no card, so if it is the current type its
// introduction shows while no card is checked.
const brenk::AssessmentType kOffered[] = {brenk::AssessmentType::damageAssessment,
                                          brenk::AssessmentType::generalWorkAssessment,
                                          brenk::AssessmentType::tenderAssessment};

// Looks the type up by a linear search. A type without an entry gets the damage assessment texts,
// so the caller needs no null check, and the reference stays valid because the table is static.
const TypeInfo& infoOf(brenk::AssessmentType type) {
  for (const TypeInfo& info : kTypes) {
    if (info.type == type) return info;
  }
  return kTypes[1];
}

QLabel* headingAssessmentCreationDialog(const QString& text, QWidget* parent, char16_t glyph = 0) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QFont f = brenk::currentTheme().textTheme.titleSmall.toFont(label->font());
  f.setWeight(QFont::DemiBold);
  label->setFont(f);
  (void)glyph;
  return label;
}

QWidget* sectionHeading(const QString& text, char16_t glyph, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 8, 0, 0);
  l->setSpacing(8);
  l->addWidget(iconLabel(glyph, brenk::currentTheme().colorScheme.primary, 20, row));
  l->addWidget(headingAssessmentCreationDialog(text, row), 1);
  return row;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = brenk::currentTheme().textTheme.bodyMedium.toFont(label->font());
  f.setWeight(QFont::Medium);
  label->setFont(f);
  return label;
}

QLabel* tintedBox(const QString& text, const QColor& tint, QWidget* parent) {
  auto* box = new QLabel(text, parent);
  box->setWordWrap(true);
  // Plain text shows an error message holding angle brackets as it is, where QLabel would
  // otherwise try to detect rich text.
  box->setTextFormat(Qt::PlainText);
  box->setContentsMargins(12, 10, 12, 10);
  box->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(cssColor(faded(tint, 0.10))));
  return box;
}

// A missing name and an empty one are treated alike, and both show as "Unknown".
QString displayName(const brenk::User& user) {
  const QString name = user.name().value_or(QString());
  return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

// Takes the first letter of the first text that isn't empty: name, then email, then "U". With no
// name and an email starting with "k" the avatar shows "K". The literal at the end of the list
// means the loop finds something at the latest there.
QString avatarLetter(const brenk::User& user) {
  for (const QString& text : {user.name().value_or(QString()), user.email.value_or(QString()), QStringLiteral("U")}) {
    if (!text.isEmpty()) return text.left(1).toUpper();
  }
  return QStringLiteral("U");
}

}  // namespace

// ---- InlinePropertySection

InlinePropertySection::InlinePropertySection(PropertySectionModel& model, AssessmentCreationFlow& flow,
                                             bool standalone, bool narrow, QWidget* parent)
    : QWidget(parent), model_(model), flow_(flow) {
  // The model and the flow are used by reference and belong to the dialog, so they have to outlive
  // this section. Edits land in the dialog's own model without a separate save step.
  setObjectName(QStringLiteral("inlinePropertySection"));
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(sectionHeading(QStringLiteral("Property"), kHomeGlyph, this));

  // The selector, its loading bar and its error box exist just in standalone mode.
  // refreshProperties tests selector_ to tell the two modes apart.
  if (standalone) {
    layout->addWidget(fieldLabel(QStringLiteral("Select Existing Property (Optional)"), this));
    auto* loading = new QProgressBar(this);
    // An empty range makes the bar run as a busy indicator without a percentage.
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    loading->setFixedHeight(3);
    propertiesLoading_ = loading;
    layout->addWidget(loading);
    propertiesError_ = tintedBox(QString(), t.colorScheme.error, this);
    propertiesError_->setObjectName(QStringLiteral("propertiesError"));
    layout->addWidget(propertiesError_);
    selector_ = new QComboBox(this);
    selector_->setObjectName(QStringLiteral("propertySelector"));
    selector_->setPlaceholderText(QStringLiteral("Select a property or fill details below"));
    // The activated signal comes from a user's choice and not from setCurrentIndex, so
    // refreshProperties can restore the selection without reporting a new one. Index 0 gives at =
    // -1 and reports null, and index 3 reports list.at(2).
    connect(selector_, &QComboBox::activated, this, [this](int index) {
      const int at = index - 1;  // entry 0 is "-- Create New Property --"
      const auto& list = flow_.properties();
      emit propertyChosen(at >= 0 && at < list.size() ? list.at(at) : nullptr);
    });
    layout->addWidget(selector_);
    auto* dividerRow = new QHBoxLayout;
    const auto line = [&] {
      auto* f = new QFrame(this);
      f->setFrameShape(QFrame::HLine);
      f->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.outlineVariant)));
      return f;
    };
    dividerRow->addWidget(line(), 1);
    auto* caption = new QLabel(QStringLiteral("Property Details"), this);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
    dividerRow->addWidget(caption);
    dividerRow->addWidget(line(), 1);
    layout->addLayout(dividerRow);
  }

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(8);
  const int columns = narrow ? 1 : 2;
  int row = 0;
  // Places the first or second field of a pair. With row at 3, index 1 goes to row 4, column 0 in
  // the narrow layout and to row 3, column 1 in the wide one. That is why row moves on by 2 or by
  // 1 after a pair.
  const auto place = [&](int index) { return std::pair{narrow ? row + index : row, narrow ? 0 : index}; };

  {
    auto [r, c] = place(0);
    name_ = addField(grid, r, c, QStringLiteral("Property Name"), QStringLiteral("Enter property name"),
                     &PropertySectionModel::propertyName);
    auto [r2, c2] = place(1);
    type_ = new PropertyTypeSelector(model_.propertyType, narrow, this);
    // The choice is stored in the model first and then handed back to the selector, so the two
    // agree.
    type_->setOnChanged([this](brenk::PropertyType type) {
      model_.propertyType = type;
      type_->setSelected(type);
    });
    grid->addWidget(type_, r2, c2);
    row += narrow ? 2 : 1;
  }
  address_ = new AddressTextField(QStringLiteral("Address"), QStringLiteral("Search for address"), false, this);
  address_->lineEdit()->setObjectName(QStringLiteral("addressField"));
  // textEdited reports typing but not setText, so refreshFields can fill the field without writing
  // back into the model.
  connect(address_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { model_.address = text; });
  // Picking a suggestion sets the text from code, which textEdited does not report, so the text is
  // copied into the model here. Without that copy, refreshFields could put the older address back.
  // The argument is empty when the text was edited away from a picked address.
  address_->setOnAddressChanged([this](const std::optional<brenk::Address>& picked) {
    model_.address = address_->lineEdit()->text();
    model_.addressSelected(picked);
    refreshFields();
  });
  grid->addWidget(address_, row, 0, 1, columns);
  ++row;
  {
    auto [r, c] = place(0);
    size_ = addField(grid, r, c, QStringLiteral("Size (m²)"), QStringLiteral("Enter size"), &PropertySectionModel::size);
    auto [r2, c2] = place(1);
    year_ = addField(grid, r2, c2, QStringLiteral("Year Built"), QStringLiteral("YYYY"), &PropertySectionModel::yearBuilt);
    row += narrow ? 2 : 1;
  }
  {
    auto [r, c] = place(0);
    bedrooms_ = addField(grid, r, c, QStringLiteral("Bedrooms"), QStringLiteral("Count"), &PropertySectionModel::bedrooms);
    auto [r2, c2] = place(1);
    bathrooms_ =
        addField(grid, r2, c2, QStringLiteral("Bathrooms"), QStringLiteral("Count"), &PropertySectionModel::bathrooms);
    row += narrow ? 2 : 1;
  }
  roomHeight_ = addField(grid, row, 0, QStringLiteral("Room Height (m)"), QStringLiteral("e.g. 2.4"),
                         &PropertySectionModel::roomHeight);
  // These hints steer on-screen keyboards and are not validators. The model receives the raw text
  // of the fields.
  for (QLineEdit* number : {size_, year_, bedrooms_, bathrooms_}) number->setInputMethodHints(Qt::ImhDigitsOnly);
  roomHeight_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
  layout->addLayout(grid);
  // The dialog fills the model before it builds this section, so this first refresh shows the
  // values of a given property. The second call sets the visibility of the selector parts from the
  // flow's current state.
  refreshFields();
  refreshProperties();
}

// Builds a labelled cell whose edits go to the model member named by target. For the size field,
// target is &PropertySectionModel::size, so typing "120" sets model_.size to "120". The returned
// edit is kept by the caller so that refreshFields can fill it later.
QLineEdit* InlinePropertySection::addField(QGridLayout* grid, int row, int column, const QString& label,
                                           const QString& hint, QString PropertySectionModel::*target) {
  auto* cell = new QWidget(this);
  auto* l = new QVBoxLayout(cell);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(4);
  l->addWidget(fieldLabel(label, cell));
  auto* edit = new QLineEdit(cell);
  edit->setPlaceholderText(hint);
  connect(edit, &QLineEdit::textEdited, this, [this, target](const QString& text) { model_.*target = text; });
  l->addWidget(edit);
  grid->addWidget(cell, row, column);
  return edit;
}

// Copies the model into the widgets. Call it after the model was changed from code, as after
// choosing a property or an address.
void InlinePropertySection::refreshFields() {
  name_->setText(model_.propertyName);
  // The address is set just when it differs. Setting the same text again would still move the
  // cursor to the end while the user works in that field.
  if (address_->lineEdit()->text() != model_.address) address_->setText(model_.address);
  size_->setText(model_.size);
  year_->setText(model_.yearBuilt);
  bedrooms_->setText(model_.bedrooms);
  bathrooms_->setText(model_.bathrooms);
  roomHeight_->setText(model_.roomHeight);
  type_->setSelected(model_.propertyType);
}

// Shows the part that fits the load state: the busy bar, the error box or the selector. It runs on
// each change of the flow, so it has to give the same result when called again.
void InlinePropertySection::refreshProperties() {
  if (!selector_) return;
  const auto state = flow_.propertiesState();
  propertiesLoading_->setVisible(state == AssessmentCreationFlow::LoadState::loading);
  propertiesError_->setVisible(state == AssessmentCreationFlow::LoadState::failed);
  propertiesError_->setText(QStringLiteral("Error loading properties: ") + flow_.propertiesError());
  selector_->setVisible(state == AssessmentCreationFlow::LoadState::loaded);
  if (state != AssessmentCreationFlow::LoadState::loaded) return;
  // The entries are rebuilt from scratch, which loses the combo box's own selection. It is found
  // again by comparing ids with the model's selected property. A match at list index 2 gives entry
  // 3, because entry 0 is the one for a new property. With no match, -1 shows the placeholder.
  selector_->clear();
  selector_->addItem(QStringLiteral("-- Create New Property --"));
  int current = -1;
  const auto& list = flow_.properties();
  for (int i = 0; i < list.size(); ++i) {
    selector_->addItem(list[i]->name && !list[i]->name->isEmpty() ? *list[i]->name : QStringLiteral("Unnamed Property"));
    if (model_.selectedProperty && model_.selectedProperty->id == list[i]->id) current = i + 1;
  }
  selector_->setCurrentIndex(current);
}

// ---- AssessmentCreationDialog

AssessmentCreationDialog::AssessmentCreationDialog(brenk::ProviderContainer& container,
                                                   AssessmentCreationContext context,
                                                   std::function<void(std::shared_ptr<brenk::Assessment>)> onCreated,
                                                   QWidget* parent)
    : QDialog(parent),
      container_(container),
      context_(std::move(context)),
      onCreated_(std::move(onCreated)),
      flow_(new AssessmentCreationFlow(container, this)) {
  setObjectName(QStringLiteral("assessmentCreationDialog"));
  setWindowTitle(QStringLiteral("Create New Assessment"));
  const QSize host = dialogHostSize(parent);
  narrow_ = host.width() < kNarrowWidth;
  // This and narrow_ come before the widgets are built: the form reads type_, property_ and
  // narrow_ while it is being put together.
  initializeFromContext();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildHeader());

  errorBanner_ = new QWidget(this);
  errorBanner_->setObjectName(QStringLiteral("errorBanner"));
  errorBanner_->setAttribute(Qt::WA_StyledBackground);
  const brenk::ThemeData& t = brenk::currentTheme();
  // The id selector keeps the tint on the banner itself. A bare background rule would also apply
  // to the icon and the text inside it.
  errorBanner_->setStyleSheet(QStringLiteral("#errorBanner { background: %1; }").arg(cssColor(faded(t.colorScheme.error, 0.10))));
  auto* banner = new QHBoxLayout(errorBanner_);
  banner->setContentsMargins(20, 10, 20, 10);
  banner->addWidget(iconLabel(kErrorGlyph, t.colorScheme.error, 20, errorBanner_));
  errorText_ = new QLabel(errorBanner_);
  errorText_->setObjectName(QStringLiteral("errorText"));
  errorText_->setWordWrap(true);
  errorText_->setTextFormat(Qt::PlainText);
  errorText_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.error)));
  banner->addWidget(errorText_, 1);
  errorBanner_->hide();
  layout->addWidget(errorBanner_);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("creationForm"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The form is created without a parent, and the scroll area takes ownership of it here.
  scroll->setWidget(buildForm());
  layout->addWidget(scroll, 1);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.outlineVariant)));
  layout->addWidget(divider);
  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(20, 12, 20, 14);
  actions->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  cancel_->setProperty("buttonKind", QStringLiteral("text"));
  // Buttons in a QDialog are auto-default unless told otherwise, which would let Enter press them.
  // Both buttons turn that off, in line with keyPressEvent.
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel_);
  primary_ = new QPushButton(this);
  primary_->setObjectName(QStringLiteral("primaryButton"));
  primary_->setProperty("buttonKind", QStringLiteral("filled"));
  primary_->setAutoDefault(false);
  primary_->setIconSize(QSize(16, 16));
  connect(primary_, &QPushButton::clicked, this, [this] { brenk::spawn(runPrimary()); });
  actions->addWidget(primary_);
  layout->addLayout(actions);

  // The order matters: a rebuilt share list has fresh, enabled ticks, and refreshState then
  // applies the busy state to them. section_ is tested because the property section is created on
  // its own path during the build.
  connect(flow_, &AssessmentCreationFlow::changed, this, [this] {
    refreshShareSection();
    if (section_) section_->refreshProperties();
    refreshState();
  });
  // On a narrow host the dialog takes the whole host size. Otherwise it keeps a 32 pixel margin in
  // total per direction, up to 900 by 1000: a host of 1200 by 800 gives 900 by 768.
  if (narrow_) {
    resize(host);
  } else {
    resize(std::min(900, host.width() - 32), std::min(1000, host.height() - 32));
  }
  refreshState();
  refreshShareSection();
  // Loading starts last, because a task runs at once up to its first wait and may emit changed,
  // whose handler uses the widgets built above. Properties are loaded just for standalone
  // contexts, the one case that has a selector.
  brenk::spawn(flow_->loadMembers());
  if (context_.type() == AssessmentCreationType::standalone) brenk::spawn(flow_->loadProperties());
}

AssessmentCreationDialog::~AssessmentCreationDialog() = default;

// Opens the dialog over the given widget and suspends until it is finished. The result is the
// created assessment, or null if there is none or the dialog was destroyed in the meantime, for
// example with its parent. On success onCreated has already run by then, since runPrimary calls it
// before it closes the dialog.
QCoro::Task<std::shared_ptr<brenk::Assessment>> AssessmentCreationDialog::show(
    QWidget* context, brenk::ProviderContainer& container, AssessmentCreationContext creation,
    std::function<void(std::shared_ptr<brenk::Assessment>)> onCreated) {
  QPointer<AssessmentCreationDialog> dialog =
      new AssessmentCreationDialog(container, std::move(creation), std::move(onCreated), context);
  // Deleted here once its answer is read: deleted on close, it would be gone before the queued
  // finished signal reaches this coroutine, and the flow would never end.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  // open returns at once and makes the dialog window-modal, so the wait happens in the coroutine
  // and not in a nested event loop as with exec.
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return std::shared_ptr<brenk::Assessment>();
  const std::shared_ptr<brenk::Assessment> created = dialog->createdAssessment();
  dialog->deleteLater();
  co_return std::shared_ptr<brenk::Assessment>(created);
}

// Sets the starting type and property before the form is built. An event context brings the
// property of its event and a property context its own. A standalone context, or an event context
// without an event, leaves the property model as it was constructed.
void AssessmentCreationDialog::initializeFromContext() {
  type_ = brenk::assessmentTypeFromString(context_.category());
  // Basic assessments are not offered: drawn with it selected, damage assessment is chosen.
  if (type_ == brenk::AssessmentType::basicAssessment) type_ = brenk::AssessmentType::damageAssessment;
  if (context_.type() == AssessmentCreationType::event && context_.event()) {
    property_.selectedProperty = context_.event()->property;
    property_.populate(property_.selectedProperty);
  } else if (context_.type() == AssessmentCreationType::property) {
    property_.selectedProperty = context_.property();
    property_.populate(property_.selectedProperty);
  }
}

// A missing name is replaced by a general word, which gives "For Event" or "For Property". The
// property case leaves the switch and shares the return at the end.
QString AssessmentCreationDialog::subtitle() const {
  switch (context_.type()) {
    case AssessmentCreationType::standalone:
      return QStringLiteral("Select a property to assess");
    case AssessmentCreationType::event:
      return QStringLiteral("For ") +
             (context_.event() && context_.event()->name ? *context_.event()->name : QStringLiteral("Event"));
    case AssessmentCreationType::property:
      break;
  }
  return QStringLiteral("For ") +
         (context_.property() && context_.property()->name ? *context_.property()->name : QStringLiteral("Property"));
}

QWidget* AssessmentCreationDialog::buildHeader() {
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("creationHeader"));
  auto* row = new QHBoxLayout(header);
  close_ = kestrova::closeButton(header);
  close_->setToolTip(QStringLiteral("Close"));
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  auto* title = new QLabel(QStringLiteral("Create New Assessment"), header);
  title->setObjectName(QStringLiteral("creationTitle"));
  QFont f = t.textTheme.titleLarge.toFont(font());
  f.setWeight(QFont::DemiBold);
  title->setFont(f);
  // The narrow header puts the close button first and leaves out the icon and the subtitle. The
  // wide one puts the close button at the right, aligned to the top.
  if (narrow_) {
    row->setContentsMargins(8, 8, 16, 8);
    row->addWidget(close_);
    row->addWidget(title, 1);
    return header;
  }
  row->setContentsMargins(20, 16, 12, 12);
  row->setSpacing(12);
  row->addWidget(iconLabel(kAssessmentCreationDialogHeaderGlyph, t.colorScheme.primary, 28, header));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(title);
  auto* sub = new QLabel(subtitle(), header);
  sub->setObjectName(QStringLiteral("creationSubtitle"));
  sub->setTextFormat(Qt::PlainText);
  sub->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
  texts->addWidget(sub);
  row->addLayout(texts, 1);
  row->addWidget(close_, 0, Qt::AlignTop);
  return header;
}

QWidget* AssessmentCreationDialog::buildForm() {
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("creationFormBody"));
  auto* l = new QVBoxLayout(form);
  l->setContentsMargins(20, 16, 20, 20);
  l->setSpacing(10);
  l->addWidget(headingAssessmentCreationDialog(QStringLiteral("Assessment Name"), form));
  name_ = new QLineEdit(form);
  name_->setObjectName(QStringLiteral("assessmentNameField"));
  name_->setPlaceholderText(QStringLiteral("Enter a name for this assessment"));
  name_->setText(context_.name());
  // Suggests a name when the context brings none. A property called "Mill House" gives "Mill House
  // Assessment", and one without a name gives "Property Assessment".
  if (context_.type() == AssessmentCreationType::property && property_.selectedProperty && name_->text().isEmpty()) {
    name_->setText(property_.selectedProperty->name.value_or(QStringLiteral("Property")) +
                   QStringLiteral(" Assessment"));
  }
  l->addWidget(name_);
  l->addSpacing(6);
  l->addWidget(
      headingAssessmentCreationDialog(QStringLiteral("What type of assessment would you like to create?"), form));
  // The cards have to be built before the introduction. buildIntroduction ends with
  // refreshIntroduction, which also checks and styles the cards it finds in typeCards_, and the
  // starting card gets its mark there.
  l->addWidget(buildTypeCards());
  l->addWidget(buildIntroduction());
  l->addSpacing(6);
  l->addWidget(buildShareSection());
  toggle_ = new DetailsModeToggle(false, QStringLiteral("Hide Details"), QStringLiteral("Fill Details"), form);
  toggle_->setObjectName(QStringLiteral("detailsToggle"));
  // detailsShown_ is what decides. The click flips it, and setDetailsShown passes the new state
  // back to the toggle.
  connect(toggle_, &DetailsModeToggle::toggled, this, [this] { setDetailsShown(!detailsShown_); });
  l->addWidget(toggle_, 0, Qt::AlignLeft);
  // The details are built even though they start hidden, because formValues reads the description,
  // date and weather widgets whether or not they are shown.
  details_ = buildDetails();
  details_->hide();
  l->addWidget(details_);
  l->addStretch(1);
  return form;
}

QWidget* AssessmentCreationDialog::buildTypeCards() {
  const brenk::ThemeData& t = brenk::currentTheme();
  typeHost_ = new QWidget(this);
  typeGrid_ = new QGridLayout(typeHost_);
  typeGrid_->setContentsMargins(0, 0, 0, 0);
  typeGrid_->setSpacing(12);
  for (brenk::AssessmentType type : kOffered) {
    const TypeInfo& info = infoOf(type);
    auto* card = new QToolButton(typeHost_);
    // A label too wide for the card goes onto two lines.
    QString label = brenk::toString(type);
    // The label is measured in the heavier weight that a selected card uses, so selecting a card
    // doesn't make its text too wide. The limit of 140 leaves 20 of the card's 160 pixels. The
    // break replaces the last space, so "General work assessment" would become "General work" over
    // "assessment".
    QFont bold = card->font();
    bold.setWeight(QFont::DemiBold);
    if (QFontMetrics(bold).horizontalAdvance(label) > 140) label.replace(label.lastIndexOf(QLatin1Char(' ')), 1, QLatin1Char('\n'));
    card->setText(label);
    // The cards share one object name so that a single #typeCard style rule fits each of them. The
    // assessmentType property tells them apart.
    card->setObjectName(QStringLiteral("typeCard"));
    card->setProperty("assessmentType", int(type));
    card->setCheckable(true);
    card->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    card->setFixedSize(160, 92);
    card->setIcon(brenk::iconFontIcon(info.glyph, t.colorScheme.primary, 28));
    card->setIconSize(QSize(28, 28));
    connect(card, &QToolButton::clicked, this, [this, type] { selectType(type); });
    typeCards_ << card;
  }
  layoutTypeCards();
  return typeHost_;
}

// Deals the cards out again for the current width. It runs once when they are built and again on
// each resize of the dialog.
void AssessmentCreationDialog::layoutTypeCards() {
  if (!typeGrid_) return;
  const int available = std::max(160, width() - 56);
  // A card takes 160 pixels plus a gap of 12, and the last card in a row needs no gap, hence the
  // added 12. A dialog 400 wide has 344 available, and (344 + 12) / 172 gives 2 columns, so the
  // third card starts row 1. At 600 wide, 556 / 172 gives 3. The result stays between 1 and the
  // number of cards.
  const int columns = std::max(1, std::min(int(typeCards_.size()), (available + 12) / 172));
  for (QWidget* card : typeCards_) typeGrid_->removeWidget(card);
  for (int i = 0; i < typeCards_.size(); ++i) typeGrid_->addWidget(typeCards_[i], i / columns, i % columns);
  typeGrid_->setColumnStretch(columns, 1);
}

// Finds a card by its stored type. The result is null for a type that isn't offered, so callers
// have to check it.
QWidget* AssessmentCreationDialog::typeCard(brenk::AssessmentType type) const {
  for (QWidget* card : typeCards_) {
    if (card->property("assessmentType").toInt() == int(type)) return card;
  }
  return nullptr;
}

// Creates the introduction's labels without text. refreshIntroduction fills them at the end, and
// the same method is used for later changes of type, so the texts are set in one place.
QWidget* AssessmentCreationDialog::buildIntroduction() {
  const brenk::ThemeData& t = brenk::currentTheme();
  intro_ = new QWidget(this);
  intro_->setObjectName(QStringLiteral("typeIntroduction"));
  intro_->setAttribute(Qt::WA_StyledBackground);
  intro_->setStyleSheet(QStringLiteral("#typeIntroduction { background: %1; border-radius: 12px; }")
                            .arg(cssColor(faded(t.colorScheme.primary, 0.06))));
  auto* l = new QVBoxLayout(intro_);
  l->setContentsMargins(16, 14, 16, 14);
  l->setSpacing(6);
  auto* top = new QHBoxLayout;
  introIcon_ = new QLabel(intro_);
  top->addWidget(introIcon_);
  introTitle_ = new QLabel(intro_);
  introTitle_->setObjectName(QStringLiteral("introTitle"));
  QFont f = t.textTheme.titleSmall.toFont(font());
  f.setWeight(QFont::DemiBold);
  introTitle_->setFont(f);
  top->addWidget(introTitle_, 1);
  l->addLayout(top);
  introDescription_ = new QLabel(intro_);
  introDescription_->setWordWrap(true);
  l->addWidget(introDescription_);
  for (int i = 0; i < 3; ++i) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(iconLabel(kCheckGlyph, brenk::semanticColors(t).success, 16, intro_), 0, Qt::AlignTop);
    auto* bullet = new QLabel(intro_);
    bullet->setWordWrap(true);
    row->addWidget(bullet, 1);
    introBullets_ << bullet;
    l->addLayout(row);
  }
  refreshIntroduction();
  return intro_;
}

// Makes the introduction and the cards follow type_. Colours are written into the style sheets
// from the theme current at the time of the call.
void AssessmentCreationDialog::refreshIntroduction() {
  const brenk::ThemeData& t = brenk::currentTheme();
  const TypeInfo& info = infoOf(type_);
  introIcon_->setPixmap(brenk::iconFontIcon(info.glyph, t.colorScheme.primary, 22).pixmap(22, 22));
  introTitle_->setText(QString::fromLatin1(info.title));
  introDescription_->setText(QString::fromLatin1(info.description));
  for (int i = 0; i < 3; ++i) introBullets_[i]->setText(QString::fromLatin1(info.bullets[i]));
  for (QWidget* card : typeCards_) {
    auto* button = static_cast<QToolButton*>(card);
    const bool on = card->property("assessmentType").toInt() == int(type_);
    // A click on a checkable button toggles it, so a second click on the chosen card has just
    // unchecked it. Setting the state on each card checks it again.
    button->setChecked(on);
    button->setStyleSheet(
        QStringLiteral("#typeCard { background: %1; border: %2px solid %3; border-radius: 12px; font-weight: %4; "
                       "padding: 6px; }")
            .arg(cssColor(on ? faded(t.colorScheme.primary, 0.10) : t.colorScheme.surfaceContainerLow))
            .arg(on ? 2 : 1)
            .arg(cssColor(on ? t.colorScheme.primary : t.colorScheme.outlineVariant))
            .arg(on ? 600 : 400));
  }
}

void AssessmentCreationDialog::selectType(brenk::AssessmentType type) {
  // The same rule as in initializeFromContext, so that type_ doesn't become the type that has no
  // card through this path either.
  if (type == brenk::AssessmentType::basicAssessment) type = brenk::AssessmentType::damageAssessment;
  // The comparison has to come before type_ is overwritten. The refresh below runs even without a
  // change, because the click may have unchecked the card, while the fade is kept for a real
  // change in a visible dialog.
  const bool changed = type != type_;
  type_ = type;
  refreshIntroduction();
  if (!changed || !isVisible()) return;
  // The new introduction fades in over 200 ms.
  auto* effect = new QGraphicsOpacityEffect(intro_);
  // The widget owns its graphics effect and deletes the former one when a new one is set, so a
  // quick second choice replaces the running fade. Setting null at the end removes the effect, and
  // the widget is painted directly again.
  intro_->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", intro_);
  fade->setDuration(200);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  connect(fade, &QPropertyAnimation::finished, intro_, [this] { intro_->setGraphicsEffect(nullptr); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Builds just the fixed part: heading, hint and an empty layout. refreshShareSection puts the
// changing content into shareBody_, so this method has to run before it.
QWidget* AssessmentCreationDialog::buildShareSection() {
  auto* section = new QWidget(this);
  section->setObjectName(QStringLiteral("shareSection"));
  auto* l = new QVBoxLayout(section);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(6);
  l->addWidget(sectionHeading(QStringLiteral("Share with Team"), kTeamGlyph, section));
  auto* intro = new QLabel(QStringLiteral("Optionally give company users admin access after this assessment is created."),
                           section);
  intro->setWordWrap(true);
  intro->setStyleSheet(
      QStringLiteral("color: %1;").arg(cssColor(brenk::currentTheme().colorScheme.onSurfaceVariant)));
  l->addWidget(intro);
  shareBody_ = new QVBoxLayout;
  l->addLayout(shareBody_);
  return section;
}

// Shows the company users, a loading bar or a message, depending on the flow. It is called on each
// change of the flow, so it first looks for ways to keep what is already on screen, and falls
// through to a rebuild otherwise.
void AssessmentCreationDialog::refreshShareSection() {
  const brenk::ThemeData& t = brenk::currentTheme();
  if (shareContent_) {
    // The list is rebuilt only when the people change; ticks follow the selection in place.
    const auto state = flow_->membersState();
    if (state == AssessmentCreationFlow::LoadState::loaded && shareList_ &&
        shareTicks_.size() == flow_->shareUsers().size()) {
      // Ticks and users are matched by position, in the order in which the rebuild below adds
      // them.
      for (int i = 0; i < shareTicks_.size(); ++i) {
        shareTicks_[i]->setChecked(flow_->isSelected(flow_->shareUsers()[i]->id));
        shareTicks_[i]->setEnabled(!flow_->isBusy());
      }
      // Returning here keeps the scroll position. It also spares a tick whose click handler may
      // still be running: toggleShareUser can lead back here through changed, and a rebuild would
      // delete that tick during its own signal.
      return;
    }
    // A loading bar already on screen stays, so its animation doesn't start over with each change.
    if (state == AssessmentCreationFlow::LoadState::loading &&
        shareContent_->objectName() == QStringLiteral("shareLoading")) {
      return;
    }
    // Deleting the widget also takes it out of shareBody_ and deletes its children.
    delete shareContent_;
    shareContent_ = nullptr;
  }
  // These pointed into the content just deleted, so they are cleared before the switch fills in
  // those that fit the new state. refreshState walks shareTicks_ and must not meet old ticks.
  shareList_ = nullptr;
  shareMessage_ = nullptr;
  shareTicks_.clear();
  switch (flow_->membersState()) {
    case AssessmentCreationFlow::LoadState::loading: {
      auto* bar = new QProgressBar(this);
      bar->setObjectName(QStringLiteral("shareLoading"));
      bar->setRange(0, 0);
      bar->setTextVisible(false);
      bar->setFixedHeight(3);
      shareContent_ = bar;
      break;
    }
    case AssessmentCreationFlow::LoadState::failed:
      shareMessage_ = tintedBox(QStringLiteral("Unable to load company users: ") + flow_->membersError(),
                                t.colorScheme.error, this);
      shareContent_ = shareMessage_;
      break;
    case AssessmentCreationFlow::LoadState::loaded: {
      // An empty list gets a message and leaves shareList_ null, so the update in place is skipped
      // and a later refresh comes through here again.
      if (flow_->shareUsers().isEmpty()) {
        shareMessage_ = tintedBox(QStringLiteral("No company users available to share with."),
                                  t.colorScheme.onSurfaceVariant, this);
        shareContent_ = shareMessage_;
        break;
      }
      auto* scroll = new QScrollArea(this);
      scroll->setObjectName(QStringLiteral("shareUserList"));
      scroll->setWidgetResizable(true);
      scroll->setStyleSheet(QStringLiteral("#shareUserList { border: 1px solid %1; border-radius: 8px; }")
                                .arg(cssColor(t.colorScheme.outlineVariant)));
      auto* list = new QWidget(scroll);
      auto* rows = new QVBoxLayout(list);
      rows->setContentsMargins(0, 0, 0, 0);
      rows->setSpacing(0);
      int index = 0;
      for (const auto& user : flow_->shareUsers()) {
        // A line goes above each row but the first, so three users get two lines.
        if (index++ > 0) {
          auto* line = new QFrame(list);
          line->setFrameShape(QFrame::HLine);
          line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.outlineVariant)));
          rows->addWidget(line);
        }
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("shareUserRow"));
        auto* r = new QHBoxLayout(row);
        r->setContentsMargins(12, 6, 12, 6);
        r->setSpacing(10);
        auto* avatar = new QLabel(avatarLetter(*user), row);
        avatar->setObjectName(QStringLiteral("avatar"));
        avatar->setFixedSize(32, 32);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 16px; font-weight: 600;")
                                  .arg(cssColor(t.colorScheme.primaryContainer),
                                       cssColor(t.colorScheme.onPrimaryContainer)));
        r->addWidget(avatar);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new QLabel(displayName(*user), row);
        name->setObjectName(QStringLiteral("shareUserName"));
        name->setTextFormat(Qt::PlainText);
        texts->addWidget(name);
        if (user->email && !user->email->isEmpty()) {
          auto* mail = new QLabel(*user->email, row);
          mail->setTextFormat(Qt::PlainText);
          mail->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
          texts->addWidget(mail);
        }
        r->addLayout(texts, 1);
        auto* tick = new QCheckBox(row);
        tick->setObjectName(QStringLiteral("shareTick"));
        tick->setChecked(flow_->isSelected(user->id));
        // The lambda holds its own copy of the id, so a later click doesn't depend on the user
        // object still being there.
        const QString id = user->id;
        // clicked is used and not toggled: the refresh calls setChecked, which emits toggled but
        // not clicked, and would otherwise flip the selection in the flow again.
        connect(tick, &QCheckBox::clicked, this, [this, id] { flow_->toggleShareUser(id); });
        r->addWidget(tick);
        shareTicks_ << tick;
        rows->addWidget(row);
      }
      rows->addStretch(1);
      scroll->setWidget(list);
      // Counts 50 pixels for each row and 4 more, up to 220. Three users give 154, while five
      // would give 254 and are held at 220, where the list scrolls.
      const int rowsHeight = int(flow_->shareUsers().size()) * 50 + 4;
      scroll->setFixedHeight(std::min(220, rowsHeight));
      shareList_ = scroll;
      shareContent_ = scroll;
      break;
    }
  }
  shareBody_->addWidget(shareContent_);
}

QWidget* AssessmentCreationDialog::buildDetails() {
  auto* details = new QWidget(this);
  details->setObjectName(QStringLiteral("creationDetails"));
  auto* l = new QVBoxLayout(details);
  l->setContentsMargins(0, 4, 0, 0);
  l->setSpacing(8);
  l->addWidget(headingAssessmentCreationDialog(
      QStringLiteral("Describe what happened and what you want to assess (Optional)"), details));
  description_ = new QPlainTextEdit(details);
  description_->setObjectName(QStringLiteral("descriptionField"));
  description_->setPlaceholderText(
      QStringLiteral("e.g., Water leak from upstairs bathroom caused damage to the ceiling and walls in the living "
                     "room. Need to assess the extent of water damage and estimate repair costs."));
  // Four text lines high plus 18 pixels: a line spacing of 16 gives 82. Longer text scrolls inside
  // the field.
  description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 4 + 18);
  // Tab moves on to the next field and does not insert a tab character.
  description_->setTabChangesFocus(true);
  l->addWidget(description_);
  // The section works on the dialog's own property_, which runPrimary later hands to the flow. The
  // third argument is true for standalone contexts and adds the property selector.
  section_ = new InlinePropertySection(property_, *flow_, context_.type() == AssessmentCreationType::standalone,
                                       narrow_, details);
  connect(section_, &InlinePropertySection::propertyChosen, this, &AssessmentCreationDialog::onPropertyChosen);
  l->addWidget(section_);
  l->addWidget(sectionHeading(QStringLiteral("Additional Assessment Details"), kDetailsGlyph, details));
  auto* row = new QGridLayout;
  row->setHorizontalSpacing(16);
  auto* dateCell = new QWidget(details);
  auto* dl = new QVBoxLayout(dateCell);
  dl->setContentsMargins(0, 0, 0, 0);
  dl->addWidget(fieldLabel(QStringLiteral("Date Inspected"), dateCell));
  date_ = new QDateEdit(dateCell);
  date_->setObjectName(QStringLiteral("dateInspectedField"));
  date_->setCalendarPopup(true);
  date_->setDisplayFormat(QStringLiteral("M/d/yyyy"));
  // The day comes from the program's clock, the same one formValues reads for the time, and not
  // from QDate directly. The field accepts days from 730 before to 365 after it.
  const QDate today = brenk::Clock::global().now().toLocal().toQDateTime().date();
  date_->setDateRange(today.addDays(-730), today.addDays(365));
  date_->setDate(today);
  dl->addWidget(date_);
  auto* weatherCell = new QWidget(details);
  auto* wl = new QVBoxLayout(weatherCell);
  wl->setContentsMargins(0, 0, 0, 0);
  wl->addWidget(fieldLabel(QStringLiteral("Weather During Inspection"), weatherCell));
  weather_ = new QLineEdit(weatherCell);
  weather_->setObjectName(QStringLiteral("weatherField"));
  weather_->setPlaceholderText(QStringLiteral("e.g., Clear, sunny"));
  wl->addWidget(weather_);
  row->addWidget(dateCell, 0, 0);
  row->addWidget(weatherCell, narrow_ ? 1 : 0, narrow_ ? 0 : 1);
  l->addLayout(row);
  return details;
}

// Shows or hides the optional part and keeps the flag and the toggle's label in step. Hiding is
// immediate and keeps what was typed, while showing fades in.
void AssessmentCreationDialog::setDetailsShown(bool shown) {
  detailsShown_ = shown;
  toggle_->setShown(shown);
  if (!shown) {
    details_->hide();
    return;
  }
  details_->show();
  // Before the dialog is on screen there is nothing to fade, so the details simply become visible.
  if (!isVisible()) return;
  auto* effect = new QGraphicsOpacityEffect(details_);
  details_->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", details_);
  fade->setDuration(300);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  connect(fade, &QPropertyAnimation::finished, details_, [this] { details_->setGraphicsEffect(nullptr); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Takes over a choice from the selector, where null stands for the entry that creates a new
// property. The model has to change first, because refreshFields copies from it.
void AssessmentCreationDialog::onPropertyChosen(std::shared_ptr<const brenk::Property> property) {
  property_.selectProperty(property);
  section_->refreshFields();
  // A name is suggested just for an empty field, so typed text is kept. This also holds for an
  // earlier suggestion: after "Mill House Assessment" was filled in, choosing another property
  // leaves that name.
  if (property && name_->text().isEmpty()) {
    name_->setText(property->name.value_or(QStringLiteral("Property")) + QStringLiteral(" Assessment"));
  }
}

// Gathers the form's values at the moment of the call. The texts are passed on as typed, without
// trimming or checks, and the detail values are filled in even when that part is hidden.
// detailsShown tells the flow which case it is.
AssessmentForm AssessmentCreationDialog::formValues() const {
  AssessmentForm form;
  form.name = name_->text();
  form.type = type_;
  const QDateTime now = brenk::Clock::global().now().toLocal().toQDateTime();
  // The field holds a day without a time, so the current local time is added: the 3rd chosen at
  // 14:20 becomes the 3rd at 14:20.
  form.dateInspected = brenk::DateTime::fromQDateTime(QDateTime(date_->date(), now.time()));
  form.description = description_->toPlainText();
  form.weather = weather_->text();
  form.detailsShown = detailsShown_;
  return form;
}

// Runs the primary button. The dialog may be closed or destroyed during either wait, so self is
// checked before members are used afterwards.
QCoro::Task<> AssessmentCreationDialog::runPrimary() {
  if (flow_->isBusy()) co_return;
  QPointer<AssessmentCreationDialog> self = this;
  AssessmentCreationFlow* flow = flow_;
  bool done = false;
  // If an earlier press created the assessment but did not get to the end, this press completes
  // that one and does not create a second. refreshState labels the button "Finish" in this state.
  if (flow->createdAssessment()) {
    QCoro::Task<bool> finishing = flow->finishCreatedAssessment();
    done = co_await std::move(finishing);
  } else {
    QCoro::Task<bool> creating = flow->createAssessment(formValues(), property_);
    done = co_await std::move(creating);
  }
  // self has to be tested first, since open_ can't be read from a destroyed dialog. If the flow
  // reports false the dialog stays open, and an error text of the flow shows in the banner.
  if (!self || !self->open_ || !done) co_return;
  const std::shared_ptr<brenk::Assessment> created = flow_->createdAssessment();
  // The callback runs while the dialog is still open, and accept then closes it and ends the wait
  // in show.
  if (onCreated_) onCreated_(created);
  accept();
}

// Sets the buttons, the spinner, the banner and the ticks from the flow's state alone, so it can
// be called at any time after the build.
void AssessmentCreationDialog::refreshState() {
  const brenk::ThemeData& t = brenk::currentTheme();
  const bool busy = flow_->isBusy();
  const bool created = bool(flow_->createdAssessment());
  primary_->setEnabled(!busy);
  // Busy locks Cancel, but the header's close button and Escape still work. That is why runPrimary
  // checks open_ after its waits.
  cancel_->setEnabled(!busy);
  // Two flags give four labels. While busy it is "Creating..." before the assessment exists and
  // "Sharing..." after. When idle it is "Create Assessment" before and "Finish" after.
  primary_->setText(busy ? (created ? QStringLiteral("Sharing...") : QStringLiteral("Creating..."))
                         : (created ? QStringLiteral("Finish") : QStringLiteral("Create Assessment")));
  // The ring is made on the first busy state and found again later as a child of the button, so
  // repeated calls don't pile up rings.
  auto* ring = primary_->findChild<brenk::ProgressRing*>();
  if (busy) {
    primary_->setIcon(QIcon());
    if (!ring) ring = new brenk::ProgressRing(16, 2, t.colorScheme.onPrimary, primary_);
    ring->move(10, (primary_->height() - 16) / 2);
    ring->show();
    // The ring covers x from 10 to 26, and the padding of 32 keeps the text clear of it. The idle
    // branch resets the style sheet.
    primary_->setStyleSheet(QStringLiteral("padding-left: 32px;"));
  } else {
    if (ring) ring->hide();
    primary_->setStyleSheet(QString());
    primary_->setIcon(brenk::iconFontIcon(kCreateGlyph, t.colorScheme.onPrimary, 16));
  }
  errorBanner_->setVisible(flow_->errorText().has_value());
  errorText_->setText(flow_->errorText().value_or(QString()));
  for (QCheckBox* tick : shareTicks_) tick->setEnabled(!busy);
}

// Accept, reject, Escape and closing the window come together here. open_ is cleared before
// abandon, so a second call doesn't abandon again, and both happen before the base class emits
// finished and wakes show. The flow is abandoned after a success as well.
void AssessmentCreationDialog::done(int result) {
  if (open_) {
    open_ = false;
    flow_->abandon();
  }
  QDialog::done(result);
}

void AssessmentCreationDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The number of card columns depends on the new width, so it is worked out again after the base
  // class has handled the resize.
  layoutTypeCards();
}

void AssessmentCreationDialog::keyPressEvent(QKeyEvent* event) {
  // Escape closes like the close buttons; Enter in a field does not submit the form.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

}  // namespace kestrova
