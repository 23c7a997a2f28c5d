/*
 * Shows one line item as a scrolling column of foldable sections, with optional editing. The body
 * is disposable: setItem(), a section toggle and an added compliance entry each end in rebuild(),
 * which makes a new widget tree from the item, the options and the set of open titles. Edits go
 * out as small JSON objects through the host's onUpdate. Added compliance entries are also written
 * into the item itself, while edited texts are only reported. Dialogs pass through runDialog(),
 * which disposes of them afterwards.
 */
#include "kestrova/screens/assessments/line_items/line_item_details_view.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "brenk_common/models/line_item.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/add_code_compliance_dialog.h"
#include "kestrova/services/line_items/line_item_texts.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova::lineitems {

namespace {

constexpr char16_t kDetailsViewGlyph = 0xE8F4;     // visibility
constexpr char16_t kDetailsMoreGlyph = 0xE5D3;     // more
constexpr char16_t kDetailsPlusGlyph = 0xE145;     // add
constexpr char16_t kDetailsChevronRight = 0xE5CC;  // chevron right
constexpr char16_t kDetailsChevronDown = 0xE5CF;   // expand more
constexpr char16_t kDetailsCheckGlyph = 0xE5CA;
constexpr char16_t kDetailsCrossGlyph = 0xE5CD;
constexpr char16_t kDetailsClockGlyph = 0xE8B5;
constexpr char16_t kDetailsEditGlyph = 0xE3C9;
constexpr char16_t kDetailsWarningGlyph = 0xE002;
// Serves both as the visible title and as the key that isSectionOpen() compares, so the section
// must be built with this same string.
const QString kComplianceTitle = QStringLiteral("Code Compliance");

// A frame that runs an action when pressed.
class DetailsTapFrame : public QFrame {
 public:
  // Left empty, the frame is inert and releases go on to QFrame; sections that cannot fold and
  // read-only texts rely on that.
  std::function<void()> onTap;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release must still be inside the frame, so dragging off it before letting go cancels the
    // tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) {
      const auto tap = onTap;  // the frame may be rebuilt by the action
      tap();
      return;
    }
    QFrame::mouseReleaseEvent(event);
  }
};

QColor complianceStatusColor(const brenk::ThemeData& t, brenk::ComplianceStatus status) {
  switch (status) {
    case brenk::ComplianceStatus::compliant: return brenk::semanticColors(t).success;
    case brenk::ComplianceStatus::nonCompliant: return t.colorScheme.error;
    case brenk::ComplianceStatus::required: return brenk::semanticColors(t).warning;
  }
  // Reached only by a value outside the three enumerators, for example one cast from a number.
  return t.colorScheme.primary;
}

char16_t complianceStatusGlyph(brenk::ComplianceStatus status) {
  switch (status) {
    case brenk::ComplianceStatus::compliant: return kDetailsCheckGlyph;
    case brenk::ComplianceStatus::nonCompliant: return kDetailsCrossGlyph;
    case brenk::ComplianceStatus::required: return kDetailsClockGlyph;
  }
  return kDetailsCheckGlyph;
}

QLabel* detailsBadge(const QString& text, const QColor& fill) {
  auto* badge = new QLabel(text);
  badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 4px; padding: 1px 6px; font-size: 10px; font-weight: 600;")
                           .arg(cssColor(fill)));
  return badge;
}

QLabel* mutedLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  // QLabel guesses the format by default; plain text keeps markup-like characters in an item's
  // text visible as typed.
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(brenk::currentTheme().colorScheme.onSurfaceVariant)));
  return label;
}

