/*
 * Builds painter settings and off-screen images for the drawing tests. settings fixes a blue
 * free-style stroke, which tests can compare against, and render hands an antialiasing painter to
 * a callback, so edge pixels may hold partial alpha that alphaAt reads back.
 */
#pragma once

#include <QImage>
#include <QPainter>

#include "drawing_engine/controllers/painter_controller.h"
#include "drawing_engine/controllers/settings/painter_settings.h"

namespace drawingtest {

inline drawing::PainterSettingsPtr settings(drawing::FreeStyleMode mode = drawing::FreeStyleMode::none,
                                            drawing::ShapeFactoryPtr factory = nullptr,
                                            drawing::TextSettings text = {}) {
  return drawing::PainterSettings::make(drawing::FreeStyleSettings{mode, QColor(0, 0, 255), 6},
                                        drawing::defaultObjectSettings(), std::move(text),
                                        drawing::ShapeSettings(std::move(factory), true), drawing::ScaleSettings{});
}

// A transparent image of `w` × `h` with `paint` applied.
template <typename F>
QImage render(int w, int h, F&& paint, QColor fill = Qt::transparent) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, so the fill must come before anything is drawn.
  image.fill(fill);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter);
  return image;
}

inline int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

}  // namespace drawingtest
