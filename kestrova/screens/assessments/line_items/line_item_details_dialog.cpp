/*
 * Wraps the details view, set to read-only, in a modal dialog whose close action accepts it.
 */
#include "kestrova/screens/assessments/line_items/line_item_details_dialog.h"

#include <QVBoxLayout>

#include "kestrova/widgets/dialog_support.h"

namespace kestrova::lineitems {

LineItemDetailsDialog::LineItemDetailsDialog(LineItemPtr item, std::function<void(const brenk::LineItemCitation&)> onCitationTap,
                                             QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("line_item_details_dialog"));
  setWindowTitle(QStringLiteral("Line Item Details"));
  setModal(true);
  LineItemDetailsOptions options;
  options.readOnly = true;
  options.onCitationTap = std::move(onCitationTap);
  options.onClose = [this] { accept(); };
  view_ = new LineItemDetailsView(options);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  view_->setItem(std::move(item));
  const QSize host = dialogHostSize(parent);
  if (host.width() < kMobileWidth) {
    resize(host);
  } else {
    // The height keeps 80 pixels free within 400 to 760: a host 600 high gives 520, one 1000 high
    // gives 760, and one 450 high gives 400 rather than 370.
    resize(520, qMin(760, qMax(400, host.height() - 80)));
  }
}

}  // namespace kestrova::lineitems
