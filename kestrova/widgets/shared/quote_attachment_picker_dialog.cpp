#include "kestrova/widgets/shared/quote_attachment_picker_dialog.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/api/assessments_api.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

QuoteAttachmentPickerDialog::QuoteAttachmentPickerDialog(QString assessmentId, QSet<QString> fileIds,
                                                         QSet<QString> imageIds, QWidget* parent)
    : QDialog(parent), assessmentId_(std::move(assessmentId)), selection_{std::move(fileIds), std::move(imageIds)} {
  setObjectName(QStringLiteral("quoteAttachmentPicker"));
  setWindowTitle(QStringLiteral("Attach assessment files"));
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 16);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Attach assessment files"), this);
  QFont f = t.textTheme.titleLarge.toFont(font());
  f.setWeight(QFont::DemiBold);
  title->setFont(f);
  header->addWidget(title, 1);
  auto* close = closeButton(this);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close);
  layout->addLayout(header);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  list_ = new QWidget(scroll);
  auto* l = new QVBoxLayout(list_);
  status_ = new QLabel(QStringLiteral("Loading..."), list_);
  l->addWidget(status_);
  l->addStretch(1);
  scroll->setWidget(list_);
  layout->addWidget(scroll, 1);

  auto* footer = new QHBoxLayout;
  count_ = new QLabel(this);
  footer->addWidget(count_, 1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setProperty("buttonKind", QStringLiteral("text"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  footer->addWidget(cancel);
  apply_ = new QPushButton(QStringLiteral("Apply"), this);
  apply_->setProperty("buttonKind", QStringLiteral("filled"));
  connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
  footer->addWidget(apply_);
  layout->addLayout(footer);
  refreshCount();
  resize(480, 520);
}

QCoro::Task<std::optional<QuoteAttachmentSelection>> QuoteAttachmentPickerDialog::show(QWidget* context,
                                                                                       QString assessmentId,
                                                                                       QSet<QString> fileIds,
                                                                                       QSet<QString> imageIds) {
  QPointer<QuoteAttachmentPickerDialog> dialog =
      new QuoteAttachmentPickerDialog(std::move(assessmentId), std::move(fileIds), std::move(imageIds), context);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  brenk::spawn(dialog->load());
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog || dialog->result() != QDialog::Accepted) co_return std::nullopt;
  co_return std::optional<QuoteAttachmentSelection>(dialog->selection());
}

QCoro::Task<> QuoteAttachmentPickerDialog::load() {
  QPointer<QuoteAttachmentPickerDialog> self = this;
  const QString assessmentId = assessmentId_;
  std::optional<brenk::Assessment> assessment;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = brenk::sharedHttpClient();
    const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
    AssessmentsApi api(client);
    QCoro::Task<std::optional<brenk::Assessment>> reading = api.getAssessment(assessmentId);
    assessment = co_await std::move(reading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    status_->setText(QStringLiteral("Failed to load files: ") + brenk::errorText(failure));
    co_return;
  }
  status_->hide();
  if (!assessment || (assessment->files.isEmpty() && assessment->images.isEmpty())) {
    status_->setText(QStringLiteral("This assessment has no files or photos yet."));
    status_->show();
    co_return;
  }
  for (const auto& file : assessment->files) {
    if (file) addTick(file->id, file->name.value_or(QStringLiteral("Document")), true);
  }
  for (const auto& image : assessment->images) {
    if (image) addTick(image->id, image->name.value_or(QStringLiteral("Photo")), false);
  }
}

void QuoteAttachmentPickerDialog::addTick(const QString& id, const QString& name, bool file) {
  auto* tick = new QCheckBox(name, list_);
  tick->setChecked(file ? selection_.fileIds.contains(id) : selection_.imageIds.contains(id));
  connect(tick, &QCheckBox::toggled, this, [this, id, file](bool on) {
    QSet<QString>& set = file ? selection_.fileIds : selection_.imageIds;
    if (on) {
      set.insert(id);
    } else {
      set.remove(id);
    }
    refreshCount();
  });
  auto* layout = static_cast<QVBoxLayout*>(list_->layout());
  layout->insertWidget(layout->count() - 1, tick);
  ticks_ << tick;
}

void QuoteAttachmentPickerDialog::refreshCount() {
  count_->setText(QStringLiteral("%1 selected").arg(selection_.fileIds.size() + selection_.imageIds.size()));
}

}  // namespace kestrova
