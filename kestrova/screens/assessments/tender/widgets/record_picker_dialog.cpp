/*
 * Shows a modal dialog that lets the user pick one recording with a transcript and hands the pick
 * to a coroutine. Records come from the container's `recordsListProvider`; each change there runs
 * `showRecords`, which picks the loading, empty, failed or list page and fits the dialog's height
 * to it. The model drops records without a transcript, so row numbers refer to its filtered list,
 * and the delegate paints rows purely from the model's roles. A click stores the record and
 * accepts the dialog, after which the awaiting `show` reads the result and schedules the dialog's
 * deletion.
 */
#include "kestrova/screens/assessments/tender/widgets/record_picker_dialog.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/theme/tokens/app_semantic_colors.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/viewer_states.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

namespace {

constexpr char16_t kRecordGlyph = 0xE029;  // mic
constexpr char16_t kRecordAlertGlyph = 0xE001;
// The row height and gap feed both the delegate's size hint and the list height worked out in
// `showRecords`, so the two stay in step: one row takes 60 + 4 = 64 pixels.
constexpr int kRecordRowHeight = 60;
constexpr int kRecordRowGap = 4;

// Paints a record row: the tinted tile, the date over the size, the badges and a chevron.
class RecordRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // The same height for every row, which the view's uniform item sizes rely on. The gap is part
    // of the item, and `paint` leaves it blank at the bottom.
    return QSize(option.rect.width(), kRecordRowHeight + kRecordRowGap);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Read on each paint, so rows follow a theme change at their next repaint, whereas the header
    // and the notices take their colours once, when built.
    const brenk::ThemeData& theme = brenk::currentTheme();
    const auto& scheme = theme.colorScheme;
    const brenk::AppSemanticColors semantic = brenk::semanticColors(theme);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(0, 0, 0, -kRecordRowGap);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option.state & QStyle::State_MouseOver ? faded(scheme.onSurface, 0.06)
                                                             : scheme.surfaceContainerLow);
    painter->drawRoundedRect(row, 10, 10);

    const QRect tile(row.left() + 12, row.center().y() - 18, 36, 36);
    painter->setBrush(faded(scheme.primary, 0.12));
    painter->drawRoundedRect(tile, 8, 8);
    // Offset by 7, not 8, because QRect's center rounds down for an even width: a tile from x = 12
    // to 47 has its center at 29, so the icon starts at 22 and has 10 pixels on either side.
    painter->drawPixmap(QRect(tile.center().x() - 7, tile.center().y() - 7, 16, 16),
                        brenk::iconFontIcon(kRecordGlyph, scheme.primary, 16).pixmap(16, 16));

    // Badges from the right, before the chevron.
    QFont badgeFont = option.font;
    badgeFont.setPixelSize(11);
    badgeFont.setWeight(QFont::Medium);
    const QFontMetrics badgeMetrics(badgeFont);
    // The transcript badge needs no check, since the model only holds records that have one.
    QList<std::pair<QString, QColor>> badges{{QStringLiteral("Transcript"), semantic.statusDone}};
    if (index.data(TranscribedRecordListModel::kHasSummaryRole).toBool()) {
      badges.append({QStringLiteral("Summary"), semantic.statusNew});
    }
    // `right` is the edge still free for badges and moves left with each one. The list is walked
    // backwards, so Summary sits next to the chevron and Transcript to its left. With `right` at
    // 364 and a text 50 wide, the badge is 62 wide and starts at 302, and the next one ends before
    // 296.
    int right = row.right() - 36;
    for (auto it = badges.rbegin(); it != badges.rend(); ++it) {
      const int width = badgeMetrics.horizontalAdvance(it->first) + 12;
      const QRect badge(right - width, row.center().y() - 10, width, 20);
      // The previous badge left its text colour in the pen, which would outline this one.
      painter->setPen(Qt::NoPen);
      painter->setBrush(faded(it->second, 0.12));
      painter->drawRoundedRect(badge, 4, 4);
      painter->setFont(badgeFont);
      painter->setPen(it->second);
      painter->drawText(badge, Qt::AlignCenter, it->first);
      right = badge.left() - 6;
    }
    painter->drawPixmap(QRect(row.right() - 28, row.center().y() - 10, 20, 20),
                        brenk::iconFontIcon(brenk::IconGlyph::chevronRight, scheme.onSurfaceVariant, 20).pixmap(20, 20));

    const int x = tile.right() + 13;
    // The text gets what the badges left over, so this must come after their loop; a long date is
    // elided to this width.
    const int width = right - 6 - x;
    QFont title = theme.textTheme.bodyMedium.toFont(option.font);
    title.setWeight(QFont::Medium);
    const QFont small = theme.textTheme.bodySmall.toFont(option.font);
    const QString size = index.data(TranscribedRecordListModel::kSizeRole).toString();
    const int titleHeight = QFontMetrics(title).height();
    const int smallHeight = QFontMetrics(small).height();
    // Centres the text block on the row. With line heights of 20 and 16 the block is 38 high and
    // starts 19 above the center; without a size, the date alone is centred.
    int y = row.center().y() - (size.isEmpty() ? titleHeight : titleHeight + 2 + smallHeight) / 2;
    painter->setFont(title);
    painter->setPen(scheme.onSurface);
    painter->drawText(QRect(x, y, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    if (!size.isEmpty()) {
      y += titleHeight + 2;
      painter->setFont(small);
      painter->setPen(scheme.onSurfaceVariant);
      painter->drawText(QRect(x, y, width, smallHeight), Qt::AlignLeft | Qt::AlignVCenter, size);
    }
    painter->restore();
  }
};

