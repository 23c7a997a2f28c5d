/*
 * Lays out one issue as a card, lets the user edit it in place and opens it on a click.
 * resizeEvent chooses a wide or a compact form from the inner width, and rebuild makes the child
 * widgets anew from the shared issue. The static height functions work out the card's height
 * without a card, from the same constants as rebuild, so the two must change together. Edits run
 * through writeIssueEdit: the issue changes at once, the card is rebuilt, the update is sent, and
 * a failure puts the old value back. Pickers and writes can outlast the card or its pieces, so
 * they hold the issue by shared pointer and the card by QPointer.
 */
#include "vorta/widgets/issue_card.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/user.h"
#include "brenk_common/text/markdown_plain_text.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/project_providers.h"
#include "vorta/src/vorta_config.h"
#include "vorta/utils/assignee_diff.h"
#include "vorta/utils/date_labels.h"
#include "vorta/utils/issue_metadata.h"
#include "vorta/utils/issue_rollup.h"
#include "vorta/utils/line_item_type_rules.h"
#include "vorta/utils/postpone.h"
#include "vorta/utils/user_initials.h"
#include "vorta/providers/timer_provider.h"
#include "vorta/utils/date_range_edit.h"
#include "vorta/widgets/create_task_dialog.h"
#include "vorta/widgets/custom_field_chips.h"
#include "vorta/widgets/date_range_chip.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/progress_chip.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_navigation_scope.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/timer_controls.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

using brenk::LineItem;
using brenk::ProcessingStatus;

namespace {

constexpr int kWideMainRow = 36;
constexpr int kSecondLine = 20;
// Top margin, the title line, the pill line and the avatar line with gaps of 4, then the bottom
// margin: 112 in total. The numbers repeat the fixed heights and the spacing of the compact branch
// of rebuild.
constexpr int kCompactHeight = 8 + 36 + 4 + 24 + 4 + 28 + 8;
constexpr int kChipLineGap = 2;  // below the chips in the wide layout
// Chevron 16, spacing 6, type tile 22, then the row's spacing of 6 plus the name column's left
// margin of 2. At 52 the second line starts exactly under the name. The compact title has no such
// margin, hence 50 below.
constexpr int kNameIndent = 16 + 6 + 22 + 8;
constexpr int kCompactIndent = 16 + 6 + 22 + 6;
constexpr int kUpdatedGap = 8;

constexpr int kUpdatedGlyphSize = 12;
constexpr int kUpdatedGlyphGap = 3;

// The width the updated-at text takes on one line.
int updatedAtTextWidth(const QWidget* context, const QString& text) {
  // The 2 extra pixels are slack over the measured text. updatedAtLabel uses this value as the
  // minimum width, so the space reserved and the space taken agree.
  return QFontMetrics(taskFont(context, 11)).horizontalAdvance(text) + 2;
}

// The width of the updated-at label in its one-line form: the glyph, a gap and the text.
int updatedAtLabelWidth(const QWidget* context, const LineItem& issue) {
  return kUpdatedGlyphSize + kUpdatedGlyphGap + updatedAtTextWidth(context, formatUpdatedAt(issue.updatedAt));
}

// Looks in the project list as it is now, without waiting for it to load. If the list is absent or
// lacks the project, a record with nothing but the id stands in, so the caller gets a non-null
// pointer either way.
std::shared_ptr<brenk::Assessment> projectRecord(brenk::ProviderContainer& container, const QString& projectId) {
  const auto projects = container.read(projectProvider);
  if (const ProjectList* list = projects.valueOrNull()) {
    for (const auto& project : *list) {
      if (project && project->id == projectId) return project;
    }
  }
  return std::make_shared<brenk::Assessment>(projectId);
}

QString displayName(const brenk::User& user) { return assigneeDisplayName(user); }

// A painted, clickable piece of the card (pill, tile, avatar).
class CardPiece : public QWidget {
 public:
  using Painter = std::function<void(QPainter&, const QRect&)>;
  // The painter must not be empty, as paintEvent calls it without a test; the tap may be. The
  // painter runs at every repaint, so colours looked up inside it follow the theme, while values
  // it captured stay as they were until the next rebuild.
  CardPiece(QSize size, Painter painter, std::function<void(QWidget*)> onTap, QWidget* parent)
      : QWidget(parent), size_(size), painter_(std::move(painter)), onTap_(std::move(onTap)) {
    setFixedSize(size);
    if (onTap_) setCursor(Qt::PointingHandCursor);
  }
  QSize sizeHint() const override { return size_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    painter_(p, rect());
  }
  // Accepting the press keeps it from the card, which would otherwise start timing a long press.
  // The release is accepted for the same reason: it would open the issue. This holds for pieces
  // without a tap as well.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // The piece passes itself on, so that a picker can be anchored to it. Letting go outside the
    // piece does nothing.
    if (onTap_ && rect().contains(event->position().toPoint())) onTap_(this);
  }

 private:
  QSize size_;
  Painter painter_;
  std::function<void(QWidget*)> onTap_;
};

}  // namespace

QColor rowHoverBackground(const brenk::ColorScheme& scheme) {
  // The tint is stronger on dark themes: alpha 72 of 255 is about 28 percent, 44 about 17 percent.
  return withAlpha255(scheme.primary, scheme.brightness == brenk::Brightness::dark ? 72 : 44);
}

