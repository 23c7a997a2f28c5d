/*
 * Turns a line item's figures, enums, approvals and citations into the text shown for them. Money
 * passes through formatCost and rates through formatRatePercentage, so rounding is settled in
 * those two places. Names fall back step by step to a type label. For citations,
 * lineItemCitationsForDisplay gives the list, and the label, tooltip and key functions then work
 * on one entry each. No call changes its arguments or leaves state for the next.
 */
#include "kestrova/services/line_items/line_item_texts.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <cmath>

#include "brenk_common/models/user.h"

namespace kestrova::lineitems {

// Rounds to whole cents before splitting, so that a carry reaches the whole part: 1999.999 becomes
// 200000 cents and then "2,000.00". NaN and infinity show as zero, since llround has no usable
// result for them.
QString formatCost(double value) {
  if (!std::isfinite(value)) value = 0;
  const bool negative = value < 0;
  const qint64 cents = static_cast<qint64>(std::llround(std::fabs(value) * 100.0));
  QString whole = QString::number(cents / 100);
  // Works from the right so that the positions still to come stay valid: "1234567" gets a comma at
  // 4, then at 1, giving "1,234,567". The i > 0 test prevents a leading comma on "123".
  for (int i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
  const QString result = whole + QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
  // The sign is dropped when the amount rounds to nothing: -0.004 gives 0 cents and "0.00", not
  // "-0.00".
  return negative && cents != 0 ? QLatin1Char('-') + result : result;
}

CostTextParts costTextParts(double value, const QString& prefix) {
  const QString text = formatCost(value);
  // formatCost ends in a point and two digits, so the search succeeds: 1234.5 splits into "1,234"
  // and ".50".
  const int dot = text.lastIndexOf(QLatin1Char('.'));
  return {prefix + text.left(dot), text.mid(dot)};
}

QString formatQuantityWithUnit(const std::optional<QString>& unit, double quantity) {
  // Infinity equals its own floor, so isfinite is what keeps it away from the integer cast below.
  const bool whole = std::isfinite(quantity) && quantity == std::floor(quantity);
  const QString number = whole ? QString::number(static_cast<qint64>(quantity)) : QString::number(quantity, 'f', 2);
  const QString trimmed = unit.value_or(QString()).trimmed();
  if (trimmed.isEmpty()) return number;
  // Matches a unit that starts with a number and has no digit after its text, such as "20kg" or
  // "1.5 L". "m2" starts with a letter and "20" has no text, so both are joined with a plain
  // blank. Static, so the pattern is built once.
  static const QRegularExpression packageSize(QStringLiteral(R"(^\d+(?:[.,]\d+)?\s*\D+$)"));
  if (packageSize.match(trimmed).hasMatch()) return number + QStringLiteral(" x ") + trimmed;
  return number + QLatin1Char(' ') + trimmed;
}

QString formatRatePercentage(std::optional<double> value) {
  return QString::number(value.value_or(0.0) * 100.0, 'f', 1) + QLatin1Char('%');
}

QString marginChipText(double margin, bool showMarkup) {
  if (!showMarkup) return QStringLiteral("Margin ") + formatRatePercentage(margin);
  // Markup is margin / (1 - margin), so 0.2 gives 0.2 / 0.8 = 25.0%. From a margin of 1 upwards
  // the divisor is zero or negative and no markup exists.
  if (1 - margin <= 0) return QStringLiteral("Markup N/A");
  return QStringLiteral("Markup ") + formatRatePercentage(margin / (1 - margin));
}

QString beforeMarginText(double amount, bool showMarkup) {
  return (showMarkup ? QStringLiteral("Before markup") : QStringLiteral("Before margin")) + QStringLiteral(": $") +
         formatCost(amount);
}

ConfidenceLevel confidenceLevel(double score) {
  // NaN passes through clamp unchanged, so non-finite scores are set to 0 first. A score of 1.7
  // counts as 1.
  const double clamped = std::clamp(std::isfinite(score) ? score : 0.0, 0.0, 1.0);
  ConfidenceLevel level;
  level.percent = static_cast<int>(std::lround(clamped * 100));
  // The level is chosen from the rounded percent, so it agrees with the number shown: 0.796 rounds
  // to 80 and is "High".
  level.level = level.percent >= 80   ? QStringLiteral("High")
                : level.percent >= 50 ? QStringLiteral("Medium")
                                      : QStringLiteral("Low");
  return level;
}

QString typeLabel(brenk::LineItemType type) { return brenk::lineItemTypeLabel(type); }

QString typeLabel(const std::optional<QString>& wireType) { return typeLabel(brenk::lineItemTypeFromString(wireType)); }

QString costExplanationHead(const QString& text) {
  int cut = -1;
  for (const QString& separator : {QStringLiteral("@"), QStringLiteral("×"), QStringLiteral(":"), QStringLiteral(" - "),
                                   QStringLiteral("\n")}) {
    // Searching from index 1 ignores a separator in first place, which would leave an empty head.
    // The smallest position wins whatever the list order: in "Timber - 4 @ $10" the "@" at 11
    // gives way to " - " at 6, leaving "Timber".
    const int at = text.indexOf(separator, 1);
    if (at > 0 && (cut < 0 || at < cut)) cut = at;
  }
  return (cut < 0 ? text : text.left(cut)).trimmed();
}

QString displayName(const brenk::LineItem& item) {
  // Pointers to the optionals let one loop try them in order of preference. A text of blanks only
  // counts as absent.
  for (const auto* text : {&item.name, &item.description, &item.materialName}) {
    if (*text && !(*text)->trimmed().isEmpty()) return **text;
  }
  if (item.costExplanation) {
    const QString head = costExplanationHead(*item.costExplanation);
    if (!head.isEmpty()) return head;
  }
  if (!item.lineItemType) return QStringLiteral("Line Item");
  return typeLabel(item.lineItemType);
}

QString processingStatusLabel(brenk::ProcessingStatus status) {
  using S = brenk::ProcessingStatus;
  // There is no default case, so a compiler that checks enum switches can report a status without
  // a label. The return after the switch covers values outside the enum.
  switch (status) {
    case S::notStarted: return QStringLiteral("Not Started");
    case S::itemExisted: return QStringLiteral("Already Exists");
    case S::queued: return QStringLiteral("Queued");
    case S::inPreProcessing: return QStringLiteral("Pre-Processing");
    case S::inProgress: return QStringLiteral("Processing");
    case S::indexing: return QStringLiteral("Indexing");
    case S::summarizing: return QStringLiteral("Summarizing");
    case S::preprocessed: return QStringLiteral("Pre-Processed");
    case S::succeeded: return QStringLiteral("Completed");
    case S::errored: return QStringLiteral("Failed");
    case S::cancelled: return QStringLiteral("Cancelled");
    case S::expired: return QStringLiteral("Expired");
    case S::draft: return QStringLiteral("Draft");
    case S::archived: return QStringLiteral("Archived");
    case S::published: return QStringLiteral("Published");
    case S::submitted: return QStringLiteral("Submitted");
    case S::approved: return QStringLiteral("Approved");
    case S::underReview: return QStringLiteral("Under Review");
    case S::rejected: return QStringLiteral("Rejected");
    case S::todayActive: return QStringLiteral("Today");
    case S::backlog: return QStringLiteral("Backlog");
  }
  return QString();
}

bool isBusyProcessingStatus(brenk::ProcessingStatus status) {
  using S = brenk::ProcessingStatus;
  return status == S::queued || status == S::inPreProcessing || status == S::inProgress || status == S::indexing ||
         status == S::summarizing;
}

QString personName(const brenk::User& user) {
  QStringList parts;
  if (user.firstName && !user.firstName->isEmpty()) parts << *user.firstName;
  if (user.lastName && !user.lastName->isEmpty()) parts << *user.lastName;
  return parts.join(QLatin1Char(' '));
}

std::optional<QString> approvalSummary(const brenk::LineItem& item) {
  if (item.approvedBy.isEmpty()) return std::nullopt;
  const brenk::EditLog& last = item.approvedBy.last();
  // The name can be empty even with a user, because personName skips missing and empty parts.
  const QString name = last.user ? personName(*last.user) : QString();
  // The C locale keeps month names and AM/PM in English whatever the system language; only the
  // time zone is local.
  const QString date = last.createdAt ? QLocale::c().toString(last.createdAt->toLocal().toQDateTime(),
                                                              QStringLiteral("MMM d, yyyy h:mm AP"))
                                      : QString();
  if (name.isEmpty() && date.isEmpty()) return QStringLiteral("Approved");
  if (name.isEmpty()) return QStringLiteral("Approved · ") + date;
  if (date.isEmpty()) return QStringLiteral("Approved by ") + name;
  return QStringLiteral("Approved by ") + name + QStringLiteral(" · ") + date;
}

QString rowUnit(const brenk::LineItem& item) {
  return item.unit && !item.unit->isEmpty() ? *item.unit : QStringLiteral("ea");
}

QString rateChipText(const brenk::LineItem& item) {
  return QLatin1Char('$') + formatCost(item.unitPrice.value_or(0.0)) + QLatin1Char('/') + rowUnit(item);
}

// Entries are matched by label, not by raw type, so types that share a label share a sum. The
// linear search over a list keeps first-seen order: Material 10, Labour 5, Material 2 gives
// Material 12, Labour 5. A child without a cost adds 0 but still makes its label appear.
QList<QPair<QString, double>> groupCostBreakdown(const brenk::LineItem& group) {
  QList<QPair<QString, double>> out;
  for (const auto& child : group.childLineItems) {
    const QString label = typeLabel(child->lineItemType);
    const double cost = child->cost().value_or(0.0);
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& entry) { return entry.first == label; });
    if (it == out.end()) {
      out.append({label, cost});
    } else {
      it->second += cost;
    }
  }
  return out;
}

