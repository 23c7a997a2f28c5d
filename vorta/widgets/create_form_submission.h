#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/picked_file.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

// What a create form holds between submits: the files to attach, whether a submit runs, and
// the record once it exists.
template <typename Record>
struct CreateFormState {
  QList<brenk::PickedFile> pending;
  bool submitting = false;
  std::shared_ptr<Record> created;
};

// How a create form makes its record and links one file to it.
template <typename Record>
struct CreateFormSteps {
  std::function<QCoro::Task<std::shared_ptr<Record>>()> create;
  std::function<QCoro::Task<>(std::shared_ptr<brenk::HttpClientWrapper>, std::shared_ptr<Record>, brenk::PickedFile)> attach;
  std::function<void()> redraw;
  QString failurePrefix;  // "Failed to create project: "
};

// One submit of a create form: the record is made unless it already exists, then the pending
// files are uploaded and linked one after another, each leaving the list once linked (the form
// redraws after each). A failure is logged and shown on the error colour as the prefix and the
// error, and the form stays open as it was: a record already made is kept, so the next submit
// links only the files still pending. True when the record exists with every file linked: the
// form then closes with it. `state` belongs to `form` and is not touched once the form is gone.
template <typename Record>
QCoro::Task<bool> submitCreateForm(QWidget* form, CreateFormState<Record>& state, brenk::ProviderContainer& container,
                                   CreateFormSteps<Record> steps) {
  QPointer<QWidget> self(form);
  state.submitting = true;
  steps.redraw();
  try {
    if (!state.created) {
      std::shared_ptr<Record> created = co_await steps.create();
      if (!self) co_return false;
      state.created = created;
    }
    if (!state.pending.isEmpty()) {
      const std::shared_ptr<brenk::HttpClientWrapper> http = co_await container.future(brenk::httpClientProvider);
      while (self && !state.pending.isEmpty()) {
        co_await steps.attach(http, state.created, state.pending.first());
        if (!self) co_return false;
        state.pending.removeFirst();
        steps.redraw();
      }
    }
    if (!self) co_return false;
    state.submitting = false;
    co_return true;
  } catch (...) {
    const QString text = steps.failurePrefix + brenk::errorText(std::current_exception());
    brenk::logError(text);
    if (!self) co_return false;
    state.submitting = false;
    steps.redraw();
    showTaskError(form, text);
  }
  co_return false;
}

}  // namespace vorta