// The wording is the card's own and differs from StatusBadge::labelFor, for example "In review"
// against "Under Review". A missing status and one without a case both read "Not started".
QString statusPillLabel(std::optional<ProcessingStatus> status) {
  if (!status) return QStringLiteral("Not started");
  switch (*status) {
    case ProcessingStatus::inProgress: return QStringLiteral("In progress");
    case ProcessingStatus::queued: return QStringLiteral("Queued");
    case ProcessingStatus::underReview: return QStringLiteral("In review");
    case ProcessingStatus::submitted: return QStringLiteral("Submitted");
    case ProcessingStatus::approved: return QStringLiteral("Approved");
    case ProcessingStatus::succeeded: return QStringLiteral("Done");
    case ProcessingStatus::rejected: return QStringLiteral("Rejected");
    case ProcessingStatus::cancelled: return QStringLiteral("Cancelled");
    case ProcessingStatus::errored: return QStringLiteral("Errored");
    case ProcessingStatus::draft: return QStringLiteral("Draft");
    case ProcessingStatus::archived: return QStringLiteral("Archived");
    case ProcessingStatus::todayActive: return QStringLiteral("Today");
    case ProcessingStatus::backlog: return QStringLiteral("Backlog");
    default: return QStringLiteral("Not started");
  }
}

// The number is an entry for semanticEntry, which statusPill resolves when painting. Related
// statuses share an entry; those without a case, such as draft or cancelled, look like a missing
// status and are told apart by their label.
int statusPillEntry(std::optional<ProcessingStatus> status) {
  if (!status) return 6;
  switch (*status) {
    case ProcessingStatus::todayActive: return 8;
    case ProcessingStatus::inProgress:
    case ProcessingStatus::underReview:
    case ProcessingStatus::submitted: return 14;
    case ProcessingStatus::succeeded:
    case ProcessingStatus::approved: return 4;
    case ProcessingStatus::queued: return 1;
    default: return 6;
  }
}

// Parameters other than the container are taken by value because they must live in the coroutine
// while the update is under way. The container is a reference and has to outlive the write.
QCoro::Task<> writeIssueEdit(brenk::ProviderContainer& container, QString projectId, std::shared_ptr<LineItem> issue,
                             std::function<void()> apply, std::function<void()> revert, brenk::Json set,
                             std::optional<brenk::Json> remove) {
  // The change is made before anything is awaited, so the user sees it without waiting for the
  // update.
  apply();
  IssueNotifier& issues = container.notifier(issueProvider(projectId));
  try {
    co_await issues.updateIssue(issue, std::move(set), std::move(remove));
  } catch (...) {
    // Undoes the change on any exception, then passes the exception on so that the caller still
    // learns of the failure. The revert has to restore values saved before apply ran.
    revert();
    throw;
  }
}

// ---- PostponeMenuButton

PostponeMenuButton::PostponeMenuButton(TaskViewEnv env, std::shared_ptr<LineItem> issue, QString projectId, QWidget* parent)
    : QToolButton(parent), env_(std::move(env)), issue_(std::move(issue)), projectId_(std::move(projectId)) {
  // Reads the member, because the parameter of the same meaning has already been moved from.
  setObjectName(QStringLiteral("postpone_") + issue_->id);
  setAutoRaise(true);
  brenk::setThemedGlyph(
      this, taskglyphs::snooze, [](const brenk::ColorScheme& scheme) { return withAlpha255(scheme.onSurface, 140); }, 16);
  setIconSize(QSize(16, 16));
  setMinimumSize(24, 24);
  setToolTip(QStringLiteral("Postpone due date"));
  // A click opens the menu directly, since the button has no action of its own; the style sheet
  // below removes the arrow Qt would draw for the menu.
  setPopupMode(QToolButton::InstantPopup);
  setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
  auto* menu = new QMenu(this);
  const QList<std::pair<QString, int>> entries{{QStringLiteral("+1 day"), 1},
                                                {QStringLiteral("+3 days"), 3},
                                                {QStringLiteral("+1 week"), 7},
                                                {QStringLiteral("+2 weeks"), 14}};
  for (const auto& [label, days] : entries) {
    QAction* action = menu->addAction(label);
    action->setObjectName(QStringLiteral("postpone_") + QString::number(days));
    // The day count is copied into the handler, which runs long after the loop has ended.
    connect(action, &QAction::triggered, this, [this, days = days] { postpone(days); });
  }
  setMenu(menu);
}

// Computes the new dates from the issue's present ones and the current time, then changes the
// issue at once and sends the update. The old dates are saved first for a possible revert.
void PostponeMenuButton::postpone(int days) {
  const PostponeChange change = postponeBy(issue_->timeStart, issue_->timeEnd, days, brenk::Clock::global().now());
  std::shared_ptr<LineItem> issue = issue_;
  const auto oldStart = issue->timeStart;
  const auto oldEnd = issue->timeEnd;
  // The callback and the issue are copied so that the two lambdas don't need the button, which a
  // rebuild of the card deletes while the write may still be running.
  const std::function<void()> changed = onChanged_;
  auto apply = [issue, change, changed] {
    // The start moves only if the change carries one, whereas the due date is set each time. The
    // revert restores both regardless.
    if (change.start) issue->timeStart = change.start;
    issue->timeEnd = change.due;
    if (changed) changed();
  };
  auto revert = [issue, oldStart, oldEnd, changed] {
    issue->timeStart = oldStart;
    issue->timeEnd = oldEnd;
    if (changed) changed();
  };
  brenk::spawn(writeIssueEdit(*env_.container, projectId_, issue, apply, revert, change.set));
}

// ---- IssueCard

IssueCard::IssueCard(TaskViewEnv env, std::shared_ptr<LineItem> issue, QString projectId, int depth, bool hasChildren,
                     bool expanded, std::function<void()> onToggleExpand, QWidget* parent)
    : QWidget(parent),
      env_(std::move(env)),
      issue_(std::move(issue)),
      projectId_(std::move(projectId)),
      depth_(depth),
      hasChildren_(hasChildren),
      expanded_(expanded),
      onToggleExpand_(std::move(onToggleExpand)) {
  // The issue must not be null. No children are made here: the form depends on the width, so the
  // first resizeEvent builds them.
  setObjectName(QStringLiteral("issue_card_") + issue_->id);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  if (TaskNavigationScope* scope = TaskNavigationScope::of(parent)) {
    // Selection is read while painting, so a repaint is enough when it changes; the children stay
    // as they are.
    connect(scope, &TaskNavigationScope::changed, this, [this] { update(); });
  }
}

