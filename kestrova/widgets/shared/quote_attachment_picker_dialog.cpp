#include "kestrova/widgets/shared/quote_attachment_picker_dialog.h"

#include <QApplication>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/assessment_files_providers.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

namespace {

constexpr char16_t kPickerHeaderGlyph = 0xE226;  // attach_file
constexpr char16_t kPickerImageGlyph = 0xE3F4;   // image
constexpr char16_t kPickerFileGlyph = 0xE24D;    // insert_drive_file

// Paints a section title in the large label style, or a dense row: check box, icon, title over
// subtitle.
class QuoteAttachmentRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return {200, isSection(index) ? 36 : 48};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const brenk::ThemeData& t = brenk::currentTheme();
    const brenk::ColorScheme& cs = t.colorScheme;
    p->save();
    const QRect r = option.rect;
    if (isSection(index)) {
      p->setFont(t.textTheme.labelLarge.toFont(option.font));
      p->setPen(cs.onSurface);
      p->drawText(r.adjusted(16, 8, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
      p->restore();
      return;
    }
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, faded(cs.onSurface, 0.06));
    QStyleOptionButton box;
    box.rect = QRect(r.left() + 12, r.center().y() - 9, 18, 18);
    box.state = QStyle::State_Enabled |
                (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    const QWidget* w = option.widget;
    (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, w);
    const bool image = index.data(QuoteAttachmentListModel::KindRole).toInt() ==
                       int(QuoteAttachmentListModel::Kind::image);
    brenk::iconFontIcon(image ? kPickerImageGlyph : kPickerFileGlyph, cs.onSurfaceVariant, 20)
        .paint(p, QRect(r.left() + 42, r.center().y() - 10, 20, 20));
    const QRect text = r.adjusted(74, 5, -12, -5);
    const QFont titleFont = t.textTheme.bodyMedium.toFont(option.font);
    const QFont subFont = t.textTheme.bodySmall.toFont(option.font);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subFont);
    p->setFont(titleFont);
    p->setPen(cs.onSurface);
    p->drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                tm.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    p->setFont(subFont);
    p->setPen(cs.onSurfaceVariant);
    p->drawText(QRect(text.left(), text.center().y(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignTop,
                sm.elidedText(index.data(QuoteAttachmentListModel::SubtitleRole).toString(), Qt::ElideRight,
                              text.width()));
    p->restore();
  }

 private:
  static bool isSection(const QModelIndex& index) {
    return index.data(QuoteAttachmentListModel::KindRole).toInt() == int(QuoteAttachmentListModel::Kind::section);
  }
};

QFrame* pickerDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  return line;
}

}  // namespace

QuoteAttachmentPickerDialog::QuoteAttachmentPickerDialog(brenk::ProviderContainer& container, QString assessmentId,
                                                         QStringList fileIds, QStringList imageIds, QWidget* parent)
    : QDialog(parent),
      model_(new QuoteAttachmentListModel(QuoteAttachmentSelection{std::move(fileIds), std::move(imageIds)}, this)) {
  setObjectName(QStringLiteral("quoteAttachmentPicker"));
  setWindowTitle(QStringLiteral("Attach assessment files"));
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(20, 14, 12, 14);
  header->setSpacing(10);
  header->addWidget(iconLabel(kPickerHeaderGlyph, cs.primary, 22, this));
  auto* title = new QLabel(QStringLiteral("Attach assessment files"), this);
  QFont f = t.textTheme.titleMedium.toFont(font());
  f.setWeight(QFont::DemiBold);
  title->setFont(f);
  header->addWidget(title, 1);
  close_ = kestrova::closeButton(this);
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close_);
  layout->addLayout(header);
  layout->addWidget(pickerDivider(this));

  body_ = new QStackedWidget(this);
  loading_ = new QWidget(body_);
  auto* ll = new QVBoxLayout(loading_);
  ll->addStretch(1);
  ll->addWidget(new brenk::ProgressRing(32, 3, cs.primary, loading_), 0, Qt::AlignCenter);
  ll->addStretch(1);
  body_->addWidget(loading_);
  message_ = new QLabel(body_);
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->setContentsMargins(20, 16, 20, 16);
  body_->addWidget(message_);
  list_ = new QListView(body_);
  list_->setObjectName(QStringLiteral("quoteAttachmentList"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setUniformItemSizes(false);
  list_->setModel(model_);
  list_->setItemDelegate(new QuoteAttachmentRowDelegate(list_));
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { model_->toggle(index.row()); });
  body_->addWidget(list_);
  layout->addWidget(body_, 1);
  layout->addWidget(pickerDivider(this));

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(20, 12, 16, 12);
  count_ = new QLabel(this);
  count_->setFont(t.textTheme.bodySmall.toFont(font()));
  count_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(cs.onSurfaceVariant)));
  footer->addWidget(count_, 1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setProperty("buttonKind", QStringLiteral("text"));
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  footer->addWidget(cancel_);
  apply_ = new QPushButton(QStringLiteral("Apply"), this);
  apply_->setProperty("buttonKind", QStringLiteral("filled"));
  connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
  footer->addWidget(apply_);
  layout->addLayout(footer);

  connect(model_, &QuoteAttachmentListModel::selectionChanged, this, &QuoteAttachmentPickerDialog::refreshCount);
  refreshCount();
  const QSize host = dialogHostSize(parent);
  resize(std::min(620, std::max(360, host.width() - 48)), std::min(700, std::max(320, host.height() - 48)));
  setMaximumSize(620, 700);

  subscription_ = container.listen(
      assessmentFilesProvider(assessmentId), this,
      [this](const brenk::AsyncValue<AssessmentFilesData>& value) { showContent(value); }, true);
}

QCoro::Task<std::optional<QuoteAttachmentSelection>> QuoteAttachmentPickerDialog::show(
    QWidget* context, brenk::ProviderContainer& container, QString assessmentId, QStringList fileIds,
    QStringList imageIds) {
  QPointer<QuoteAttachmentPickerDialog> dialog = new QuoteAttachmentPickerDialog(
      container, std::move(assessmentId), std::move(fileIds), std::move(imageIds), context);
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return std::nullopt;
  // Deleted only after the answer is read: a dialog deleted on close could go before this resumes.
  dialog->deleteLater();
  if (dialog->result() != QDialog::Accepted) co_return std::nullopt;
  co_return std::optional<QuoteAttachmentSelection>(dialog->selection());
}

QString QuoteAttachmentPickerDialog::bodyText() const {
  return body_->currentWidget() == message_ ? message_->text() : QString();
}

void QuoteAttachmentPickerDialog::showContent(const brenk::AsyncValue<AssessmentFilesData>& value) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  if (value.hasError()) {
    message_->setFont(brenk::currentTheme().textTheme.bodySmall.toFont(font()));
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(cs.error)));
    message_->setText(QStringLiteral("Failed to load files: ") + value.errorText());
    body_->setCurrentWidget(message_);
    return;
  }
  if (!value.hasValue()) {
    body_->setCurrentWidget(loading_);
    return;
  }
  model_->setContent(value.value());
  if (value.value().isEmpty()) {
    message_->setFont(brenk::currentTheme().textTheme.bodyMedium.toFont(font()));
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(cs.onSurfaceVariant)));
    message_->setText(QStringLiteral("No files or images are available on this assessment."));
    body_->setCurrentWidget(message_);
    return;
  }
  body_->setCurrentWidget(list_);
}

void QuoteAttachmentPickerDialog::refreshCount() {
  count_->setText(QStringLiteral("%1 selected").arg(model_->selection().size()));
}

}  // namespace kestrova
