#include "kestrova/screens/dashboard/assessment_card.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <utility>

#include "brenk_common/models/enums/assessment_type.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/kept_text_line.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "kestrova/screens/dashboard/assessment_card_rules.h"
#include "kestrova/screens/dashboard/edit_assessment_dialog.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr int kRowWideWidth = 700;
constexpr int kCardNarrowWidth = 768;

const brenk::ThemeData& theme() { return brenk::currentTheme(); }

using ColorPick = std::function<QColor(const brenk::ThemeData&)>;

}  // namespace

// A part of the card that the card paints itself rather than a widget of its own: a place in the
// card's layout sized as the widget it stands for would be, drawn in the theme the card is
// painted in (a theme switch only repaints it). A card holds four such parts and a page
// dozens of cards; a widget each would be styled, laid out and painted on its own.
class AssessmentCardPart : public QLayoutItem {
 public:
  AssessmentCardPart(QSize hint, QSize minimum, QSize maximum) : hint_(hint), minimum_(minimum), maximum_(maximum) {}
  virtual void paint(QPainter& p, const brenk::ThemeData& theme) const = 0;

  QSize sizeHint() const override { return hint_; }
  QSize minimumSize() const override { return minimum_; }
  QSize maximumSize() const override { return maximum_; }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool isEmpty() const override { return false; }
  // As a widget of this size is placed in the room its layout gives it: at most its largest
  // size, centred where the room is larger unless aligned.
  void setGeometry(const QRect& room) override {
    const QSize size = room.size().boundedTo(maximum_);
    int x = room.x();
    int y = room.y();
    if (alignment() & Qt::AlignRight) {
      x += room.width() - size.width();
    } else if (!(alignment() & Qt::AlignLeft)) {
      x += (room.width() - size.width()) / 2;
    }
    if (alignment() & Qt::AlignBottom) {
      y += room.height() - size.height();
    } else if (!(alignment() & Qt::AlignTop)) {
      y += (room.height() - size.height()) / 2;
    }
    rect_ = QRect(QPoint(x, y), size);
  }
  QRect geometry() const override { return rect_; }

 protected:
  QRect rect_;

 private:
  QSize hint_;
  QSize minimum_;
  QSize maximum_;
};

namespace {

// What `measure` gives for `key`, kept on this thread for the next parts made with the same key: a
// page's cards repeat a few types, states and dates, and each is shaped once per run and font, not
// once per card. At most kKeptMeasures are kept.
constexpr qsizetype kKeptMeasures = 64;
template <typename Key, typename Value, typename Measure>
Value keptMeasure(QHash<Key, Value>& kept, Key key, const Measure& measure) {
  if (const auto found = kept.constFind(key); found != kept.constEnd()) return *found;
  if (kept.size() >= kKeptMeasures) kept.clear();
  const Value value = measure();
  kept.insert(std::move(key), value);
  return value;
}

// A short text, after an optional glyph, in its colour on a rounded background of that colour at
// 12 %.
class AssessmentCardPill final : public AssessmentCardPart {
 public:
  static AssessmentCardPill* make(QString text, ColorPick color, char16_t glyph, const QFont& cardFont) {
    QFont label = cardFont;
    label.setPixelSize(11);
    label.setWeight(QFont::DemiBold);
    QFont glyphFont(brenk::iconFontFamily());
    glyphFont.setPixelSize(13);
    const Line line = measured(text, glyph, label, glyphFont);
    return new AssessmentCardPill(std::move(text), std::move(color), glyph, label, glyphFont, line);
  }

  void paint(QPainter& p, const brenk::ThemeData& theme) const override {
    const QColor color = color_(theme);
    const Line& line = line_;
    p.save();
    p.translate(rect_.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(faded(color, 0.12));
    p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(rect_.size())), kRadius, kRadius);
    p.setPen(color);
    const double baseline = (rect_.height() - line.ascent - line.descent) / 2.0 + line.ascent;
    double x = kPaddingX;
    if (glyph_) {
      p.setFont(glyphFont_);
      brenk::KeptTextLine::drawAtBaseline(p, QPointF(x, baseline), QString(QChar(glyph_)));
      x += line.glyphWidth;
    }
    p.setFont(font_);
    brenk::KeptTextLine::drawAtBaseline(p, QPointF(x, baseline), text_);
    p.restore();
  }

 private:
  static constexpr int kPaddingX = 8;
  static constexpr int kPaddingY = 2;
  static constexpr double kRadius = 10;

