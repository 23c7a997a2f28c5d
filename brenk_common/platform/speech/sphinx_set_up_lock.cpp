#include "brenk_common/platform/speech/sphinx_set_up_lock.h"

#include <sphinxbase/err.h>

namespace brenk::speech {

namespace {

std::mutex& setUpMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

SphinxSetUpLock::SphinxSetUpLock() : lock_(setUpMutex()) {
  // Set once, before the first set-up, and never again: a decoder's configuration names no log
  // file, so pocketsphinx leaves this destination as it is.
  static const bool silenced = [] {
    err_set_logfp(nullptr);
    return true;
  }();
  (void)silenced;
}

}  // namespace brenk::speech