// The card's height for a given width and chip height, 0 meaning no chips. Compact cards are 112
// high, or 112 + 4 + 24 = 140 with chips 24 high, the 4 being the column spacing. Wide cards are 8
// + 36 + 8 = 52 when the updated label fits in the main row and 72 when it needs a second line.
// Chips 24 high share that line and make it 26, which gives 78.
int IssueCard::heightFor(int cardWidth, int depth, int chipRowHeight) {
  const int inner = innerWidthFor(cardWidth, depth);
  if (inner < kWideFrom) return kCompactHeight + (chipRowHeight > 0 ? 4 + chipRowHeight : 0);
  const int second = chipRowHeight > 0 ? std::max(chipRowHeight + kChipLineGap, inner < kUpdatedInRowFrom ? kSecondLine : 0)
                                       : (inner < kUpdatedInRowFrom ? kSecondLine : 0);
  return 8 + kWideMainRow + second + 8;
}

// The width the chips may wrap in. It has to match the layout in rebuild, or the height computed
// here would count a different number of chip lines from the one shown. In the wide form the
// updated label stands to the left of the chips unless it is in the main row: with text 60 wide it
// takes 12 + 3 + 62, plus a gap of 8, so 85. Very narrow or deeply nested cards give 0 instead of
// a negative width.
int IssueCard::chipRowWidth(int cardWidth, int depth, const LineItem& issue, const QWidget* context) {
  const int inner = innerWidthFor(cardWidth, depth);
  if (inner < kWideFrom) return std::max(0, inner - kCompactIndent);
  const int label = inner < kUpdatedInRowFrom ? updatedAtLabelWidth(context, issue) + kUpdatedGap : 0;
  return std::max(0, inner - kNameIndent - label);
}

// Goes from card width to chip width, from there to the wrapped chip height, and then to the card
// height, so a caller can size a row before its card exists.
int IssueCard::heightOf(brenk::ProviderContainer& container, const QString& projectId, const LineItem& issue,
                        int cardWidth, int depth, const QWidget* context) {
  const int chips = CustomFieldChipRow::heightFor(container, projectId, issue,
                                                  chipRowWidth(cardWidth, depth, issue, context), context);
  return heightFor(cardWidth, depth, chips);
}

bool IssueCard::isSelected() const {
  const TaskNavigationScope* scope = TaskNavigationScope::of(this);
  return scope && scope->selectedIssueId() && *scope->selectedIssueId() == issue_->id;
}

// One guide for each level above the card: depth 3 gives 24, 40 and 56, depth 0 gives none.
QList<int> IssueCard::guideXs() const {
  QList<int> out;
  for (int i = 0; i < depth_; ++i) out << 24 + 16 * i;
  return out;
}

void IssueCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int inner = innerWidthFor(width(), depth_);
  const bool wide = inner >= kWideFrom;
  const bool inRow = inner >= kUpdatedInRowFrom;
  // The children are built anew just for the first size and when a width threshold is crossed.
  // Other resizes refit the existing widgets, which keeps them alive while the user drags.
  if (!built_ || wide != wide_ || inRow != updatedInRow_) {
    wide_ = wide;
    updatedInRow_ = inRow;
    rebuild();
  } else if (body_) {
    fitChipBox();
    fitMainRow();
    // The body is not in a layout of the card, so its geometry has to follow the card by hand.
    body_->setGeometry(rect());
  }
}

// Hides parts of the wide row, in the order of leavesMainRow_, until the name has its readable
// width. If the list runs out first, the name takes whatever is left.
void IssueCard::fitMainRow() {
  if (!wide_ || !mainRow_) return;
  const int inner = innerWidthFor(width(), depth_);
  // Everything is shown again before measuring, since hidden parts are not counted; this also
  // brings parts back when the card has grown.
  for (QWidget* part : leavesMainRow_) part->setVisible(true);
  const auto nameRoom = [&] {
    int taken = 0;
    int parts = 0;
    for (int i = 0; i < mainRow_->count(); ++i) {
      QWidget* part = mainRow_->itemAt(i)->widget();
      if (!part || part == nameBlock_ || part->isHidden()) continue;
      // The larger of the two counts because the layout does not go below a minimum width, even
      // where the size hint is smaller.
      taken += std::max(part->sizeHint().width(), part->minimumWidth());
      ++parts;
    }
    // The name is one more widget beside the counted parts, so there are as many gaps as parts.
    // With inner 600 and five parts totalling 300, the name gets 600 - 300 - 5 * 6 = 270.
    return inner - taken - parts * mainRow_->spacing();
  };
  for (QWidget* part : leavesMainRow_) {
    if (nameRoom() >= kReadableNameWidth) break;
    part->setVisible(false);
  }
}

// Gives the line with the chips the height they need at the present width. Chips 24 high make it
// 26 in the wide form and 24 in the compact one, as heightFor counts them. In the wide form it
// keeps at least 20 while the updated label shares the line.
void IssueCard::fitChipBox() {
  if (!chipBox_ || !env_.container) return;
  const int chips = CustomFieldChipRow::heightFor(*env_.container, projectId_, *issue_,
                                                  chipRowWidth(width(), depth_, *issue_, this), this);
  chipBox_->setFixedHeight(wide_ ? std::max(chips + kChipLineGap, updatedInRow_ ? 0 : kSecondLine) : chips);
}

