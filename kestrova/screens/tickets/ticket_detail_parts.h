#pragma once

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/message.h"
#include "brenk_common/theme/text_theme.h"
#include "brenk_common/widgets/app_card.h"

namespace kestrova {

// The views a ticket's page is made of.

// A colour of the theme at the given alpha (0 to 255), as the ticket page dims its texts.
QColor ticketTextAlpha(QColor color, int alpha);
// The pixel size of a text style of the theme.
int ticketFontSize(const brenk::TextStyle& style);

// A section of the ticket page: the title in small upper-case letters with an optional action at
// the right end of its header, and the content below. `TicketSection` is a card with 16 px inside;
// `TicketSectionPlain` the same without the card.
class TicketSectionPlain : public QWidget {
  Q_OBJECT
 public:
  TicketSectionPlain(const QString& title, QWidget* action = nullptr, QWidget* parent = nullptr);
  QVBoxLayout* content() const { return content_; }

 private:
  QVBoxLayout* content_;
};

class TicketSection : public brenk::AppCard {
  Q_OBJECT
 public:
  TicketSection(const QString& title, QWidget* action = nullptr, QWidget* parent = nullptr);
  QVBoxLayout* content() const { return content_; }

 private:
  QVBoxLayout* content_;
};

// The header row of both section kinds, in `column`.
void addTicketSectionHeader(QVBoxLayout* column, const QString& title, QWidget* action);

// Plain ticket text (never read as rich text), wrapped, in body type.
QLabel* ticketBodyText(const QString& text, QWidget* parent = nullptr);
// The italic, faint text of an empty section ("No comments yet").
QLabel* ticketPlaceholder(const QString& text, QWidget* parent = nullptr);

// One comment: the sender, the day it was written when known ("Mar 5, 2025"), and its text.
class TicketCommentTile : public QWidget {
  Q_OBJECT
 public:
  explicit TicketCommentTile(const brenk::Message& comment, QWidget* parent = nullptr);
};

// One attachment: an icon for its kind of file and its name on one line ("Unnamed file" without
// one). Attachments are listed, not opened, here.
class TicketAttachmentTile : public QWidget {
  Q_OBJECT
 public:
  explicit TicketAttachmentTile(const brenk::AssessmentFile& file, QWidget* parent = nullptr);
  char16_t glyph() const { return glyph_; }

 private:
  char16_t glyph_;
};

// The ticket's status as the program's status badge, and a list of the four ticket statuses to
// choose from (Not Started, In Progress, Succeeded, Cancelled). Choosing one, the current one
// too, emits `chosen`; a status outside the four shows no entry.
class TicketStatusDropdown : public QComboBox {
  Q_OBJECT
 public:
  explicit TicketStatusDropdown(std::optional<brenk::ProcessingStatus> status, QWidget* parent = nullptr);
  std::optional<brenk::ProcessingStatus> shownStatus() const;
  // As a choice in the open list does.
  void choose(brenk::ProcessingStatus status);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void chosen(brenk::ProcessingStatus status);

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace kestrova