  // The text and the glyph share one baseline.
  struct Line {
    double width = 0;
    double glyphWidth = 0;  // the glyph and the space after it
    int ascent = 0;
    int descent = 0;
  };
  struct LineKey {
    QString text;
    char16_t glyph = 0;
    QFont font;
    QFont glyphFont;
    bool operator==(const LineKey&) const = default;
  };
  friend size_t qHash(const LineKey& key, size_t seed) { return qHashMulti(seed, key.text, key.glyph, key.font, key.glyphFont); }
  static Line measured(const QString& text, char16_t glyph, const QFont& font, const QFont& glyphFont) {
    thread_local QHash<LineKey, Line> kept;
    return keptMeasure(kept, LineKey{text, glyph, font, glyphFont},
                       [&] { return measure(text, glyph, font, glyphFont); });
  }
  static Line measure(const QString& text, char16_t glyph, const QFont& font, const QFont& glyphFont) {
    const QFontMetricsF metrics(font);
    Line line{metrics.horizontalAdvance(text), 0, int(std::ceil(metrics.ascent())), int(std::ceil(metrics.descent()))};
    if (glyph) {
      const QFontMetricsF glyphMetrics(glyphFont);
      line.glyphWidth = glyphMetrics.horizontalAdvance(QChar(glyph)) + metrics.horizontalAdvance(QChar(0x00A0));
      line.width += line.glyphWidth;
      line.ascent = std::max(line.ascent, int(std::ceil(glyphMetrics.ascent())));
      line.descent = std::max(line.descent, int(std::ceil(glyphMetrics.descent())));
    }
    return line;
  }

  static QSize sizeOf(const Line& line) {
    return QSize(int(std::ceil(line.width)) + 2 * kPaddingX, line.ascent + line.descent + 2 * kPaddingY);
  }

  AssessmentCardPill(QString text, ColorPick color, char16_t glyph, QFont font, QFont glyphFont, Line line)
      : AssessmentCardPart(sizeOf(line), sizeOf(line), sizeOf(line)),
        text_(std::move(text)),
        color_(std::move(color)),
        glyph_(glyph),
        font_(std::move(font)),
        glyphFont_(std::move(glyphFont)),
        line_(line) {}

  QString text_;
  ColorPick color_;
  char16_t glyph_;
  QFont font_;
  QFont glyphFont_;
  Line line_;  // measured when made: the text and font never change
};

// The type colour's stripe down the card: 4 pixels wide, the row's height or `height`.
class AssessmentCardStripe final : public AssessmentCardPart {
 public:
  AssessmentCardStripe(ColorPick color, int height)
      : AssessmentCardPart(QSize(4, std::max(0, height)), QSize(4, std::max(0, height)),
                           QSize(4, height > 0 ? height : QLAYOUTSIZE_MAX)),
        color_(std::move(color)) {}

  void paint(QPainter& p, const brenk::ThemeData& theme) const override {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_(theme));
    p.drawRoundedRect(rect_, 2, 2);
    p.restore();
  }

 private:
  ColorPick color_;
};

// "Owner: <name>" after the person glyph, in the muted text colour: the glyph 14 pixels square,
// 4 pixels before the text, which takes the rest of the width and is cut at its end.
class AssessmentCardOwnerLine final : public AssessmentCardPart {
 public:
  static AssessmentCardOwnerLine* make(const QString& owner, const QFont& cardFont) {
    QFont font = cardFont;
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    const int height = std::max(kGlyphSize, QFontMetrics(font).height());
    return new AssessmentCardOwnerLine(QStringLiteral("Owner: ") + owner, font, height);
  }

  void paint(QPainter& p, const brenk::ThemeData& theme) const override {
    const QColor color = theme.colorScheme.onSurfaceVariant;
    // The icon font's glyphs are drawn once per colour and size and shared.
    brenk::iconFontIcon(PageGlyph::person, color, kGlyphSize)
        .paint(&p, QRect(rect_.x(), rect_.y() + (rect_.height() - kGlyphSize) / 2, kGlyphSize, kGlyphSize));
    p.save();
    p.setFont(font_);
    p.setPen(color);
    const QRect textRoom = rect_.adjusted(kGlyphSize + kGap, 0, 0, 0);
    p.setClipRect(textRoom, Qt::IntersectClip);
    brenk::KeptTextLine::drawInRoom(p, textRoom, text_);
    p.restore();
  }

 private:
  static constexpr int kGlyphSize = 14;
  static constexpr int kGap = 4;