// Replaces the body and everything in it, so it is called after any change to the issue that the
// card should show. Widgets taken from the old body are invalid afterwards.
void IssueCard::rebuild() {
  built_ = true;
  chipLine_ = env_.container && projectHasCustomFields(*env_.container, projectId_);
  // The deletion is immediate, not deferred, so a child must not cause it from inside its own
  // signal or event; postponeButton waits a turn for that reason. The pointers below pointed into
  // the old body and are cleared before anything can use them.
  delete body_;
  chipBox_ = nullptr;
  mainRow_ = nullptr;
  nameBlock_ = nullptr;
  leavesMainRow_.clear();
  body_ = new QWidget(this);
  body_->setGeometry(rect());
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(leftPadding(depth_), 8, 12, 8);
  // The 4 between compact lines is counted in kCompactHeight and in heightFor. The wide form has
  // no spacing because its line gap is part of the chip box.
  column->setSpacing(wide_ ? 0 : 4);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const QString name = issue_->name.value_or(QString()).isEmpty() ? QStringLiteral("Unnamed issue") : *issue_->name;

  if (wide_) {
    auto* main = new QHBoxLayout();
    main->setSpacing(6);
    buildWide(main, body_);
    auto* mainBox = new QWidget(body_);
    mainBox->setFixedHeight(kWideMainRow);
    mainBox->setLayout(main);
    main->setContentsMargins(0, 0, 0, 0);
    column->addWidget(mainBox);
    // The second line exists if the updated label has no room in the main row or if the project
    // has custom fields; otherwise the card is one row high.
    if (!updatedInRow_ || chipLine_) {
      auto* second = new QHBoxLayout();
      second->setContentsMargins(kNameIndent, 0, 0, 0);
      second->setSpacing(kUpdatedGap);
      if (!updatedInRow_) {
        QWidget* updated = updatedAtLabel(false);
        // Level with the first line of chips.
        if (chipLine_) updated->setFixedHeight(CustomFieldChip::kHeight);
        second->addWidget(updated, 0, chipLine_ ? Qt::AlignTop : Qt::Alignment());
      }
      if (chipLine_) second->addWidget(chipRow(), 1);
      // Without chips the stretch keeps the label at the left. With chips, the chip row already
      // takes the free width.
      second->addStretch(chipLine_ ? 0 : 1);
      auto* secondBox = new QWidget(body_);
      // A starting height, right for the label alone; if the line holds chips, fitChipBox replaces
      // it below.
      secondBox->setFixedHeight(kSecondLine);
      secondBox->setLayout(second);
      column->addWidget(secondBox);
      if (chipLine_) chipBox_ = secondBox;
    }
  } else {
    auto* line1 = new QHBoxLayout();
    line1->setSpacing(6);
    line1->addWidget(chevron(), 0, Qt::AlignTop);
    line1->addWidget(typeTile(), 0, Qt::AlignTop);
    auto* title = new QLabel(name, body_);
    title->setObjectName(QStringLiteral("issue_name"));
    title->setWordWrap(true);
    title->setFont(taskFont(this, 14, QFont::Medium));
    // Limits the wrapped title to two lines, so that a long name cannot outgrow the fixed title
    // line.
    title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2 + 2);
    title->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    line1->addWidget(title, 1);
    line1->addWidget(timerSlot(false), 0, Qt::AlignTop);
    auto* box1 = new QWidget(body_);
    box1->setFixedHeight(36);
    box1->setLayout(line1);
    line1->setContentsMargins(0, 0, 0, 0);
    column->addWidget(box1);

    auto* line2 = new QHBoxLayout();
    line2->setContentsMargins(kCompactIndent, 0, 0, 0);
    line2->setSpacing(6);
    line2->addWidget(statusPill());
    line2->addWidget(priorityBadge());
    line2->addWidget(dateChip());
    line2->addStretch(1);
    auto* box2 = new QWidget(body_);
    box2->setFixedHeight(24);
    box2->setLayout(line2);
    column->addWidget(box2);

    auto* line3 = new QHBoxLayout();
    line3->setContentsMargins(kCompactIndent, 0, 0, 0);
    line3->setSpacing(6);
    if (issue_->createdBy) line3->addWidget(creatorAvatar());
    line3->addWidget(assigneeStack());
    line3->addWidget(updatedAtLabel(true), 1);
    line3->addWidget(postponeButton(body_));
    // Null for types that cannot have children, so the button is simply left out.
    if (QWidget* add = addSubtaskButton(true)) line3->addWidget(add);
    auto* box3 = new QWidget(body_);
    box3->setFixedHeight(28);
    box3->setLayout(line3);
    column->addWidget(box3);
    if (chipLine_) {
      auto* line4 = new QHBoxLayout();
      line4->setContentsMargins(kCompactIndent, 0, 0, 0);
      line4->addWidget(chipRow(), 1);
      auto* box4 = new QWidget(body_);
      box4->setLayout(line4);
      column->addWidget(box4);
      // This line gets no height of its own here; fitChipBox sets it once the box is registered.
      chipBox_ = box4;
    }
  }
  // Takes up any height beyond what the lines need, so they stay at the top.
  column->addStretch(1);
  fitChipBox();
  fitMainRow();
  // Widgets added to a parent that is already visible stay hidden until shown. Doing this last
  // means the heights and the hidden parts are settled before the body appears.
  body_->show();
  (void)scheme;
}