bool groupHasLeavesOnly(const brenk::LineItem& group) {
  // all_of is true for an empty range, so a group without children passes as well.
  return std::all_of(group.childLineItems.begin(), group.childLineItems.end(), [](const auto& child) {
    return child->lineItemType != QLatin1String("GROUP") && child->childLineItems.isEmpty();
  });
}

QString totalsSummaryText(qint64 count, double total, std::optional<double> taxRate, const QString& taxName) {
  const QString head = QString::number(count) + QStringLiteral(" items • $") + formatCost(total);
  // Only an absent rate takes the short form; a rate of 0 still shows the tax part, with $0.00.
  // Rates are fractions, so 0.1 means 10%.
  if (!taxRate) return head + QStringLiteral(" total");
  const double inclusive = total * (1 + *taxRate);
  return head + QStringLiteral(" + ") + taxName + QStringLiteral(" $") + formatCost(inclusive - total) +
         QStringLiteral(" = $") + formatCost(inclusive) + QStringLiteral(" incl.");
}

QString compactTaxText(double total, std::optional<double> taxRate, const QString& taxName) {
  if (!taxRate) return QString();
  // Shows the total including tax, not the tax alone: 100 at 0.1 reads $110.00.
  return QStringLiteral("• inc ") + taxName + QStringLiteral(" $") + formatCost(total * (1 + *taxRate));
}