// Builds a centred icon, text and optional hint as one page, owned by `parent`. An empty hint adds
// no label.
QWidget* recordNoticeState(char16_t glyph, const QColor& color, const QString& text, const QString& hint,
                           QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(16, 32, 16, 32);
  layout->addWidget(iconLabel(glyph, color, 40, box), 0, Qt::AlignHCenter);
  auto* label = new QLabel(text, box);
  // `stateText` finds the label by this name, so both places must change together.
  label->setObjectName(QStringLiteral("recordStateText"));
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  if (!hint.isEmpty()) {
    auto* small = new QLabel(hint, box);
    small->setAlignment(Qt::AlignCenter);
    small->setWordWrap(true);
    small->setFont(brenk::currentTheme().textTheme.bodySmall.toFont(small->font()));
    small->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(faded(brenk::currentTheme().colorScheme.onSurfaceVariant, 0.7))));
    layout->addWidget(small);
  }
  return box;
}

}  // namespace

// Keeps the incoming order but skips records without a transcript: if the second of three has
// none, row 1 is the third record. The swap happens inside a model reset, so views drop their old
// indexes.
void TranscribedRecordListModel::setRecords(const QList<RecordItem>& records) {
  beginResetModel();
  records_.clear();
  for (const RecordItem& record : records) {
    if (record.hasTranscript()) records_.append(record);
  }
  endResetModel();
}

int TranscribedRecordListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: rows have no children.
  return parent.isValid() ? 0 : int(records_.size());
}

QVariant TranscribedRecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= records_.size()) return {};
  const RecordItem& record = records_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return record.displayDate();
    case kSizeRole:
      return record.displaySize();
    case kHasSummaryRole:
      return record.hasSummary();
    default:
      return {};
  }
}

