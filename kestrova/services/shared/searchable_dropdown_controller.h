#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/services/shared/debouncer.h"

namespace kestrova {

// The search and paging behind a searchable drop-down: the loaded items of the current query,
// whether a page is loading and whether another may exist. The caller's loader fetches one page
// for (query, offset). One page request runs at a time. A page that arrives for a query that is
// no longer current is dropped, and the first page of the current query is then requested, so
// the list only ever holds items of the current query.
template <typename T>
class SearchableDropdownController {
 public:
  using Loader = std::function<QCoro::Task<QList<T>>(QString query, int offset)>;

  struct Options {
    int pageSize = 50;
    Debouncer::Options debounce;  // 500 ms
  };

  explicit SearchableDropdownController(Loader loader) : SearchableDropdownController(std::move(loader), Options{}) {}
  SearchableDropdownController(Loader loader, Options options)
      : state_(std::make_shared<State>()), debouncer_(options.debounce) {
    state_->loader = std::move(loader);
    state_->pageSize = options.pageSize;
  }
  ~SearchableDropdownController() { state_->alive = false; }
  SearchableDropdownController(const SearchableDropdownController&) = delete;
  SearchableDropdownController& operator=(const SearchableDropdownController&) = delete;

  // Called after every change of the state (the views rebuild).
  void setOnChanged(std::function<void()> callback) { state_->onChanged = std::move(callback); }
  // Called with "Error loading items: " + the failure's text when a page fails.
  void setOnError(std::function<void(const QString&)> callback) { state_->onError = std::move(callback); }

  const QList<T>& items() const { return state_->items; }
  bool loading() const { return state_->loading; }
  bool hasMore() const { return state_->hasMore; }
  int offset() const { return state_->offset; }
  const QString& currentQuery() const { return state_->query; }
  int pageSize() const { return state_->pageSize; }
  bool searchPending() const { return debouncer_.isPending(); }

  // A fresh search with the empty query (each opening of the sheet). A page still loading for
  // the previous opening is dropped when it arrives.
  void reset() {
    debouncer_.cancel();
    state_->query.clear();
    state_->items.clear();
    state_->offset = 0;
    state_->hasMore = true;
    ++state_->generation;
    state_->changed();
  }

  // The first load of an opened sheet: only when nothing is loaded and nothing is loading.
  void loadFirstPageIfEmpty() {
    if (state_->items.isEmpty() && !state_->loading) loadMore();
  }

  // An edit of the search text: the search runs 500 ms after the last edit.
  void searchChanged(const QString& text) {
    debouncer_.schedule([this, text] { executeSearch(text); });
  }
  // The search key: at once.
  void searchSubmitted(const QString& text) {
    debouncer_.cancel();
    executeSearch(text);
  }
  // Runs a debounced search whose time has come (the debouncer's timer calls it too).
  bool runDueSearch() { return debouncer_.runIfDue(); }

  void executeSearch(const QString& query) {
    if (query == state_->query) return;
    state_->query = query;
    state_->items.clear();
    state_->offset = 0;
    state_->hasMore = true;
    ++state_->generation;
    state_->changed();
    loadMore();
  }

  // One more page of the current query, unless one is loading or none remains. While a page of
  // an earlier query is still loading, the current query's page follows it.
  void loadMore() { State::loadMore(state_); }

  // The list's scroll position: from 80 % of the maximum extent on, the next page loads.
  void scrolled(double position, double maxExtent) {
    if (position >= 0.8 * maxExtent && !state_->loading && state_->hasMore) loadMore();
  }

 private:
  struct State {
    Loader loader;
    int pageSize = 50;
    QList<T> items;
    bool loading = false;
    bool hasMore = true;
    int offset = 0;
    QString query;
    quint64 generation = 0;
    bool alive = true;
    std::function<void()> onChanged;
    std::function<void(const QString&)> onError;

    void changed() {
      if (alive && onChanged) onChanged();
    }

    static void loadMore(const std::shared_ptr<State>& self) {
      if (self->loading || !self->hasMore) return;
      self->loading = true;
      self->changed();
      brenk::spawn(fetch(self, self->generation, self->query, self->offset));
    }

    static QCoro::Task<> fetch(std::shared_ptr<State> self, quint64 generation, QString query, int offset) {
      std::optional<QList<T>> page;
      std::exception_ptr failure;
      try {
        QCoro::Task<QList<T>> request = self->loader(query, offset);
        page = co_await std::move(request);
      } catch (...) {
        failure = std::current_exception();
      }
      self->loading = false;
      if (!self->alive) co_return;
      if (generation != self->generation) {
        // A page of a query that is no longer current: dropped; the current one loads now.
        self->changed();
        loadMore(self);
        co_return;
      }
      if (failure) {
        self->changed();
        if (self->onError) self->onError(QStringLiteral("Error loading items: ") + brenk::errorText(failure));
        co_return;
      }
      self->items.append(*page);
      self->offset += int(page->size());
      self->hasMore = page->size() >= self->pageSize;
      self->changed();
    }
  };

  std::shared_ptr<State> state_;
  Debouncer debouncer_;
};

}  // namespace kestrova