// Fills the wide main row and records what fitMainRow needs: the row, the name block and the parts
// that may leave. The host is the body, so the next rebuild deletes these widgets with it.
void IssueCard::buildWide(QHBoxLayout* main, QWidget* host) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  main->addWidget(chevron());
  main->addWidget(typeTile());
  auto* nameBlock = new QWidget(host);
  // Clicks on the name and the description pass through to the card, which opens the issue.
  nameBlock->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* nameColumn = new QVBoxLayout(nameBlock);
  nameColumn->setContentsMargins(2, 0, 0, 0);
  nameColumn->setSpacing(1);
  // This stretch and the one at the end keep the text centred vertically, whether or not there is
  // a description line.
  nameColumn->addStretch(1);
  auto* title = new brenk::ElidedLabel(host);
  title->setObjectName(QStringLiteral("issue_name"));
  title->setText(issue_->name.value_or(QString()).isEmpty() ? QStringLiteral("Unnamed issue") : *issue_->name);
  title->setFont(taskFont(this, 14, QFont::Medium));
  nameColumn->addWidget(title);
  // The description is Markdown: the one-line preview shows its words without the markers.
  const QString preview =
      brenk::markdownPlainText(IssueMetadata::stripMeta(issue_->description.value_or(QString()))).simplified();
  if (!preview.isEmpty()) {
    auto* desc = new brenk::ElidedLabel(host);
    desc->setObjectName(QStringLiteral("issue_description"));
    desc->setText(preview);
    desc->setFont(taskFont(this, 11));
    QPalette palette = desc->palette();
    palette.setColor(QPalette::WindowText, withAlpha255(scheme.onSurface, 140));
    desc->setPalette(palette);
    nameColumn->addWidget(desc);
  }
  nameColumn->addStretch(1);
  main->addWidget(nameBlock, 1);
  mainRow_ = main;
  nameBlock_ = nameBlock;
  if (updatedInRow_) main->addWidget(updatedAtLabel(false));
  main->addWidget(dateChip());
  QWidget* postpone = postponeButton(host);
  main->addWidget(postpone);
  main->addWidget(statusPill());
  QWidget* priority = priorityBadge();
  main->addWidget(priority);
  QWidget* creator = issue_->createdBy ? creatorAvatar() : nullptr;
  if (creator) main->addWidget(creator);
  QWidget* assignees = assigneeStack();
  main->addWidget(assignees);
  QWidget* timer = timerSlot(true);
  main->addWidget(timer);
  QWidget* add = addSubtaskButton(false);
  if (add) main->addWidget(add);
  // The order is the order of leaving: the creator goes first, the timer last. The date chip, the
  // status pill and the updated label are not listed and so stay in the row. The creator and the
  // add button may be null and are skipped.
  for (QWidget* part : {creator, postpone, add, priority, assignees, timer}) {
    if (part) leavesMainRow_ << part;
  }
}

QWidget* IssueCard::postponeButton(QWidget* host) {
  auto* button = new PostponeMenuButton(env_, issue_, projectId_, host);
  // The callback also runs when a failed write is reverted, by which time the card may be gone.
  QPointer<IssueCard> self(this);
  // The card is built again on the next turn: the button must not go while its menu reports.
  button->setOnChanged([self] {
    QTimer::singleShot(0, self, [self] {
      if (self) self->rebuild();
    });
  });
  return button;
}

QWidget* IssueCard::chevron() {
  // A card without children, or without a toggle handler, still gets the 16-pixel piece, empty, so
  // that type tiles line up among siblings.
  const bool shown = hasChildren_ && onToggleExpand_;
  const bool expanded = expanded_;
  auto* piece = new CardPiece(
      QSize(16, 16),
      // In the theme of the moment it is painted in (the card outlives a theme switch).
      [shown, expanded, card = this](QPainter& p, const QRect& box) {
        if (!shown) return;
        const QColor color = withAlpha255(brenk::themeFor(card).colorScheme.onSurface, 170);
        // The origin moves to the middle of the box so that the quarter turn for an expanded card
        // happens on the spot; the glyph is then drawn around it from -8 to 8.
        p.translate(box.center() + QPointF(0.5, 0.5));
        if (expanded) p.rotate(90);
        brenk::iconFontIcon(taskglyphs::chevronRight, color, 16).paint(&p, QRect(-8, -8, 16, 16));
      },
      shown ? std::function<void(QWidget*)>([this](QWidget*) { onToggleExpand_(); }) : std::function<void(QWidget*)>(),
      body_);
  piece->setObjectName(QStringLiteral("issue_chevron_") + issue_->id);
  return piece;
}

QWidget* IssueCard::typeTile() {
  // A missing type becomes an empty string, which gets the fallback colour and icon. These depend
  // on the type and not on the theme, so the painter can capture them.
  const QString wire = issue_->lineItemType.value_or(QString());
  const QColor color = IssueTypeStyle::colorFor(wire);
  const char16_t glyph = IssueTypeStyle::iconFor(wire);
  auto* tile = new CardPiece(
      QSize(22, 22),
      [color, glyph](QPainter& p, const QRect& box) {
        QPainterPath path;
        path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.fillPath(path, withAlpha255(color, 38));
        p.setPen(QPen(withAlpha255(color, 120), 1));
        p.drawPath(path);
        const int s = 13;
        // Centres the glyph in the tile: (22 - 13) / 2 = 4 pixels from the left and the top.
        brenk::iconFontIcon(glyph, color, s).paint(&p, QRect((box.width() - s) / 2, (box.height() - s) / 2, s, s));
      },
      [this](QWidget* anchor) { pickType(anchor); }, body_);
  tile->setObjectName(QStringLiteral("issue_type_") + issue_->id);
  tile->setToolTip(brenk::lineItemTypeLabel(brenk::lineItemTypeFromString(issue_->lineItemType)));
  return tile;
}

