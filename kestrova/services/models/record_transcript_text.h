#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "brenk_common/theme/tokens/app_semantic_colors.h"
#include "kestrova/services/providers/records_providers.h"

namespace kestrova::records {

// Seconds as "MM:SS", or "HH:MM:SS" from one hour (hours may take more digits); a value that is
// not a number, infinite or negative counts as 0, and the seconds are floored.
QString formatTranscriptTimestamp(double seconds);

// "Unknown" for a negative speaker, else "Speaker " and the number as stored.
QString speakerLabel(int speaker);

// The neutral grey for a negative speaker, else one of eight colours of the semantic set by the
// speaker number modulo 8.
QColor speakerColor(int speaker, const brenk::AppSemanticColors& colors);

// The record's transcript as plain text, one "[time] Speaker n: text" line per segment, each
// ending in a line feed; none without a transcript or segments. A transcript that cannot be read
// gives its raw JSON (and a warning line in the log).
std::optional<QString> resolveTranscriptText(const RecordItem& record);

}  // namespace kestrova::records