// Text cut to `lines` lines of `width`, with an ellipsis when cut.
QString detailsElided(const QFontMetrics& fm, const QString& text, int width, int lines) {
  QString rest = text;
  QStringList out;
  for (int i = 0; i < lines && !rest.isEmpty(); ++i) {
    // The last permitted line takes the whole remainder and lets Qt put the ellipsis in, so text
    // that fits stays unmarked.
    if (i == lines - 1) {
      out << fm.elidedText(rest, Qt::ElideRight, width);
      break;
    }
    // Starts with the whole remainder and steps back one space at a time. With "alpha beta gamma"
    // the cut goes from 16 to 10 ("alpha beta") and then to 5 ("alpha") until the piece fits.
    int cut = rest.size();
    while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > width) {
      const int space = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
      // Without a usable space the cut shrinks by one character, splitting a long word. It stops
      // at 1, so even a very small width uses up text and the loop ends.
      cut = space > 0 ? space : cut - 1;
    }
    out << rest.left(cut);
    rest = rest.mid(cut).trimmed();
  }
  return out.join(QLatin1Char('\n'));
}

}  // namespace

// Exactly 50 characters pass unchanged; 51 become the first 50 plus three dots, 53 in total.
QString shortComplianceDescription(const QString& description) {
  return description.size() > 50 ? description.left(50) + QStringLiteral("...") : description;
}

// Used for the short list in the pane and the full list in the dialog. Without a parent, the
// layout that the caller adds the box to takes ownership.
QWidget* buildCodeComplianceEntry(const brenk::CodeCompliance& entry, QWidget* parent) {
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("compliance_entry"));
  box->setStyleSheet(QStringLiteral("QFrame#compliance_entry { border: 1px solid %1; border-radius: 6px; }").arg(cssColor(t.colorScheme.outlineVariant)));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(4);
  auto* badges = new QHBoxLayout;
  const bool specific = entry.category == brenk::ComplianceCategory::specific;
  auto* category = detailsBadge(specific ? QStringLiteral("SPECIFIC") : QStringLiteral("GENERAL"), t.colorScheme.primary);
  category->setObjectName(QStringLiteral("compliance_category_badge"));
  badges->addWidget(category);
  // An entry without a status gets only the category badge, so a missing status is not mistaken
  // for one of the three.
  if (entry.status) {
    auto* status = iconLabel(complianceStatusGlyph(*entry.status), Qt::white, 14);
    status->setFixedSize(20, 16);
    status->setAlignment(Qt::AlignCenter);
    status->setObjectName(QStringLiteral("compliance_status_badge"));
    // On screen the status is only a glyph and a colour; the property keeps the enum's number
    // readable from the widget.
    status->setProperty("status", static_cast<int>(*entry.status));
    status->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(cssColor(complianceStatusColor(t, *entry.status))));
    badges->addWidget(status);
  }
  badges->addStretch(1);
  layout->addLayout(badges);
  auto* code = new QLabel;
  code->setObjectName(QStringLiteral("compliance_code_text"));
  code->setTextFormat(Qt::PlainText);
  code->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(t.colorScheme.primary)));
  // The text is cut to three lines of 240 pixels here, so the tooltip carries the full code.
  code->setText(detailsElided(code->fontMetrics(), entry.code, 240, 3));
  code->setToolTip(entry.code);
  layout->addWidget(code);
  if (entry.description && !entry.description->isEmpty()) {
    auto* description = mutedLabel(QString());
    description->setObjectName(QStringLiteral("compliance_description_text"));
    // The line breaks come from detailsElided(); wrapping again in a narrow pane could push the
    // text past its two lines.
    description->setWordWrap(false);
    // Two limits apply in turn: first 50 characters, then two lines of 240 pixels. An 80-character
    // description is already down to 53 characters before it is measured.
    description->setText(detailsElided(description->fontMetrics(), shortComplianceDescription(*entry.description), 240, 2));
    layout->addWidget(description);
  }
  return box;
}

