#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMultiHash>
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
  const QSet<QString> vocabulary = wordsOf(dictionaryEntries(domain.filePath(QStringLiteral("vocabulary.dict"))));
  const QSet<QString> lexicon = wordsOf(lexiconEntries);
  const QSet<QString> expected = languageModelWords(domain.filePath(QStringLiteral("domain.lm")));
  ASSERT_FALSE(vocabulary.isEmpty());
  ASSERT_FALSE(lexicon.isEmpty());
  ASSERT_FALSE(expected.isEmpty());

  // A word with no pronunciation in what the decoder reads can never be heard.
  QStringList unsayable = (expected - vocabulary - lexicon).values();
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

// The lexicon gives the domain's words their British forms, made by rule from the dictionary's.
TEST(SpeechDomainModel, TheDomainsWordsHaveTheirNonRhoticFormsAndAnRBeforeAVowelStays) {
  QFile file(QDir(RecognizerTuning::forDomain().domainModelDir).filePath(QStringLiteral("domain.dict")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QMultiHash<QString, QString> pronunciations;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).simplified();
    if (!line.isEmpty()) pronunciations.insert(line.section(' ', 0, 0).section('(', 0, 0), line.section(' ', 1));
  }
  const struct {
    const char* word;
    const char* british;
  } forms[] = {
      {"floor", "F L AO"},                              // R after a vowel at the end
      {"storm", "S T AO M"},                            // R after a vowel before a consonant
      {"water", "W AO T AH"},                           // ER at the end
      {"square", "S K W EH"},
      {"plasterboard", "P L AA S T AH B AO D"},         // the long A before S and a stop
      {"bathroom", "B AA TH R UW M"},                   // R after a consonant stays
      {"sarking", "S AA K IH NG"},                      // a form of a word of the committed lexicon
  };
  for (const auto& form : forms) {
    EXPECT_TRUE(pronunciations.values(QLatin1String(form.word)).contains(QLatin1String(form.british)))
        << form.word << ": " << pronunciations.values(QLatin1String(form.word)).join(", ").toStdString();
  }
  // Said the same in either accent: no form is added.
  for (const char* word : {"roof", "ceramic"}) EXPECT_FALSE(pronunciations.contains(QLatin1String(word))) << word;
}

// The decoder reads the vocabulary in place of the general dictionary: the general model's common
// words and the domain's, each with every pronunciation the dictionary has, and none of its rare
// words.
TEST(SpeechDomainModel, TheVocabularyKeepsCommonWordsWithAllTheirPronunciationsAndLeavesRareOnes) {
  const QString models = testsupport::installedRecognizerModels();
  if (models.isEmpty()) GTEST_SKIP() << "no recognition models installed";
  const QSet<QString> generalEntries = dictionaryEntries(QDir(models).filePath(QStringLiteral("cmudict-en-us.dict")));
  const QSet<QString> vocabularyEntries =
      dictionaryEntries(QDir(RecognizerTuning::forDomain().domainModelDir).filePath(QStringLiteral("vocabulary.dict")));
  const QSet<QString> vocabulary = wordsOf(vocabularyEntries);
  ASSERT_FALSE(vocabulary.isEmpty());

  QStringList outsideTheDictionary = (vocabularyEntries - generalEntries).values();
  EXPECT_TRUE(outsideTheDictionary.isEmpty()) << outsideTheDictionary.join(' ').toStdString();
  QStringList pronunciationsLeftOut;
  for (const QString& entry : generalEntries) {
    if (vocabulary.contains(entry.section('(', 0, 0)) && !vocabularyEntries.contains(entry)) pronunciationsLeftOut.append(entry);
  }
  pronunciationsLeftOut.sort();
  EXPECT_TRUE(pronunciationsLeftOut.isEmpty()) << pronunciationsLeftOut.join(' ').toStdString();

  // Common words the domain text never says, the domain's own, and rare words.
  for (const char* word : {"because", "yesterday", "people", "plasterboard", "architrave"}) {
    EXPECT_TRUE(vocabulary.contains(QLatin1String(word))) << word;
  }
  for (const char* word : {"aardvark", "zydeco", "zwick"}) EXPECT_FALSE(vocabulary.contains(QLatin1String(word))) << word;
}
