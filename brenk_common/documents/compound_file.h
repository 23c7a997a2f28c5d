#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace brenk::documents {

// A compound file (the container of legacy Office documents) read from memory: its header, its
// sector allocation tables and its directory. Every chain is bounded and checked, so a damaged or
// hostile file fails with the DocumentError "Invalid compound file: <reason>".
class CompoundFile {
 public:
  explicit CompoundFile(QByteArray bytes);

  // True when the bytes start with the compound-file signature.
  static bool hasSignature(const QByteArray& bytes);

  // Names of the streams directly in the root storage, in directory order.
  QStringList rootStreams() const;
  // The bytes of the root storage's stream of that name (compared without regard to case); none
  // when there is no such stream.
  std::optional<QByteArray> stream(const QString& name) const;

 private:
  struct Entry {
    QString name;
    int type = 0;  // 1 storage, 2 stream, 5 root
    quint32 left = 0, right = 0, child = 0;
    quint32 start = 0;
    quint64 size = 0;
  };

  // The sectors of a chain, cut to the declared size when there is one.
  QByteArray chain(quint32 start, std::optional<quint64> declared, bool mini) const;
  QList<quint32> rootChildren() const;

  QByteArray bytes_;
  int sectorSize_ = 512;
  int miniSectorSize_ = 64;
  quint32 miniCutoff_ = 4096;
  QList<quint32> fat_;
  QList<quint32> miniFat_;
  QList<Entry> entries_;
  QByteArray miniStream_;
};

}  // namespace brenk::documents
