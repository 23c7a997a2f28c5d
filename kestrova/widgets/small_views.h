#pragma once

#include <QFrame>
#include <QMargins>
#include <QWidget>
#include <optional>

#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/app_card.h"

class QPainter;

namespace kestrova {

// The app bar's logo: the program's mark in a 32-pixel on-primary circle, 8 pixels, then
// "Kestrova" in on-primary, 20 pixels, bold.
class KestrovaLogo : public QWidget {
  Q_OBJECT
 public:
  explicit KestrovaLogo(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
};

// The label and semantic colour of a processing status.
struct StatusBadgeStyle {
  QString label;
  QColor color;
};
StatusBadgeStyle statusBadgeStyle(brenk::ProcessingStatus status, const brenk::ThemeData& theme);

// A processing status as a 24-pixel tinted pill with its label.
class StatusBadge : public QWidget {
  Q_OBJECT
 public:
  explicit StatusBadge(brenk::ProcessingStatus status, QWidget* parent = nullptr);
  brenk::ProcessingStatus status() const { return status_; }
  QSize sizeHint() const override;

  // The badge's font, size and look, for views that draw badges without a widget (list entries).
  static QFont badgeFont(const QFont& base);
  static QSize badgeSize(brenk::ProcessingStatus status, const QFont& base);
  static void paintBadge(QPainter& painter, const QRect& area, brenk::ProcessingStatus status, const QFont& base);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  brenk::ProcessingStatus status_;
};

// The page card of the settings, schedule and analytics pages: the card colour with the sm
// corner radius and a faint shadow; the child fills it unless an inner inset is given.
class ContentCard : public QWidget {
  Q_OBJECT
 public:
  explicit ContentCard(QWidget* child, std::optional<QMargins> inset = std::nullopt,
                       std::optional<QMargins> margin = std::nullopt, QWidget* parent = nullptr);
  QWidget* child() const { return child_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QWidget* child_;
  QMargins margin_;
};

// The record screens' card: an AppCard around the child, inset by 24 unless given.
class PaddedContentCard : public brenk::AppCard {
  Q_OBJECT
 public:
  explicit PaddedContentCard(QWidget* child, std::optional<QMargins> inset = std::nullopt, QWidget* parent = nullptr);
};

}  // namespace kestrova
