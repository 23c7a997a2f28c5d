#pragma once

#include <mutex>

namespace brenk::speech {

// sphinxbase keeps its log's destination, its debug level and the front end's frequency-warp
// parameters in variables of the whole process, which every decoder and front-end set-up writes
// and every log line reads. Each set-up holds this lock while it runs: the first one in the
// process turns the log off for good, so no set-up opens or closes a log file under a decoder
// that is writing to it, and set-ups on several threads run one at a time.
//
// Among those variables the front end's inverse-linear warp skips a set-up whose factor reads
// the same as the last factor given, even when a set-up without a factor has since made the warp
// neutral: every front end set up in the process names its factor, this one when it warps
// nothing, so each gets the warp it asks for.
inline constexpr const char* kNoFrequencyWarp = "1";

class SphinxSetUpLock {
 public:
  SphinxSetUpLock();
  SphinxSetUpLock(const SphinxSetUpLock&) = delete;
  SphinxSetUpLock& operator=(const SphinxSetUpLock&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
};

}  // namespace brenk::speech
