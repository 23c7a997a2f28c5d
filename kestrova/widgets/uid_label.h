#pragma once

#include <QLabel>
#include <QString>

namespace kestrova {

// "UID: " and the id ("-" when it is empty), small, monospace and muted. A click copies the id
// to the clipboard with the info toast "UID copied: " and the id; an empty id copies nothing.
class UidLabel : public QLabel {
  Q_OBJECT

 public:
  explicit UidLabel(QString id, QWidget* parent = nullptr);
  const QString& uid() const { return id_; }

  static QString textFor(const QString& id);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString id_;
};

inline QLabel* buildUidLabel(const QString& id, QWidget* parent = nullptr) { return new UidLabel(id, parent); }

}  // namespace kestrova