LineItemDetailsView::LineItemDetailsView(LineItemDetailsOptions options, QWidget* parent)
    : QScrollArea(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("line_item_details_view"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  // The details follow the pane's width (texts wrap); only the height scrolls.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No item is set yet, so this builds the "No line item selected" placeholder and the scroll area
  // has a body from the start.
  rebuild();
}

// A null item brings back the placeholder. The set of open titles is kept, so a section opened for
// one item is still open when the next is shown.
void LineItemDetailsView::setItem(LineItemPtr item) {
  item_ = std::move(item);
  rebuild();
}

// Compliance with at least one entry counts as open whatever the user toggled. This must agree
// with the alwaysOpen value that complianceSection() passes to foldableSection().
bool LineItemDetailsView::isSectionOpen(const QString& title) const {
  if (title == kComplianceTitle && item_ && item_->codeCompliances && !item_->codeCompliances->isEmpty()) return true;
  return expanded_.contains(title);
}

// State is kept by title, so two sections with the same title would fold together. The rebuild is
// what makes the change visible.
void LineItemDetailsView::toggleSection(const QString& title) {
  if (expanded_.contains(title)) {
    expanded_.remove(title);
  } else {
    expanded_.insert(title);
  }
  rebuild();
}

// Takes over the dialog. A dialogOpened handler replaces exec(), so no modal loop runs then, and
// deletion is queued as soon as the handler returns; the handler must not keep the pointer for
// later.
void LineItemDetailsView::runDialog(QDialog* dialog) {
  if (dialogOpened) {
    dialogOpened(dialog);
  } else {
    dialog->exec();
  }
  dialog->deleteLater();
}

void LineItemDetailsView::showComplianceDetails() {
  // A host with its own compliance screen replaces the built-in dialog entirely.
  if (options_.onShowCodeCompliance) {
    options_.onShowCodeCompliance();
    return;
  }
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("code_compliance_details_dialog"));
  dialog->setWindowTitle(QStringLiteral("Code Compliance Details"));
  auto* layout = new QVBoxLayout(dialog);
  auto* title = new QLabel(QStringLiteral("Code Compliance Details"));
  title->setFont(brenk::currentTheme().textTheme.titleLarge.toFont(font()));
  layout->addWidget(title);
  auto* scroll = new QScrollArea;
  scroll->setFixedSize(500, 400);
  scroll->setWidgetResizable(true);
  auto* list = new QWidget;
  auto* listLayout = new QVBoxLayout(list);
  // Lists every entry, unlike the pane, which stops at three. With no item or no list the dialog
  // still opens, but empty.
  if (item_ && item_->codeCompliances) {
    for (const auto& entry : *item_->codeCompliances) listLayout->addWidget(buildCodeComplianceEntry(entry));
  }
  // Takes up the spare height, so a few entries stay at the top instead of spreading over the
  // fixed 400 pixels.
  listLayout->addStretch(1);
  scroll->setWidget(list);
  layout->addWidget(scroll);
  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("compliance_details_close"));
  // Accepting ends the exec() inside runDialog(), which then queues the dialog's deletion.
  connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  actions->addWidget(close);
  layout->addLayout(actions);
  runDialog(dialog);
}

void LineItemDetailsView::showAddComplianceDialog() {
  // The dialog hands the new entry back through this callback, so storing and reporting it stay in
  // addCodeCompliance().
  auto* dialog = new AddCodeComplianceDialog([this](const brenk::CodeCompliance& entry) { addCodeCompliance(entry); }, this);
  runDialog(dialog);
}

void LineItemDetailsView::addCodeCompliance(const brenk::CodeCompliance& entry) {
  if (!item_) return;
  // Works on a copy, and an item that has no list yet starts from an empty one.
  QList<brenk::CodeCompliance> entries = item_->codeCompliances.value_or(QList<brenk::CodeCompliance>{});
  entries.append(entry);
  item_->codeCompliances = entries;
  // The item is changed and redrawn before the host hears of it, so the entry appears even when
  // onUpdate is not set.
  rebuild();
  brenk::Json list = brenk::Json::array();
  // The update carries the whole list, not just the addition: two existing entries and a new one
  // send an array of three.
  for (const auto& e : entries) list.push_back(e.toJson());
  if (options_.onUpdate) options_.onUpdate(brenk::Json{{"codeCompliances", list}});
}

// Opens the editor on the current text, with an absent text shown as empty. The result goes out as
// a one-key object, such as {"description": "new text"}. The item is not written here, so the pane
// shows the new text only once the host has updated the item and a rebuild has read it.
void LineItemDetailsView::editText(const QString& title, const QString& key, const std::optional<QString>& text) {
  auto* dialog = new EditTextDialog(
      title, text.value_or(QString()),
      [this, key](const QString& edited) {
        if (options_.onUpdate) options_.onUpdate(brenk::Json{{key.toStdString(), edited.toStdString()}});
      },
      options_.rewriter, this);
  runDialog(dialog);
}