namespace {
QString trimmedOf(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }
}  // namespace

QString labelForLineItemCitation(const brenk::LineItemCitation& c) {
  // A label of its own is used as it stands, without a page. The page is added only to a file
  // name, as in "plan.pdf p.3", or stands alone as "Page 3".
  if (const QString label = trimmedOf(c.label); !label.isEmpty()) return label;
  if (const QString file = trimmedOf(c.fileName); !file.isEmpty()) {
    return c.pageNumber ? file + QStringLiteral(" p.") + QString::number(*c.pageNumber) : file;
  }
  if (c.pageNumber) return QStringLiteral("Page ") + QString::number(*c.pageNumber);
  if (c.sourceUrl && !c.sourceUrl->isEmpty()) return QStringLiteral("Source");
  if (c.imageId && !c.imageId->isEmpty()) return QStringLiteral("Photo");
  return QStringLiteral("Citation");
}

QString tooltipForLineItemCitation(const brenk::LineItemCitation& c, const QString& label) {
  QStringList lines{label};
  if (const QString file = trimmedOf(c.fileName); !file.isEmpty() && file != label) lines << file;
  // A label containing "p." is taken to name the page already, as those built by
  // labelForLineItemCitation from a file name do.
  if (c.pageNumber && !label.contains(QStringLiteral("p."))) lines << QStringLiteral("Page ") + QString::number(*c.pageNumber);
  if (const QString excerpt = trimmedOf(c.excerpt); !excerpt.isEmpty()) lines << excerpt;
  return lines.join(QLatin1Char('\n'));
}