QWidget* IssueCard::statusPill() {
  const int entry = statusPillEntry(issue_->status);
  const QString label = statusPillLabel(issue_->status);
  const QFont font = taskFont(this, 11, QFont::DemiBold);
  // Margin 8, dot 6, gap 5, the text, margin 9. The text is drawn from 8 + 6 + 5 = 19, so the
  // painter's offsets must change along with this sum.
  const int w = 8 + 6 + 5 + QFontMetrics(font).horizontalAdvance(label) + 9;
  auto* pill = new CardPiece(
      QSize(w, 22),
      [entry, label, font, card = this](QPainter& p, const QRect& box) {
        const QColor color = semanticEntry(card, entry);
        QPainterPath path;
        // One pixel is cut off at the top and the bottom, which leaves the pill 20 high with round
        // ends of radius 10.
        const QRectF r = QRectF(box).adjusted(0, 1, 0, -1);
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(path, withAlpha255(color, 30));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(8, box.height() / 2.0 - 3, 6, 6));
        p.setPen(color);
        p.setFont(font);
        p.drawText(box.adjusted(19, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
      },
      [this](QWidget* anchor) { pickStatus(anchor); }, body_);
  pill->setObjectName(QStringLiteral("issue_status_") + issue_->id);
  pill->setAccessibleName(label);
  return pill;
}

QWidget* IssueCard::priorityBadge() {
  QPointer<IssueCard> self(this);
  // The callback needs the badge as the picker's anchor, but the badge does not exist until its
  // constructor returns. The shared holder is filled right afterwards, and its QPointer turns null
  // when a rebuild deletes the badge.
  auto anchor = std::make_shared<QPointer<QWidget>>();
  auto* badge = new PriorityBadge(issue_->priority, 10, [self, anchor] {
    if (self && *anchor) self->pickPriority(*anchor);
  }, body_);
  *anchor = badge;
  badge->setObjectName(QStringLiteral("issue_priority_") + issue_->id);
  return badge;
}

QWidget* IssueCard::dateChip() {
  QPointer<IssueCard> self(this);
  brenk::ProviderContainer* container = env_.container;
  const QString projectId = projectId_;
  std::shared_ptr<LineItem> issue = issue_;
  // Called by the chip with the edited range. It works on copies of the container pointer, the
  // project id and the issue, because applying the edit rebuilds the card and so deletes the chip
  // that called it.
  DateRangeChip::ChangeAction save = [self, container, projectId, issue](DateRangeEditResult result) -> QCoro::Task<> {
    const DateRangeUpdate update = dateRangeUpdatePayload(result);
    // An edit that changes nothing neither rebuilds the card nor sends a request.
    if (update.isEmpty()) co_return;
    const auto oldStart = issue->timeStart;
    const auto oldEnd = issue->timeEnd;
    auto apply = [self, issue, result] {
      issue->timeStart = result.start;
      issue->timeEnd = result.end;
      if (self) self->rebuild();
    };
    auto revert = [self, issue, oldStart, oldEnd] {
      issue->timeStart = oldStart;
      issue->timeEnd = oldEnd;
      if (self) self->rebuild();
    };
    std::optional<brenk::Json> remove;
    // The removal part is passed on only when it has content; otherwise the update goes out
    // without one.
    if (!update.remove.empty()) remove = update.remove;
    co_await writeIssueEdit(*container, projectId, issue, apply, revert, update.set, remove);
  };
  auto* chip = new DateRangeChip(issue_->timeStart, issue_->timeEnd, save, body_);
  chip->setObjectName(QStringLiteral("issue_dates_") + issue_->id);
  return chip;
}

// The issue must have a creator: the pointer is dereferenced straight away, and both layouts test
// it before calling.
QWidget* IssueCard::creatorAvatar() {
  const QString initials = userInitials(*issue_->createdBy);
  const QFont font = taskFont(this, 7.65, QFont::DemiBold);
  auto* avatar = new CardPiece(
      QSize(18, 18),
      // In the theme of the moment it is painted in (the card outlives a theme switch).
      [initials, font, card = this](QPainter& p, const QRect& box) {
        const brenk::ColorScheme& scheme = brenk::themeFor(card).colorScheme;
        p.setPen(Qt::NoPen);
        p.setBrush(scheme.surfaceContainerHighest);
        p.drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(scheme.onSurfaceVariant);
        p.setFont(font);
        p.drawText(box, Qt::AlignCenter, initials);
      },
      {}, body_);
  avatar->setObjectName(QStringLiteral("issue_creator_") + issue_->id);
  avatar->setToolTip(QStringLiteral("Created by ") + displayName(*issue_->createdBy));
  return avatar;
}

QWidget* IssueCard::assigneeStack() {
  QList<brenk::User> users;
  for (const auto& user : issue_->assignedUser) {
    // The picture needs plain users, so null entries are dropped and do not count towards the
    // "+N".
    if (user) users << *user;
  }
  auto* holder = new QWidget(body_);
  holder->setObjectName(QStringLiteral("issue_assignees_") + issue_->id);
  holder->setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  auto* stack = new AssigneeAvatarStack(users, 11, holder);
  // The stack lets the mouse through to the holder. The holder handles no clicks either, so they
  // reach the card.
  stack->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(stack);
  // The mark by which the card's mouseReleaseEvent recognises a click on the assignees; without it
  // the click would open the issue.
  holder->setProperty("assigneeTarget", true);
  return holder;
}

QWidget* IssueCard::chipRow() {
  // Dereferences the container, so it may be called only when chipLine_ is set, which rebuild does
  // just for a card that has one.
  auto* row = new CustomFieldChipRow(*env_.container, projectId_, issue_, body_);
  connect(row, &CustomFieldChipRow::valueSaved, this, [this] {
    // setFixedHeight sets the maximum as well, so maximumHeight gives the height last assigned.
    // Comparing it before and after the refit means heightChanged is sent only if a saved value
    // really altered the wrapping.
    const int before = chipBox_ ? chipBox_->maximumHeight() : 0;
    fitChipBox();
    if (chipBox_ && chipBox_->maximumHeight() != before) emit heightChanged();
  });
  return row;
}

QWidget* IssueCard::timerSlot(bool wideForm) {
  auto* slot = new QWidget(body_);
  slot->setObjectName(QStringLiteral("issue_timer_slot_") + issue_->id);
  auto* row = new QHBoxLayout(slot);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  // Container types show the progress of their children instead of a timer. In the compact form
  // there is no room for it and the slot stays empty.
  if (isContainerType(issue_->lineItemType)) {
    if (wideForm) row->addWidget(new ProgressChip(IssueRollup::of(*issue_), slot));
    return slot;
  }
  if (wideForm) {
    row->addWidget(new TimerDisplay(*env_.container, issue_, slot));
    row->addWidget(new TimerControls(*env_.container, issue_, true, slot));
    return slot;
  }
  // The compact form shows the time only while this issue's timer runs.
  const QString id = issue_->id;
  auto* display = new TimerDisplay(*env_.container, issue_, slot);
  row->addWidget(display);
  // Visibility follows the timer state through this subscription. The lambda uses the display,
  // which also goes to listen as the owner and is replaced at each rebuild.
  timerWatch_ = env_.container->listen(
      timerProvider, display, [display, id](const TimerState& state) { display->setVisible(state.isRunningFor(id)); },
      true);
  return slot;
}

QWidget* IssueCard::addSubtaskButton(bool compact) {
  // Callers must expect null here; both layouts test for it.
  if (!LineItemTypeRules::canHaveChildren(brenk::lineItemTypeFromString(issue_->lineItemType))) return nullptr;
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const int size = compact ? 18 : 16;
  auto* button = taskIconButton(taskglyphs::addTask, withAlpha255(scheme.onSurface, 140), size,
                                QStringLiteral("Add subtask"), QStringLiteral("add_subtask_") + issue_->id, body_);
  button->setMinimumSize(compact ? QSize(36, 36) : QSize(28, 28));
  button->setMaximumHeight(compact ? 28 : 28);
  connect(button, &QToolButton::clicked, this, &IssueCard::openAddSubtask);
  return button;
}

QWidget* IssueCard::updatedAtLabel(bool compact) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* holder = new QWidget(body_);
  holder->setObjectName(QStringLiteral("issue_updated_") + issue_->id);
  holder->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kUpdatedGlyphGap);
  const QColor ink = withAlpha255(scheme.onSurface, 150);
  row->addWidget(taskGlyphLabel(taskglyphs::update, ink, kUpdatedGlyphSize, holder));
  const QString updated = formatUpdatedAt(issue_->updatedAt);
  auto* text = new brenk::ElidedLabel(holder);
  text->setText(updated);
  text->setFont(taskFont(this, 11));
  QPalette palette = text->palette();
  palette.setColor(QPalette::WindowText, ink);
  text->setPalette(palette);
  row->addWidget(text, compact ? 1 : 0);
  // In the wide form the text keeps its full width, the one chipRowWidth subtracts. In the compact
  // form it takes the free space instead and may shrink.
  if (!compact) text->setMinimumWidth(updatedAtTextWidth(this, updated));
  return holder;
}