RecordPickerDialog::RecordPickerDialog(brenk::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("recordPickerDialog"));
  setWindowTitle(QStringLiteral("Select Recording"));
  const brenk::ThemeData& theme = brenk::currentTheme();
  const auto& scheme = theme.colorScheme;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 14);
  layout->setSpacing(12);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(iconLabel(kRecordGlyph, scheme.primary, 20, this));
  auto* title = new QLabel(QStringLiteral("Select Recording"), this);
  QFont titleFont = theme.textTheme.titleMedium.toFont(font());
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  header->addWidget(title, 1);
  layout->addLayout(header);

  body_ = new QStackedWidget(this);
  loading_ = brenk::makeLoadingState(QString(), body_);
  loading_->setContentsMargins(0, 40, 0, 40);
  body_->addWidget(loading_);
  empty_ = recordNoticeState(kRecordGlyph, faded(scheme.onSurfaceVariant, 0.4), QStringLiteral("No transcribed recordings found"),
                             QStringLiteral("Recordings need a transcript before they can be attached."), body_);
  body_->addWidget(empty_);
  failed_ = recordNoticeState(kRecordAlertGlyph, faded(scheme.error, 0.7), QStringLiteral("Failed to load recordings"),
                              QString(), body_);
  body_->addWidget(failed_);
  model_ = new TranscribedRecordListModel(this);
  list_ = new QListView(body_);
  list_->setObjectName(QStringLiteral("recordList"));
  list_->setModel(model_);
  list_->setItemDelegate(new RecordRowDelegate(list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  // Holds because the delegate gives the same height for each row; rows of differing height would
  // need this turned off.
  list_->setUniformItemSizes(true);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
  // One click is the whole pick, which is why the list has no selection.
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
  body_->addWidget(list_);
  layout->addWidget(body_, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setProperty("buttonKind", QStringLiteral("text"));
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
  // Cancel.
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel_);
  layout->addLayout(actions);

  const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  // At most 60% of the usable screen height, for example 600 of 1000 pixels, or 480 when there is
  // no screen.
  maxHeight_ = screen ? int(screen->availableGeometry().height() * 0.6) : 480;
  setMaximumSize(450, maxHeight_);
  width_ = std::min(450, dialogHostSize(parent).width());
  resize(width_, 240);

  // The listener ignores the value it is passed, as `showRecords` reads the provider itself. The
  // direct call below sets the first page; both come last because `showRecords` uses the pages,
  // the model and the size limits set above.
  hold_ = container_.listen(recordsListProvider, this, [this](const auto&) { showRecords(); });
  showRecords();
}

QCoro::Task<std::optional<RecordItem>> RecordPickerDialog::show(QWidget* context) {
  // The dialog may be destroyed during the wait, for instance along with its parent; the QPointer
  // is then null and the caller gets nullopt, the same as after Cancel.
  QPointer<RecordPickerDialog> dialog = new RecordPickerDialog(brenk::globalProviderContainer(), context);
  // Deleted once the wait has resumed: QCoro resumes through a queued call to the dialog, which a
  // dialog deleted on close would take with it.
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return std::nullopt;
  dialog->deleteLater();
  if (dialog->result() != QDialog::Accepted) co_return std::nullopt;
  co_return std::optional<RecordItem>(dialog->choice());
}

void RecordPickerDialog::choose(int row) {
  // `row` counts in the filtered model, not in the provider's list; a row outside it leaves the
  // dialog open.
  if (row < 0 || row >= model_->records().size()) return;
  // Stored before `accept`, which ends the dialog and lets `show` go on to read it.
  choice_ = model_->records()[row];
  accept();
}

QString RecordPickerDialog::stateText() const {
  QWidget* shown = body_->currentWidget();
  // Only the empty and failed pages carry a named text label; for the loading page and the list
  // the result is an empty string.
  if (shown != empty_ && shown != failed_) return {};
  return shown->findChild<QLabel*>(QStringLiteral("recordStateText"))->text();
}

void RecordPickerDialog::showRecords() {
  const auto value = container_.read(recordsListProvider);
  // The error is tested first, so a failed load is never shown as loading.
  if (value.hasError()) {
    body_->setCurrentWidget(failed_);
  } else if (!value.valueOrNull()) {
    body_->setCurrentWidget(loading_);
  } else {
    model_->setRecords(*value.valueOrNull());
    // Tests the filtered count, so a list in which no record has a transcript also shows the empty
    // page.
    body_->setCurrentWidget(model_->rowCount() == 0 ? empty_ : list_);
  }
  // Sized to the content, up to the height limit.
  const int listHeight = model_->rowCount() * (kRecordRowHeight + kRecordRowGap);
  const int bodyHeight = body_->currentWidget() == list_ ? listHeight : body_->currentWidget()->sizeHint().height();
  // Leaves 120 pixels of the limit for the header, the button row and the margins. With a limit of
  // 600, three rows take 192 pixels, while ten would need 640 and are cut to 480, so the list
  // scrolls. The body is fixed before the resize because the dialog's size hint is worked out from
  // it.
  body_->setFixedHeight(std::min(bodyHeight, maxHeight_ - 120));
  resize(width_, sizeHint().height());
}

}  // namespace kestrova