  AssessmentCardOwnerLine(QString text, QFont font, int height)
      : AssessmentCardPart(QSize(kGlyphSize + kGap, height), QSize(kGlyphSize + kGap, height),
                           QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX)),
        text_(std::move(text)),
        font_(std::move(font)) {}

  QString text_;
  QFont font_;
};

// One line of text in the card's font at a pixel size, in a colour of the theme, sized and drawn as
// a label of that text is: as wide and high as the text's bounds, the text at its left and
// centred in its height.
class AssessmentCardLineText final : public AssessmentCardPart {
 public:
  static AssessmentCardLineText* make(QString text, int pixelSize, ColorPick color, const QFont& cardFont) {
    QFont font = cardFont;
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    thread_local QHash<std::pair<QString, QFont>, QSize> kept;
    const QSize size = keptMeasure(kept, std::pair(text, font), [&] {
      return QFontMetrics(font).boundingRect(0, 0, 2000, 2000, kMeasureFlags, text).size();
    });
    return new AssessmentCardLineText(std::move(text), std::move(color), font, size);
  }

  void paint(QPainter& p, const brenk::ThemeData& theme) const override {
    p.save();
    p.setFont(font_);
    p.setPen(color_(theme));
    brenk::KeptTextLine::drawInRoom(p, rect_, text_);
    p.restore();
  }

 private:
  static constexpr int kMeasureFlags = Qt::AlignLeft | Qt::TextExpandTabs;

  AssessmentCardLineText(QString text, ColorPick color, QFont font, QSize size)
      : AssessmentCardPart(size, size, size), text_(std::move(text)), color_(std::move(color)), font_(std::move(font)) {}

  QString text_;
  ColorPick color_;
  QFont font_;
};

// A word-wrapped label that takes the card's width, not its text's, and as many lines as its text
// needs there (the policy the label itself gives on its next font change, set at once so that every
// card is laid out alike). The card's wrapped labels keep the heights they measured: the grid's
// layout asks each of them several times a pass at the same widths.
void wrapWithinCard(QLabel* label) {
  label->setWordWrap(true);
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  label->setSizePolicy(policy);
}

}  // namespace

AssessmentCard::AssessmentCard(brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> assessment,
                               AssessmentCardActions actions, std::optional<AssessmentsViewMode> viewMode,
                               brenk::ScreenNavigation navigation, QWidget* parent)
    : brenk::AppCard(nullptr),
      container_(container),
      assessment_(std::move(assessment)),
      actions_(std::move(actions)),
      viewMode_(viewMode),
      navigation_(std::move(navigation)) {
  setInteractive(true);
  connect(this, &brenk::AppCard::tapped, this, &AssessmentCard::open);
  const QWidget* host = parent ? parent->window() : nullptr;
  const int screenWidth = host ? host->width() : 1200;
  grid_ = viewMode_ ? *viewMode_ == AssessmentsViewMode::grid : screenWidth >= kCardNarrowWidth;
  wideRow_ = screenWidth >= kRowWideWidth;
  // Built before it goes into its parent: each frame, label and button asks the style for its
  // margins as it is made, and the style sheet's rules for a widget are matched against every
  // widget above it. Out of the page the card's parts are matched against the card alone; they
  // are styled for their place when they are first polished.
  build();
  if (parent) setParent(parent);
}