// Takes ownership of content and trailing. When the section is closed, content is deleted before
// this returns, so a caller must finish with it before the call.
QWidget* LineItemDetailsView::foldableSection(const QString& title, QWidget* content, bool alwaysOpen, QWidget* trailing) {
  const brenk::ThemeData& t = brenk::currentTheme();
  const bool open = alwaysOpen || expanded_.contains(title);
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("details_section"));
  card->setProperty("sectionTitle", title);
  // The title and open state are put on the card as properties, so a section can be found and its
  // state read without looking at the chevron.
  card->setProperty("sectionOpen", open);
  card->setStyleSheet(QStringLiteral("QFrame#details_section { background: %1; border-radius: 8px; }").arg(cssColor(t.colorScheme.surfaceContainerHighest)));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(10, 8, 10, 8);
  auto* header = new DetailsTapFrame;
  header->setObjectName(QStringLiteral("details_section_header"));
  header->setCursor(alwaysOpen ? Qt::ArrowCursor : Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  // A section held open gets neither chevron nor tap action, so there is no control that appears
  // to fold it but does nothing.
  if (!alwaysOpen) {
    row->addWidget(iconLabel(open ? kDetailsChevronDown : kDetailsChevronRight, t.colorScheme.onSurfaceVariant, 18));
    header->onTap = [this, title] { toggleSection(title); };
  }
  auto* label = new QLabel(title);
  QFont bold = label->font();
  bold.setWeight(QFont::DemiBold);
  label->setFont(bold);
  label->setWordWrap(true);  // a narrow pane wraps the title rather than cutting it
  row->addWidget(label, 1);
  // A button in the header takes its own clicks, so pressing it does not also fold the section. It
  // stays available while the section is closed.
  if (trailing) row->addWidget(trailing);
  layout->addWidget(header);
  if (open) {
    layout->addWidget(content);
  } else {
    // The content has no parent at this point, so nothing else would free it.
    delete content;
  }
  return card;
}

// Needs a non-null item_; rebuild() gets here only after its null check.
QWidget* LineItemDetailsView::complianceList() {
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  const QList<brenk::CodeCompliance> entries = item_->codeCompliances.value_or(QList<brenk::CodeCompliance>{});
  if (entries.isEmpty()) {
    auto* empty = new DetailsTapFrame;
    empty->setObjectName(QStringLiteral("compliance_no_data"));
    empty->setStyleSheet(QStringLiteral("QFrame#compliance_no_data { border: 1px solid %1; border-radius: 6px; }").arg(cssColor(t.colorScheme.outlineVariant)));
    auto* row = new QHBoxLayout(empty);
    row->addWidget(iconLabel(kDetailsPlusGlyph, t.colorScheme.primary, 16));
    row->addWidget(mutedLabel(QStringLiteral("No data")), 1);
    row->addWidget(iconLabel(kDetailsChevronRight, t.colorScheme.onSurfaceVariant, 16));
    // When read-only, the "No data" row looks the same but has no tap action, so no entry can be
    // added from it.
    if (!options_.readOnly) {
      empty->setCursor(Qt::PointingHandCursor);
      empty->onTap = [this] { showAddComplianceDialog(); };
    }
    layout->addWidget(empty);
    return box;
  }
  for (int i = 0; i < entries.size() && i < 3; ++i) layout->addWidget(buildCodeComplianceEntry(entries[i]));
  auto* link = new DetailsTapFrame;
  link->setObjectName(QStringLiteral("compliance_more_link"));
  link->setCursor(Qt::PointingHandCursor);
  link->setStyleSheet(QStringLiteral("QFrame#compliance_more_link { background: %1; border-radius: 6px; }").arg(cssColor(faded(t.colorScheme.primary, 0.1))));
  auto* row = new QHBoxLayout(link);
  row->setContentsMargins(8, 4, 8, 4);
  // Five entries show three boxes and "+2 more"; exactly three show "Details" instead. Both links
  // open the full list.
  const bool more = entries.size() > 3;
  row->addWidget(iconLabel(more ? kDetailsMoreGlyph : kDetailsViewGlyph, t.colorScheme.primary, 14));
  auto* text = new QLabel(more ? QStringLiteral("+%1 more").arg(entries.size() - 3) : QStringLiteral("Details"));
  text->setObjectName(QStringLiteral("compliance_more_text"));
  text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.primary)));
  row->addWidget(text);
  row->addStretch(1);
  link->onTap = [this] { showComplianceDetails(); };
  layout->addWidget(link);
  return box;
}