// Wraps an edit so that the card is rebuilt after the change and again after a revert. The issue
// itself is changed even if the card has gone in the meantime; just the redrawing depends on it.
void IssueCard::runEdit(std::function<void()> apply, std::function<void()> revert, brenk::Json set,
                        std::optional<brenk::Json> remove) {
  QPointer<IssueCard> self(this);
  auto applyAndShow = [apply, self] {
    apply();
    if (self) self->rebuild();
  };
  auto revertAndShow = [revert, self] {
    revert();
    if (self) self->rebuild();
  };
  brenk::spawn(writeIssueEdit(*env_.container, projectId_, issue_, applyAndShow, revertAndShow, std::move(set),
                              std::move(remove)));
}

void IssueCard::pickStatus(QWidget* anchor) {
  if (ignorePointer_) return;
  QPointer<IssueCard> self(this);
  std::shared_ptr<LineItem> issue = issue_;
  // The lambda captures nothing and takes its values as parameters: parameters are copied into the
  // coroutine's frame, whereas captures would vanish with the temporary lambda at the first
  // suspension.
  brenk::spawn([](QPointer<IssueCard> self, QWidget* anchor, std::shared_ptr<LineItem> issue) -> QCoro::Task<> {
    const std::optional<ProcessingStatus> picked = co_await showStatusPicker(anchor, issue->status);
    // Stops if the card was destroyed while the picker was open, if the picker was dismissed, or
    // if the status is unchanged.
    if (!self || !picked || picked == issue->status) co_return;
    // Read after the picker has closed, so a revert returns to the value held just before this
    // edit, not to the one from when the picker opened.
    const auto old = issue->status;
    const ProcessingStatus chosen = *picked;
    brenk::Json set{{"status", brenk::toWire(chosen).toStdString()}};
    self->runEdit([issue, chosen] { issue->status = chosen; }, [issue, old] { issue->status = old; }, set);
  }(self, anchor, issue));
}

void IssueCard::pickPriority(QWidget* anchor) {
  if (ignorePointer_) return;
  QPointer<IssueCard> self(this);
  brenk::spawn([](QPointer<IssueCard> self, QWidget* anchor, std::shared_ptr<LineItem> issue) -> QCoro::Task<> {
    const std::optional<PriorityPickerResult> result = co_await showPriorityPicker(anchor, issue->priority);
    // Two levels of optional: no result means the picker was dismissed and nothing changes, while
    // a result without a priority means it is to be cleared.
    if (!self || !result) co_return;
    const auto old = issue->priority;
    if (result->priority) {
      if (old && *old == *result->priority) co_return;
      const QString chosen = *result->priority;
      brenk::Json set{{"priority", chosen.toStdString()}};
      self->runEdit([issue, chosen] { issue->priority = chosen; }, [issue, old] { issue->priority = old; }, set);
    } else if (old) {
      // Clearing goes out as a removal that names the old value, with an empty set part. If there
      // was no priority to begin with, nothing is sent.
      brenk::Json remove{{"priority", old->toStdString()}};
      self->runEdit([issue] { issue->priority.reset(); }, [issue, old] { issue->priority = old; }, brenk::Json::object(),
                    remove);
    }
  }(self, anchor, issue_));
}

