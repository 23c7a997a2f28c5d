/*
 * Holds one process-wide factory in a function-local static, made empty on first use; a later
 * install replaces the earlier one.
 */
#include "brenk_common/services/speech/native_speech_backend.h"

namespace brenk {

namespace {

NativeSpeechBackendFactory& installedFactory() {
  static NativeSpeechBackendFactory factory;
  return factory;
}

}  // namespace

void installNativeSpeechBackendFactory(NativeSpeechBackendFactory factory) { installedFactory() = std::move(factory); }

const NativeSpeechBackendFactory& installedNativeSpeechBackendFactory() { return installedFactory(); }

}  // namespace brenk