QWidget* LineItemDetailsView::complianceSection() {
  // Entries hold the section open; an empty list may be folded like the other sections.
  const bool hasEntries = item_->codeCompliances && !item_->codeCompliances->isEmpty();
  auto* view = new QToolButton;
  view->setObjectName(QStringLiteral("compliance_view_button"));
  view->setAutoRaise(true);
  view->setToolTip(QStringLiteral("Code Compliance Details"));
  view->setIcon(brenk::iconFontIcon(kDetailsViewGlyph, brenk::currentTheme().colorScheme.primary, 16));
  connect(view, &QToolButton::clicked, this, [this] { showComplianceDetails(); });
  return foldableSection(kComplianceTitle, complianceList(), hasEntries, view);
}

// The key is the field name sent to the host. An empty key marks a text that can only be read,
// even in an editable view.
QWidget* LineItemDetailsView::textSection(const QString& title, const QString& key, const std::optional<QString>& text) {
  const bool editable = !options_.readOnly && !key.isEmpty();
  auto* content = new DetailsTapFrame;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  // An absent text and an empty one look alike: a muted "None".
  auto* label = text && !text->isEmpty() ? new QLabel(*text) : mutedLabel(QStringLiteral("None"));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(QStringLiteral("details_text_") + (key.isEmpty() ? QStringLiteral("cost") : key));
  layout->addWidget(label);
  QToolButton* edit = nullptr;
  if (editable) {
    const QString dialogTitle = QStringLiteral("Edit ") + title;
    // Shared by the text and the header button. It captures copies, so it does not depend on the
    // item staying in place until the click.
    const auto open = [this, dialogTitle, key, text] { editText(dialogTitle, key, text); };
    content->onTap = open;
    content->setCursor(Qt::PointingHandCursor);
    edit = new QToolButton;
    edit->setObjectName(QStringLiteral("details_edit_") + key);
    edit->setAutoRaise(true);
    edit->setToolTip(dialogTitle);
    edit->setIcon(brenk::iconFontIcon(kDetailsEditGlyph, brenk::currentTheme().colorScheme.primary, 16));
    connect(edit, &QToolButton::clicked, this, open);
  }
  // The edit button goes in the header, so a text can be edited while its section is folded.
  return foldableSection(title, content, false, edit);
}

