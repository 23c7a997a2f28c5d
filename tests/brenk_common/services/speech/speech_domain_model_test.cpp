#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include "brenk_common/platform/speech/pocketsphinx_recognizer.h"
#include "tests/support/speech_clips.h"

using namespace brenk::speech;

namespace {

// The entries of a dictionary in cmudict's form: words, and alternative pronunciations as
// "word(2)".
QSet<QString> dictionaryEntries(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QSet<QString> entries;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (!line.isEmpty()) entries.insert(line.section(' ', 0, 0));
  }
  return entries;
}

QSet<QString> wordsOf(const QSet<QString>& entries) {
  QSet<QString> words;
  for (const QString& entry : entries) words.insert(entry.section('(', 0, 0));
  return words;
}

// The words of an ARPA model's unigrams, without the sentence marks.
QSet<QString> languageModelWords(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QSet<QString> words;
  bool unigrams = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith('\\')) {
      unigrams = line == QLatin1String("\\1-grams:");
      continue;
    }
    const QStringList fields = line.split('\t');
    if (unigrams && fields.size() >= 2 && fields[1] != QLatin1String("<s>") && fields[1] != QLatin1String("</s>")) {
      words.insert(fields[1]);
    }
  }
  return words;
}

}  // namespace

TEST(SpeechDomainModel, EveryWordItExpectsCanBeSaidAndEveryAddedPronunciationIsExpected) {
  const QString models = testsupport::installedRecognizerModels();
  if (models.isEmpty()) GTEST_SKIP() << "no recognition models installed";
  const QDir domain(RecognizerTuning::forDomain().domainModelDir);
  const QSet<QString> generalEntries = dictionaryEntries(QDir(models).filePath(QStringLiteral("cmudict-en-us.dict")));
  const QSet<QString> lexiconEntries = dictionaryEntries(domain.filePath(QStringLiteral("domain.dict")));
  const QSet<QString> general = wordsOf(generalEntries);
  const QSet<QString> lexicon = wordsOf(lexiconEntries);
  const QSet<QString> expected = languageModelWords(domain.filePath(QStringLiteral("domain.lm")));
  ASSERT_FALSE(general.isEmpty());
  ASSERT_FALSE(lexicon.isEmpty());
  ASSERT_FALSE(expected.isEmpty());

  // A word with no pronunciation can never be heard.
  QStringList unsayable = (expected - general - lexicon).values();
  unsayable.sort();
  EXPECT_TRUE(unsayable.isEmpty()) << unsayable.join(' ').toStdString();
  // The recogniser keeps the dictionary's own entry where both have one.
  QStringList ignored = (lexiconEntries & generalEntries).values();
  ignored.sort();
  EXPECT_TRUE(ignored.isEmpty()) << ignored.join(' ').toStdString();
  // A pronunciation of a word the domain model does not expect is never used.
  QStringList unused = (lexicon - expected).values();
  unused.sort();
  EXPECT_TRUE(unused.isEmpty()) << unused.join(' ').toStdString();
}