void AssessmentCard::build() {
  const auto& scheme = theme().colorScheme;
  const brenk::Assessment& a = *assessment_;
  setObjectName((grid_ ? QStringLiteral("assessment_grid_") : QStringLiteral("assessment_card_")) + a.id);
  const brenk::AssessmentType type = brenk::assessmentTypeFromString(a.category);
  const ColorPick color = [type](const brenk::ThemeData& t) { return typeColor(type, t); };
  const QString name = assessmentDisplayName(a);
  const QString description = a.description.value_or(QString()).trimmed();
  const QString owner = getOwnerDisplayName(a);
  const std::optional<QString> date =
      a.updatedAt ? std::optional<QString>(cardDateText(*a.updatedAt, brenk::Clock::global().now())) : std::nullopt;
  const StatusPillLook status = statusPillLook(a.status, theme());
  const ColorPick statusColor = [state = a.status](const brenk::ThemeData& t) { return statusPillLook(state, t).color; };

  setPadding(grid_ ? QMargins(0, 0, 14, 0) : QMargins(0, 0, 12, 0));
  // The last body's parts go with its layouts.
  parts_.clear();
  QVBoxLayout* outer = brenk::replaceBody(*this, body_, 0);
  (void)outer;
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  if (grid_) {
    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 14, 0, 14);
    content->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* title = pageWrappedText(name, 15, 700, scheme.onSurface, body_);
    title->setObjectName(QStringLiteral("assessmentName"));
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    top->addWidget(title, 1, Qt::AlignTop);
    if (date) {
      AssessmentCardPart* when = keep(AssessmentCardLineText::make(
          *date, 11, [](const brenk::ThemeData& t) { return t.colorScheme.onSurfaceVariant; }, body_->font()));
      when->setAlignment(Qt::AlignTop);
      top->addItem(when);
    }
    top->addWidget(buildMenuButton(body_), 0, Qt::AlignTop);
    content->addLayout(top);
    content->addItem(keep(AssessmentCardOwnerLine::make(owner, body_->font())));
    // The stand-in text takes its faded colour from the theme's sheet, as a text role.
    auto* text = pageWrappedText(description.isEmpty() ? QStringLiteral("No description") : description, 13, 400,
                                 description.isEmpty() ? QColor() : scheme.onSurfaceVariant, body_);
    text->setObjectName(QStringLiteral("assessmentDescription"));
    if (description.isEmpty()) {
      text->setProperty("textRole", QStringLiteral("placeholder"));
      QFont italic = text->font();
      italic.setItalic(true);
      text->setFont(italic);
    }
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 3 + 2);
    wrapWithinCard(text);
    content->addWidget(text);
    content->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addItem(keep(AssessmentCardPill::make(typePillLabel(type), color, 0, body_->font())));
    bottom->addStretch(1);
    bottom->addItem(keep(AssessmentCardPill::make(status.label, statusColor, status.glyph, body_->font())));
    content->addLayout(bottom);
    row->addItem(keep(new AssessmentCardStripe(color, 0)));
    row->addLayout(content, 1);
    setMinimumHeight(150);
  } else {
    row->setContentsMargins(0, 10, 0, 10);
    AssessmentCardPart* stripe = keep(new AssessmentCardStripe(color, wideRow_ ? 48 : 40));
    stripe->setAlignment(Qt::AlignVCenter);
    row->addItem(stripe);
    auto* content = new QVBoxLayout;
    content->setSpacing(3);
    auto* title = pageText(name, 14, 600, scheme.onSurface, body_);
    title->setObjectName(QStringLiteral("assessmentName"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    content->addWidget(title);
    if (!description.isEmpty()) {
      auto* text = pageWrappedText(description, 12, 400, scheme.onSurfaceVariant, body_);
      text->setObjectName(QStringLiteral("assessmentDescription"));
      text->setMaximumHeight(text->fontMetrics().lineSpacing() * (wideRow_ ? 4 : 2) + 2);
      wrapWithinCard(text);
      content->addWidget(text);
    }
    content->addItem(keep(AssessmentCardOwnerLine::make(owner, body_->font())));
    if (!wideRow_ && date) {
      auto* when = pageText(QStringLiteral("Updated ") + *date, 11, 400, scheme.onSurfaceVariant, body_);
      when->setObjectName(QStringLiteral("assessmentDate"));
      content->addWidget(when);
    }
    row->addLayout(content, 1);
    if (wideRow_ && date) {
      auto* dateBox = new QWidget(body_);
      dateBox->setFixedWidth(110);
      auto* dateRow = new QHBoxLayout(dateBox);
      dateRow->setContentsMargins(0, 0, 0, 0);
      dateRow->setSpacing(4);
      dateRow->addStretch(1);
      dateRow->addWidget(pageIcon(PageGlyph::schedule, scheme.onSurfaceVariant, 14, dateBox));
      auto* when = pageText(*date, 12, 400, scheme.onSurfaceVariant, dateBox);
      when->setObjectName(QStringLiteral("assessmentDate"));
      dateRow->addWidget(when);
      row->addWidget(dateBox);
    }
    row->addItem(keep(AssessmentCardPill::make(typePillLabel(type), color, 0, body_->font())));
    row->addItem(keep(AssessmentCardPill::make(status.label, statusColor, status.glyph, body_->font())));
    row->addWidget(buildMenuButton(body_));
  }
  auto* bodyLayout = qobject_cast<QVBoxLayout*>(body_->layout());
  bodyLayout->addLayout(row, 1);
}

AssessmentCardPart* AssessmentCard::keep(AssessmentCardPart* part) {
  parts_.push_back(part);
  return part;
}

void AssessmentCard::paintEvent(QPaintEvent* event) {
  brenk::AppCard::paintEvent(event);
  if (parts_.empty() || !body_) return;
  QPainter p(this);
  p.translate(body_->pos());
  const brenk::ThemeData& shownTheme = brenk::themeFor(this);
  for (const AssessmentCardPart* part : parts_) part->paint(p, shownTheme);
}

QWidget* AssessmentCard::buildMenuButton(QWidget* parent) {
  const auto& scheme = theme().colorScheme;
  menuButton_ = pageIconButton(PageGlyph::moreVert, QStringLiteral("Assessment actions"), scheme.onSurfaceVariant, 20,
                               parent);
  menuButton_->setObjectName(QStringLiteral("assessment_menu_") + assessment_->id);
  menuButton_->setPopupMode(QToolButton::InstantPopup);
  menu_ = nullptr;  // the last body's menu went with its button
  // The button opens its menu itself once it has one; the first press (a click or the space key)
  // makes it and opens it the same way.
  connect(menuButton_, &QToolButton::pressed, this, &AssessmentCard::openMenuFirstTime);
  return menuButton_;
}

void AssessmentCard::openMenuFirstTime() {
  if (menu_) return;
  menu_ = new QMenu(menuButton_);
  const auto add = [this](char16_t glyph, const QString& label, const QString& value, brenk::SchemeColor color) {
    QAction* action = menu_->addAction(label);
    brenk::setThemedGlyph(action, menu_, glyph, color, 18);
    action->setData(value);
    connect(action, &QAction::triggered, this, [this, value] { choose(value); });
    return action;
  };
  add(PageGlyph::tag, assessment_->id, QStringLiteral("copy_id"), &brenk::ColorScheme::onSurfaceVariant);
  if (canEditAssessment(*assessment_, container_)) {
    add(PageGlyph::edit, QStringLiteral("Edit"), QStringLiteral("edit"), &brenk::ColorScheme::onSurfaceVariant);
    add(PageGlyph::copy, QStringLiteral("Duplicate"), QStringLiteral("duplicate"), &brenk::ColorScheme::onSurfaceVariant);
    add(PageGlyph::archive, QStringLiteral("Archive"), QStringLiteral("archive"), &brenk::ColorScheme::onSurfaceVariant);
    add(PageGlyph::deleteIcon, QStringLiteral("Delete"), QStringLiteral("delete"), &brenk::ColorScheme::error);
  }
  menuButton_->setMenu(menu_);
  menuButton_->showMenu();
}

void AssessmentCard::choose(const QString& value) {
  if (value == QLatin1String("copy_id")) {
    QGuiApplication::clipboard()->setText(assessment_->id);
    showInfoToast(this, QStringLiteral("Assessment ID: #") + assessment_->id);
  } else if (value == QLatin1String("edit")) {
    showEditDialog();
  } else if (value == QLatin1String("duplicate")) {
    brenk::spawn(duplicate());
  } else if (value == QLatin1String("archive")) {
    confirmArchive();
  } else if (value == QLatin1String("delete")) {
    confirmDelete();
  }
}

void AssessmentCard::open() {
  const QString path = assessmentPath(*assessment_);
  if (navigation_.push) {
    navigation_.push(path, QVariant::fromValue(assessment_));
  } else if (navigation_.go) {
    navigation_.go(path);
  }
}

void AssessmentCard::showEditDialog() {
  EditAssessmentDialog::open(container_, assessment_, actions_.onUpdated, this);
}

void AssessmentCard::confirmArchive() {
  auto* dialog = new ConfirmationDialog(
      QStringLiteral("Archive Assessment"),
      QStringLiteral("Archive this assessment?\n\nProperty: %1\n\nArchived assessments are hidden by default but can "
                     "be found using the Archived filter.")
          .arg(assessmentDisplayName(*assessment_)),
      QStringLiteral("Archive"), QStringLiteral("Cancel"), PageGlyph::archive, window());
  dialog->setObjectName(QStringLiteral("archiveConfirmation"));
  dialog->confirmButton()->setStyleSheet(QString());
  dialog->confirmButton()->setProperty("buttonKind", QStringLiteral("filled"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<AssessmentCard> self(this);
  connect(dialog, &QDialog::finished, this, [self, dialog] {
    if (self && dialog->choice().value_or(false)) brenk::spawn(self->archive());
  });
  dialog->open();
}

void AssessmentCard::confirmDelete() {
  auto* dialog = new ConfirmationDialog(
      QStringLiteral("Delete Assessment"),
      QStringLiteral("Are you sure you want to delete this assessment?\n\nProperty: %1\nAssessment ID: #%2\n\nThis "
                     "action cannot be undone.")
          .arg(assessmentDisplayName(*assessment_), assessment_->id),
      QStringLiteral("Delete"), QStringLiteral("Cancel"), PageGlyph::deleteIcon, window());
  dialog->setObjectName(QStringLiteral("deleteConfirmation"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<AssessmentCard> self(this);
  std::shared_ptr<brenk::Assessment> assessment = assessment_;
  auto onDelete = actions_.onDelete;
  connect(dialog, &QDialog::finished, this, [dialog, assessment, onDelete] {
    if (dialog->choice().value_or(false) && onDelete) onDelete(assessment);
  });
  dialog->open();
}

QCoro::Task<> AssessmentCard::duplicate() {
  QPointer<AssessmentCard> self(this);
  QPointer<QDialog> progress = new QDialog(window());
  progress->setObjectName(QStringLiteral("duplicateProgress"));
  progress->setWindowTitle(QStringLiteral("Duplicating Assessment"));
  progress->setModal(true);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(progress);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(12);
  column->addWidget(pageText(QStringLiteral("Duplicating Assessment"), 18, 600, theme().colorScheme.onSurface, progress));
  column->addWidget(new brenk::ProgressRing(32, 3.5, theme().colorScheme.primary, progress), 0, Qt::AlignCenter);
  column->addWidget(pageText(QStringLiteral("Creating a copy of this assessment..."), 14, 400,
                             theme().colorScheme.onSurfaceVariant, progress));
  // A tap outside or Escape does not close it.
  const QMetaObject::Connection reopen = connect(progress.data(), &QDialog::rejected, progress.data(), [progress] {
    if (progress) progress->show();
  });
  progress->open();
  brenk::ProviderContainer* container = &container_;
  std::shared_ptr<brenk::Assessment> assessment = assessment_;
  auto onDuplicated = actions_.onDuplicated;
  QString failure;
  try {
    brenk::AuthController& auth = container->notifier(brenk::authControllerProvider);
    const std::shared_ptr<brenk::User> user = auth.currentUser();
    if (!user) throw brenk::Error(QStringLiteral("User not authenticated"));
    QCoro::Task<QString> signing = auth.getAccessToken();
    const QString token = co_await std::move(signing);
    QCoro::Task<void> copying = assessment->duplicateAssessment(token, user->id);
    co_await std::move(copying);
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  if (progress) {
    // Only the reopening: Qt's own connections (the style sheet cache forgetting the dialog when
    // it is deleted) must stay, or the next style sheet change reads the deleted dialog.
    QObject::disconnect(reopen);
    progress->done(QDialog::Accepted);
  }
  if (!failure.isEmpty()) {
    if (self) showErrorToast(self, QStringLiteral("Error duplicating assessment: ") + failure);
    co_return;
  }
  if (onDuplicated) onDuplicated(assessment);
  if (self) showSuccessToast(self, QStringLiteral("Assessment duplicated successfully"));
}

QCoro::Task<> AssessmentCard::archive() {
  QPointer<AssessmentCard> self(this);
  brenk::ProviderContainer* container = &container_;
  std::shared_ptr<brenk::Assessment> assessment = assessment_;
  auto onUpdated = actions_.onUpdated;
  QString failure;
  brenk::Json changes = brenk::Json::object();
  changes["status"] = std::string("ARCHIVED");
  try {
    QCoro::Task<> updating = container->notifier(assessmentControllerProvider).updateAssessment(assessment, std::move(changes));
    co_await std::move(updating);
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  if (!self) co_return;
  if (!failure.isEmpty()) {
    showErrorToast(self, QStringLiteral("Failed to archive: ") + failure);
    co_return;
  }
  showSuccessToast(self, QStringLiteral("Assessment archived"));
  if (onUpdated) onUpdated();
}

void AssessmentCard::resizeEvent(QResizeEvent* event) {
  brenk::AppCard::resizeEvent(event);
  if (viewMode_ || grid_) {
    const bool wide = window()->width() >= kRowWideWidth;
    if (!grid_ && wide != wideRow_) {
      wideRow_ = wide;
      build();
    }
    return;
  }
}

}  // namespace kestrova