// Builds the complete new body first and swaps it in at the end. What must survive a rebuild has
// to live in members such as item_ and expanded_, because anything held only by the widgets is
// lost.
void LineItemDetailsView::rebuild() {
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("line_item_details_body"));
  body->setStyleSheet(QStringLiteral("QWidget#line_item_details_body { background: %1; color: %2; }")
                          .arg(cssColor(t.colorScheme.surface), cssColor(t.colorScheme.onSurface)));
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(8);
  if (!item_) {
    auto* title = new QLabel(QStringLiteral("No line item selected"));
    title->setFont(t.textTheme.titleMedium.toFont(font()));
    layout->addWidget(title);
    layout->addWidget(mutedLabel(QStringLiteral("Choose a line item to see it here.")));
    layout->addStretch(1);
    // The placeholder path needs the same swap as the end of this method: the old body is taken
    // out and deleted later, not while one of its handlers may be running.
    if (QWidget* old = takeWidget()) old->deleteLater();
    setWidget(body);
    body_ = body;
    return;
  }
  const brenk::LineItem& item = *item_;
  auto* name = new QLabel(item.name && !item.name->isEmpty() ? *item.name : QStringLiteral("Unnamed Line Item"));
  name->setObjectName(QStringLiteral("details_name"));
  name->setWordWrap(true);
  name->setFont(t.textTheme.titleMedium.toFont(font()));
  layout->addWidget(name);
  auto* id = mutedLabel(QStringLiteral("ID: ") + item.id);
  id->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(id);
  // Without an approval summary no line is added, so the column leaves no gap.
  if (const auto approval = approvalSummary(item)) {
    auto* approved = new QLabel(*approval);
    approved->setObjectName(QStringLiteral("details_approval"));
    approved->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(brenk::semanticColors(t).success)));
    layout->addWidget(approved);
  }
  layout->addWidget(complianceSection());

  // Sources: one row per citation; a tap goes to the host.
  auto* sources = new QWidget;
  auto* sourcesLayout = new QVBoxLayout(sources);
  sourcesLayout->setContentsMargins(0, 0, 0, 0);
  const auto citations = lineItemCitationsForDisplay(item);
  // The section itself remains when there are no citations, with this text as its content.
  if (citations.isEmpty()) sourcesLayout->addWidget(mutedLabel(QStringLiteral("No sources")));
  for (const auto& citation : citations) {
    // As the cards' chips: a tap only where the host opens sources and the citation has a target.
    const QString label = labelForLineItemCitation(citation);
    const bool tappable = options_.onCitationTap && citationHasTarget(citation);
    auto* chip = new QPushButton(label);
    chip->setObjectName(QStringLiteral("details_source"));
    chip->setProperty("buttonKind", QStringLiteral("outlined"));
    chip->setToolTip(tooltipForLineItemCitation(citation, label));
    chip->setAccessibleName(QStringLiteral("Line item citation: ") + label);
    if (tappable) chip->setAccessibleDescription(QStringLiteral("Opens the cited source"));
    chip->setEnabled(tappable);
    // The citation is captured by value because the loop variable is gone by the time of a click.
    connect(chip, &QPushButton::clicked, this, [this, citation] {
      if (options_.onCitationTap) options_.onCitationTap(citation);
    });
    sourcesLayout->addWidget(chip);
  }
  layout->addWidget(foldableSection(QStringLiteral("Sources"), sources, false));

  layout->addWidget(textSection(QStringLiteral("Description"), QStringLiteral("description"), item.description));
  // A warning made only of spaces counts as none, which avoids an empty amber box. The trimming is
  // just for this test; the message is shown as stored.
  if (item.warningMessage && !item.warningMessage->trimmed().isEmpty()) {
    auto* warning = new QFrame;
    warning->setObjectName(QStringLiteral("details_warning"));
    const QColor amber = brenk::semanticColors(t).warning;
    warning->setStyleSheet(QStringLiteral("QFrame#details_warning { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(cssColor(faded(amber, 0.12)), cssColor(amber)));
    auto* row = new QHBoxLayout(warning);
    row->addWidget(iconLabel(kDetailsWarningGlyph, amber, 18), 0, Qt::AlignTop);
    auto* text = new QLabel(*item.warningMessage);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text, 1);
    layout->addWidget(warning);
  }
  layout->addWidget(textSection(QStringLiteral("Explanation"), QStringLiteral("explanation"), item.explanation));
  layout->addWidget(textSection(QStringLiteral("Inclusions"), QStringLiteral("inclusions"), item.inclusions));
  layout->addWidget(textSection(QStringLiteral("Exclusions"), QStringLiteral("exclusions"), item.exclusions));
  // The empty key leaves out the edit controls, and the label is named details_text_cost instead
  // of after a field.
  layout->addWidget(textSection(QStringLiteral("How cost calculated"), QString(), item.costExplanation));
  layout->addStretch(1);
  if (options_.onClose) {
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("details_close"));
    connect(close, &QPushButton::clicked, this, [this] { options_.onClose(); });
    layout->addWidget(close, 0, Qt::AlignRight);
  }
  // The old body may be running the tap that asked for this rebuild.
  if (QWidget* old = takeWidget()) old->deleteLater();
  // QScrollArea::setWidget() deletes a widget it still holds at once, so it must come after
  // takeWidget() has released the old body.
  setWidget(body);
  body_ = body;
}

}  // namespace kestrova::lineitems