QString keyForLineItemCitation(const brenk::LineItemCitation& c) {
  const QString prefix = QStringLiteral("line_item_citation_");
  // The citation's own id is enough for a key; the rest builds a substitute from what the citation
  // points at.
  if (!c.id.isEmpty()) return prefix + c.id;
  QString seed;
  bool found = false;
  // The first non-blank id becomes the seed, and the order matters: with a file id present, the
  // later ids do not affect the key.
  for (const auto* field : {&c.fileId, &c.pageId, &c.imageId, &c.annotationId}) {
    if (*field && !(*field)->trimmed().isEmpty()) {
      seed = **field;
      found = true;
      break;
    }
  }
  if (!found) seed = c.sourceUrl ? c.sourceUrl->trimmed() : labelForLineItemCitation(c);
  // The explicit seed 0 keeps Qt's per-process hash seed out of the key. The page number separates
  // citations that point at different pages of one file.
  return prefix + c.type.value_or(QStringLiteral("source")) + QLatin1Char('_') +
         QString::number(qHash(seed, 0)) + QLatin1Char('_') + QString::number(c.pageNumber.value_or(0));
}

bool citationHasTarget(const brenk::LineItemCitation& c) {
  return c.hasDocumentTarget() || c.hasImageTarget() || c.hasAnnotationTarget() || c.hasExternalTarget() ||
         c.hasLineItemTarget();
}

QList<brenk::LineItemCitation> lineItemCitationsForDisplay(const brenk::LineItem& item) {
  QList<brenk::LineItemCitation> out = item.citations;
  // Holds trimmed annotation ids, and references are trimmed before the lookup too, so stray
  // blanks do not cause a second chip.
  QSet<QString> cited;
  for (const auto& c : item.citations) {
    if (c.annotationId && !c.annotationId->trimmed().isEmpty()) cited.insert(c.annotationId->trimmed());
  }
  for (const auto& ref : item.measurementRefs) {
    const QString id = ref.annotationId.trimmed();
    if (id.isEmpty() || cited.contains(id)) continue;
    // Recorded at once so that a later reference to the same annotation is skipped: with a1 cited
    // and references a1, a2, a2, a single citation for a2 is added.
    cited.insert(id);
    brenk::LineItemCitation c;
    c.type = QStringLiteral("measurement");
    c.annotationId = ref.annotationId;
    c.label = ref.label;
    c.fileId = ref.fileId;
    c.pageId = ref.pageId;
    c.pageNumber = ref.pageNumber;
    c.imageId = ref.imageId;
    out << c;
  }
  return out;
}

}  // namespace kestrova::lineitems
