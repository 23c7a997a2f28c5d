#include "brenk_common/widgets/icon_font.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <utility>

namespace brenk {

namespace {

const char* const kTextFamily = "Inter";
const char* const kIconFamily = "Material Icons";

bool hasFamily(const QString& family) { return QFontDatabase::families().contains(family); }

void addFontFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
  }
}

}  // namespace

QString loadProgramFonts() {
  static QString family;
  if (!family.isEmpty()) return family;
  const QString text = QString::fromLatin1(kTextFamily);
  if (!hasFamily(text)) {
    const QString dir = QStringLiteral("/usr/share/fonts/opentype/inter/");
    addFontFiles({dir + QStringLiteral("Inter-Regular.otf"), dir + QStringLiteral("Inter-Medium.otf"),
                  dir + QStringLiteral("Inter-SemiBold.otf"), dir + QStringLiteral("Inter-Bold.otf")});
  }
  if (!hasFamily(QString::fromLatin1(kIconFamily))) {
    addFontFiles({QStringLiteral(
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf")});
  }
  family = hasFamily(text) ? text : QGuiApplication::font().family();
  return family;
}

QString iconFontFamily() {
  // Once listed, the family stays: the program removes no font.
  static QString found;
  if (!found.isEmpty()) return found;
  loadProgramFonts();
  const QString family = QString::fromLatin1(kIconFamily);
  if (hasFamily(family)) found = family;
  return found;
}

QIcon iconFontIcon(char16_t glyph, const QColor& color, int size) {
  const QString family = iconFontFamily();
  if (family.isEmpty()) return {};
  // Screens ask for the same few glyphs in the theme's colours again and again (every row of a
  // list, every theme change): each is drawn once and shared after that.
  using IconKey = std::pair<quint64, quint64>;  // the colour; the glyph and the size
  static QHash<IconKey, QIcon> drawn;
  const IconKey key{color.rgba64(), (quint64(glyph) << 32) | quint32(size)};
  if (const auto found = drawn.constFind(key); found != drawn.constEnd()) return *found;
  QIcon icon;
  for (const qreal dpr : {1.0, 2.0}) {
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(family);
    font.setPixelSize(size);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString(QChar(glyph)));
    p.end();
    icon.addPixmap(pixmap);
  }
  if (drawn.size() >= 1024) drawn.clear();  // colours made on the fly (blends) must not pile up
  drawn.insert(key, icon);
  return icon;
}

}  // namespace brenk
