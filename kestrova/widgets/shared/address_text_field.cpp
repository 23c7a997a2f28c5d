#include "kestrova/widgets/shared/address_text_field.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/api/go_api_service.h"

namespace kestrova {

namespace {

QString textOf(const brenk::Address& address) {
  return address.fullAddress ? *address.fullAddress : address.displayAddress.value_or(QString());
}

QCoro::Task<QList<brenk::Address>> serviceSearch(QString query) {
  QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = brenk::sharedHttpClient();
  const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
  GoApiService api(client);
  QCoro::Task<QList<brenk::Address>> searching = api.addressSearch(query);
  const QList<brenk::Address> found = co_await std::move(searching);
  co_return QList<brenk::Address>(found);
}

}  // namespace

AddressTextField::AddressTextField(QString label, QString hint, bool required, QWidget* parent,
                                   Debouncer::Options debounce)
    : QWidget(parent), debouncer_(debounce), search_(serviceSearch) {
  setObjectName(QStringLiteral("addressTextField"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* title = new QLabel(required ? label + QStringLiteral(" *") : label, this);
  QFont f = brenk::currentTheme().textTheme.bodyMedium.toFont(title->font());
  f.setWeight(QFont::Medium);
  title->setFont(f);
  layout->addWidget(title);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("addressEdit"));
  edit_->setPlaceholderText(hint);
  layout->addWidget(edit_);
  model_ = new QStringListModel(this);
  completer_ = new QCompleter(model_, this);
  completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer_->setWidget(edit_);
  connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          [this](const QModelIndex& index) { pick(index.row()); });
  connect(edit_, &QLineEdit::textEdited, this, &AddressTextField::edited);
}

void AddressTextField::edited(const QString& text) {
  if (picked_ && text != picked_->fullAddress.value_or(QString()) &&
      text != picked_->displayAddress.value_or(QString())) {
    picked_.reset();
    if (onChanged_) onChanged_(std::nullopt);
  }
  const QString query = text.trimmed();
  debouncer_.schedule([this, query] {
    if (query.size() > 2) brenk::spawn(searchFor(query));
  });
}

QCoro::Task<> AddressTextField::searchFor(QString query) {
  QPointer<AddressTextField> self = this;
  const quint64 generation = ++generation_;
  Search search = search_;
  QList<brenk::Address> found;
  std::exception_ptr failure;
  try {
    QCoro::Task<QList<brenk::Address>> searching = search(query);
    found = co_await std::move(searching);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || generation != generation_) co_return;  // a newer search owns the list
  if (failure) {
    brenk::logWarning(QStringLiteral("Address search failed: ") + brenk::errorText(failure));
    co_return;
  }
  suggestions_ = found;
  QStringList texts;
  for (const brenk::Address& address : suggestions_) texts << textOf(address);
  model_->setStringList(texts);
  if (!texts.isEmpty() && edit_->hasFocus()) completer_->complete();
}

void AddressTextField::pick(int index) {
  if (index < 0 || index >= suggestions_.size()) return;
  picked_ = suggestions_.at(index);
  edit_->setText(textOf(*picked_));
  if (completer_->popup()) completer_->popup()->hide();
  if (onChanged_) onChanged_(picked_);
}

}  // namespace kestrova
