#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "brenk_common/models/system_notification.h"

namespace kestrova {

// Opens an address outside the program (browser, mail program); answers whether it opened.
using ExternalLinkLauncher = std::function<bool(const QUrl&)>;
// The system's handler for the address.
bool defaultExternalLinkLauncher(const QUrl& url);

// Backslashes every Markdown punctuation character so the text shows literally.
QString escapeMarkdownInline(const QString& text);
// Turns bare web addresses and domain names in the text into Markdown links (file names such
// as "report.pdf" stay text); existing links are left alone.
QString linkifyBareUrls(const QString& text);
// A target a notification link may open: https or mailto; a text without a scheme is taken
// as an https address. None for anything else.
std::optional<QUrl> parseLaunchUri(const QString& text);
// "**title** message" with the title escaped and the message's bare addresses linked.
QString systemNotificationMarkdown(const brenk::SystemNotification& notification);
// Opens a link of a notification; refused and failed targets are logged, nothing is shown.
void openSystemNotificationLink(const QString& target, const ExternalLinkLauncher& launcher);

}  // namespace kestrova
