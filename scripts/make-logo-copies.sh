#!/usr/bin/env bash
# Writes the copies of the program's logo at the heights the sign-in pages show it (56 and 40
# pixels, one device pixel a pixel) beside kestrova/assets/images/logo.png: the logo read and
# scaled exactly as BrandLogo scales it, its premultiplied pixels stored as they are, so that a
# start reads a small picture instead of decoding and scaling the large one. Run it again after
# changing the logo (the test BrandLogoCopies checks that the copies are the logo scaled).
# Usage: make-logo-copies.sh [HEIGHT...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SOURCE="$ROOT/kestrova/assets/images/logo.png"
HEIGHTS=("${@:-56 40}")
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cat > "$WORK/copies.cpp" <<'CPP'
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString source = QString::fromLocal8Bit(argv[1]);
  QImageReader reader(source, "png");
  QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return 1;
  for (int i = 2; i < argc; ++i) {
    const int height = QString::fromLatin1(argv[i]).toInt();
    QImage copy = image.scaledToHeight(height, Qt::SmoothTransformation);
    copy.reinterpretAsFormat(QImage::Format_ARGB32);
    const QString path = source.chopped(4) + QStringLiteral("-%1px.png").arg(height);
    if (!copy.save(path, "png")) return 1;
    std::printf("%s\n", qPrintable(path));
  }
  return 0;
}
CPP
# shellcheck disable=SC2046
g++ -std=c++20 -fPIC -O1 "$WORK/copies.cpp" -o "$WORK/copies" $(pkg-config --cflags --libs Qt6Gui)
# shellcheck disable=SC2086
QT_QPA_PLATFORM=offscreen "$WORK/copies" "$SOURCE" ${HEIGHTS[*]}
