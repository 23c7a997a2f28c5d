/*
 * Turns a notification into Markdown and opens the links in it. The title is escaped so that it
 * cannot form markup, while the message keeps its own Markdown and only gains links around bare
 * addresses. One parser decides both which addresses become links and which targets are launched,
 * so the two steps accept the same schemes.
 */
#include "kestrova/services/utils/system_notification_links.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QSet>

#include "brenk_common/logging/logging.h"

namespace kestrova {

bool defaultExternalLinkLauncher(const QUrl& url) { return QDesktopServices::openUrl(url); }

QString escapeMarkdownInline(const QString& text) {
  // The backslash is in the set too, so one already in the text is doubled and cannot escape what
  // follows it. The single pass never looks at the backslashes it adds.
  static const QString special = QStringLiteral("\\`*_{}[]()#+-.!|>");
  QString out;
  out.reserve(text.size() * 2);
  for (QChar c : text) {
    if (special.contains(c)) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

namespace {

const QRegularExpression& bareUrlPattern() {
  static const QRegularExpression pattern(
      QStringLiteral(R"((?<!\]\()\b((?:https?:\/\/|www\.)[^\s<>()]+|[a-zA-Z0-9][a-zA-Z0-9.-]+\.[a-zA-Z]{2,}[^\s<>()]*))"));
  return pattern;
}

// Extensions of documents and media that read like domain names ("report.pdf").
bool looksLikeFileName(const QString& address) {
  static const QSet<QString> extensions = {
      "pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "txt", "csv", "rtf", "odt", "ods", "odp", "md",
      "png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "heic", "webp", "svg", "mp3", "mp4", "m4a", "wav",
      "mov", "avi", "zip", "rar", "gz", "tar", "json", "xml", "log", "exe", "msi", "dmg", "dwg", "eml"};
  // A slash or an at sign marks an address, whatever its ending; only a plain name such as
  // "report.pdf" is compared with the extensions.
  if (address.contains(QLatin1Char('/')) || address.contains(QLatin1Char('@'))) return false;
  const int dot = address.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && extensions.contains(address.mid(dot + 1).toLower());
}

}  // namespace

std::optional<QUrl> parseLaunchUri(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.isEmpty()) return std::nullopt;
  QUrl url(text, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  if (url.scheme().isEmpty()) {
    // A bare domain parses as a valid relative address without a host, so it is parsed again with
    // a scheme in front and must then yield a host.
    QUrl https(QStringLiteral("https://") + text, QUrl::StrictMode);
    if (!https.isValid() || https.host().isEmpty()) return std::nullopt;
    return https;
  }
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) {
    if (url.host().isEmpty()) return std::nullopt;
    return url;
  }
  if (scheme == QLatin1String("mailto")) return url;
  // Plain http ends here as well, so linkifyBareUrls leaves such an address as text and
  // openSystemNotificationLink logs it as invalid.
  return std::nullopt;
}

QString linkifyBareUrls(const QString& text) {
  QString out;
  int last = 0;
  auto it = bareUrlPattern().globalMatch(text);
  while (it.hasNext()) {
    const auto match = it.next();
    const int start = static_cast<int>(match.capturedStart(1));
    const QString whole = match.captured(1);
    out += text.mid(last, start - last);
    // The position moves past the match before any branch is taken, so each branch has to append
    // the whole match itself or text would be lost.
    last = start + static_cast<int>(whole.size());
    // Inside the target of an existing link: "](" before it with no ")" since.
    const int open = start > 0 ? static_cast<int>(text.lastIndexOf(QLatin1String("]("), start - 1)) : -1;
    bool insideLink = false;
    if (open >= 0) {
      const int close = static_cast<int>(text.indexOf(QLatin1Char(')'), open));
      insideLink = close < 0 || close >= start;
    }
    if (insideLink) {
      out += whole;
      continue;
    }
    // Punctuation that ends the sentence is cut from the address and put back after the link.
    static const QRegularExpression trailing(QStringLiteral("[.,;:!?]+$"));
    const auto tail = trailing.match(whole);
    const QString punctuation = tail.hasMatch() ? tail.captured(0) : QString();
    const QString address = whole.left(whole.size() - punctuation.size());
    const bool explicitAddress = address.startsWith(QLatin1String("http"), Qt::CaseInsensitive) ||
                                 address.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
    const auto target = (explicitAddress || !looksLikeFileName(address)) ? parseLaunchUri(address) : std::nullopt;
    if (address.isEmpty() || !target) {
      out += whole;
      continue;
    }
    out += QLatin1Char('[') + address + QStringLiteral("](") + target->toString(QUrl::FullyEncoded) + QLatin1Char(')') +
           punctuation;
  }
  out += text.mid(last);
  return out;
}

QString systemNotificationMarkdown(const brenk::SystemNotification& n) {
  return QStringLiteral("**") + escapeMarkdownInline(n.title) + QStringLiteral("** ") + linkifyBareUrls(n.message.trimmed());
}

void openSystemNotificationLink(const QString& target, const ExternalLinkLauncher& launcher) {
  if (target.isEmpty()) return;
  const auto url = parseLaunchUri(target);
  if (!url) {
    brenk::logWarning(QStringLiteral("Invalid system notification link: ") + target);
    return;
  }
  const bool opened = launcher ? launcher(*url) : defaultExternalLinkLauncher(*url);
  if (!opened) brenk::logWarning(QStringLiteral("Failed to open system notification link: ") + target);
}

}  // namespace kestrova
