/*
 * Builds the row of scale controls and turns edits in them into a signal when the scale really
 * changes. A new format or a finished edit of the denominator reaches announce(), which reads both
 * controls through scale() and compares the result with the last scale known. setScale() writes
 * the controls from outside and updates that known scale, so the owner's own value does not come
 * back as a choice. Detection is only requested here; its progress is put in through
 * setDetecting() and setStatus().
 */
#include "kestrova/screens/assessments/measurement/drawing_scale_bar.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

DrawingScaleBar::DrawingScaleBar(bool offerDetection, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("drawingScaleBar"));
  // The controls on one line where the bar is wide enough, else wrapped in their pairs; what
  // the scale says under them across the whole bar, so that a long detection message does not
  // stand in a narrow column beside them.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 4, 8, 4);
  column->setSpacing(2);
  auto* row = new brenk::FlowLayout(12, 4);
  column->addLayout(row);
  // Two controls that read together and never wrap apart.
  const auto pair = [this, row](QWidget* first, QWidget* second) {
    auto* box = new QWidget(this);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    first->setParent(box);
    second->setParent(box);
    line->addWidget(first);
    line->addWidget(second);
    row->addWidget(box);
  };
  auto* title = new QLabel(tr("Drawing scale"), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);

  format_ = new QComboBox(this);
  format_->setObjectName(QStringLiteral("paperFormat"));
  format_->setToolTip(tr("Sheet format of the drawing"));
  format_->addItems(drawingPaperFormats());
  pair(title, format_);

  denominator_ = new QLineEdit(this);
  denominator_->setObjectName(QStringLiteral("scaleDenominator"));
  denominator_->setPlaceholderText(tr("e.g. 100"));
  denominator_->setToolTip(tr("N of the drawing's scale 1:N"));
  auto* validator = new QDoubleValidator(0, 1e7, 3, denominator_);
  validator->setNotation(QDoubleValidator::StandardNotation);
  // The same locale as scale() parses with, so the decimal mark is a point whatever the system's
  // language.
  validator->setLocale(QLocale::c());
  denominator_->setValidator(validator);
  denominator_->setMaximumWidth(90);
  pair(new QLabel(QStringLiteral("1:"), this), denominator_);

  if (offerDetection) {
    detect_ = new QPushButton(tr("Detect scale"), this);
    detect_->setObjectName(QStringLiteral("detectScale"));
    detect_->setToolTip(tr("Read the scale printed on this page"));
    connect(detect_, &QPushButton::clicked, this, &DrawingScaleBar::detectRequested);
    row->addWidget(detect_);
  }
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("scaleStatus"));
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  status_->setMinimumWidth(0);
  // Ignoring the width hint keeps a long message from widening the bar; it wraps in the width
  // given.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_->hide();
  column->addWidget(status_);

  connect(format_, &QComboBox::currentTextChanged, this, [this] { announce(); });
  connect(denominator_, &QLineEdit::editingFinished, this, [this] { announce(); });
}

// An unknown format falls back to the first entry; with no scale the format stays and only the
// denominator is emptied.
void DrawingScaleBar::setScale(const std::optional<DrawingScale>& scale) {
  // Changing the combo box emits currentTextChanged while the denominator is still the old one;
  // quiet_ keeps announce() from sending that half-set scale.
  quiet_ = true;
  if (scale) {
    int index = format_->findText(scale->paperFormat, Qt::MatchFixedString);
    format_->setCurrentIndex(index < 0 ? 0 : index);
    denominator_->setText(QString::number(scale->denominator, 'g', 10));
  } else {
    denominator_->clear();
  }
  quiet_ = false;
  // Read back from the controls, not copied from the argument, so that the fallback format and the
  // rounding to 10 digits count as known.
  announced_ = this->scale();
}

std::optional<DrawingScale> DrawingScaleBar::scale() const {
  bool ok = false;
  const double denominator = QLocale::c().toDouble(denominator_->text().trimmed(), &ok);
  // The negated comparison turns down NaN as well as zero and negative numbers.
  if (!ok || !(denominator > 0)) return std::nullopt;
  return DrawingScale{denominator, format_->currentText()};
}

void DrawingScaleBar::announce() {
  if (quiet_) return;
  const std::optional<DrawingScale> chosen = scale();
  // Finishing an edit without changing the number ends here, and so does a new format while there
  // is still no denominator.
  if (chosen == announced_) return;
  announced_ = chosen;
  emit scaleChosen(chosen);
}

void DrawingScaleBar::setDetecting(bool detecting) {
  if (detect_) detect_->setEnabled(!detecting);
  if (detecting) setStatus(tr("Detecting the scale..."));
}

void DrawingScaleBar::setStatus(const QString& text, bool isError) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  status_->setStyleSheet(QStringLiteral("color: %1;")
                             .arg((isError ? theme.colorScheme.error : theme.colorScheme.onSurfaceVariant).name()));
  status_->setText(text);
  status_->setToolTip(text);
  status_->setVisible(!text.isEmpty());
}

QString DrawingScaleBar::statusText() const { return status_->text(); }

}  // namespace kestrova