void IssueCard::pickType(QWidget* anchor) {
  if (ignorePointer_) return;
  // Stays empty if the issue has no parent, if the list is not loaded or if the parent is not in
  // it. The picker receives the parent's type along with the current one.
  std::optional<brenk::LineItemType> parentType;
  if (issue_->parentLineItem) {
    const auto list = env_.container->read(issueProvider(projectId_));
    if (const IssueList* issues = list.valueOrNull()) {
      for (const auto& candidate : *issues) {
        if (candidate && candidate->id == issue_->parentLineItem->id) {
          parentType = brenk::lineItemTypeFromString(candidate->lineItemType);
        }
      }
    }
  }
  QPointer<IssueCard> self(this);
  brenk::spawn([](QPointer<IssueCard> self, QWidget* anchor, std::shared_ptr<LineItem> issue,
                  std::optional<brenk::LineItemType> parentType) -> QCoro::Task<> {
    const brenk::LineItemType current = brenk::lineItemTypeFromString(issue->lineItemType);
    const std::optional<brenk::LineItemType> picked = co_await showTypePicker(anchor, current, parentType);
    // Compares the parsed types, not the stored strings. The issue then stores the wire form of
    // the choice, the same string that is sent.
    if (!self || !picked || *picked == current) co_return;
    const auto old = issue->lineItemType;
    const QString wire = brenk::toWire(*picked);
    brenk::Json set{{"lineItemType", wire.toStdString()}};
    self->runEdit([issue, wire] { issue->lineItemType = wire; }, [issue, old] { issue->lineItemType = old; }, set);
  }(self, anchor, issue_, parentType));
}

void IssueCard::pickAssignees(QWidget* anchor) {
  if (ignorePointer_) return;
  QPointer<IssueCard> self(this);
  brenk::spawn([](QPointer<IssueCard> self, QWidget* anchor, brenk::ProviderContainer* container,
                  std::shared_ptr<LineItem> issue) -> QCoro::Task<> {
    QList<brenk::User> current;
    for (const auto& user : issue->assignedUser) {
      if (user) current << *user;
    }
    const std::optional<PickedUsers> result = co_await showUserPicker(anchor, *container, current);
    if (!self || !result) co_return;
    QList<std::shared_ptr<brenk::User>> picked;
    // The picked users become new shared objects, so the old list kept for the revert is left
    // untouched.
    for (const brenk::User& user : result->picked) picked << std::make_shared<brenk::User>(user);
    // The difference is split into users to add and users to remove, so the update carries the
    // changes and not the whole list. Picking the same people again ends here.
    const AssigneeDiff diff = computeAssigneeDiff(issue->assignedUser, picked);
    if (diff.isEmpty()) co_return;
    const auto old = issue->assignedUser;
    self->runEdit([issue, picked] { issue->assignedUser = picked; }, [issue, old] { issue->assignedUser = old; },
                  diff.set.value_or(brenk::Json::object()), diff.remove);
  }(self, anchor, env_.container, issue_));
}

void IssueCard::openAddSubtask() {
  if (ignorePointer_) return;
  // The dialog gets a project even before the project list has loaded, if need be one with only
  // the id. This issue is passed along with it.
  auto project = projectRecord(*env_.container, projectId_);
  brenk::spawn(showCreateTask(this, *env_.container, project, issue_));
}

void IssueCard::open() {
  // A surrounding navigation scope takes precedence. Without one the card goes to the issue's own
  // path, and without a navigation callback the click does nothing.
  if (const TaskNavigationScope* scope = TaskNavigationScope::of(this)) {
    scope->openIssue(issue_->id, projectId_);
    return;
  }
  if (env_.navigation.go) {
    env_.navigation.go(VortaConfig::of(this).resolve(QStringLiteral("/projects/") + projectId_ + QStringLiteral("/issues/") +
                                                     issue_->id));
  }
}

// Paints what lies behind the body: the selection tint, the strip at the left edge and the nesting
// guides. The strip has the type's colour and is 2 wide; on the selected card it has the primary
// colour and is 3 wide.
void IssueCard::paintEvent(QPaintEvent*) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  QPainter p(this);
  const bool selected = isSelected();
  if (selected) p.fillRect(rect(), withAlpha255(scheme.primary, 28));
  const QColor border = selected ? scheme.primary : IssueTypeStyle::colorFor(issue_->lineItemType.value_or(QString()));
  p.fillRect(QRect(0, 0, selected ? 3 : 2, height()), border);
  const QColor guide = withAlpha255(scheme.outline, 50);
  for (int x : guideXs()) p.fillRect(QRect(x, 0, 1, height()), guide);
}

void IssueCard::mousePressEvent(QMouseEvent* event) {
  // Notes when the left button went down, for the long-press test on release. Presses that a
  // CardPiece accepts do not get here.
  if (event->button() == Qt::LeftButton) pressedAt_ = QDateTime::currentMSecsSinceEpoch();
  QWidget::mousePressEvent(event);
}

void IssueCard::mouseReleaseEvent(QMouseEvent* event) {
  if (ignorePointer_ || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  const QPoint at = event->position().toPoint();
  if (QWidget* target = childAt(at)) {
    // Walks from the deepest child under the pointer up to the card, since the click may have
    // landed inside the marked holder.
    for (QWidget* w = target; w && w != this; w = w->parentWidget()) {
      if (w->property("assigneeTarget").toBool()) {
        pickAssignees(w);
        return;
      }
    }
  }
  // A long press is recognised on release, not while the button is still held: a press at 1000 ms
  // let go at 1600 ms lasted 600 and counts, one of 400 opens the issue. A pressedAt_ of 0 means
  // no press was recorded.
  if (pressedAt_ && QDateTime::currentMSecsSinceEpoch() - pressedAt_ >= 500) {
    pressedAt_ = 0;
    emit longPressed();
    return;
  }
  // Cleared before opening, so that an old press cannot be measured against a later release.
  pressedAt_ = 0;
  open();
}

}  // namespace vorta
