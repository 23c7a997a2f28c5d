#pragma once

namespace kestrova {

// Prints "startup-probe <bare|kestrova> shown_ms=<ms from process start to the first window's first paint>
// rss_kb=<resident memory>" once the first top-level window has painted, then quits.
void installStartupProbe(bool bare);

}  // namespace kestrova
