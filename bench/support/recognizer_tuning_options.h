#pragma once

#include <QString>
#include <QStringList>

#include "brenk_common/platform/speech/pocketsphinx_recognizer.h"

// The speech benchmarks' options that change one setting of the recogniser, so that the
// dictation set's word error rate and the worker's real-time factor are measured with the same
// settings:
//
//   [--general] [--no-domain-model] [--domain-model DIR] [--domain-weight W] [--lw L] [--wip P] [--beam B]
//   [--pbeam B] [--wbeam B] [--lpbeam B] [--maxhmmpf N] [--maxwpf N] [--ds N] [--pl-window N] [--no-flat-pass] [--no-best-path]
//   [--noise-removal] [--topn N] [--warp A] [--speaker-warps A,B,...]
//
// --general is the general model alone with pocketsphinx's own settings, --no-domain-model the
// general model alone with the tuning's settings, --domain-model another domain model's folder
// (a vocabulary or model being tried); the others change the tuning given so far
// (the shipped one unless --general came first).
inline constexpr const char* kRecognizerTuningUsage =
    "[--general] [--no-domain-model] [--domain-model DIR] [--domain-weight W] [--lw L] [--wip P]\n"
    "       [--beam B] [--pbeam B] [--wbeam B] [--lpbeam B] [--maxhmmpf N] [--maxwpf N] [--ds N] [--pl-window N] [--no-flat-pass] [--no-best-path]\n"
    "       [--noise-removal] [--topn N] [--warp A] [--speaker-warps A,B,...]";

enum class TuningOption { NotOne, Taken, BadValue };

// Reads the option at args[at] (and its value, moving `at` past it) into `tuning`.
inline TuningOption takeRecognizerTuningOption(const QStringList& args, qsizetype& at, brenk::speech::RecognizerTuning& tuning) {
  const QString& arg = args[at];
  bool ok = true;
  const auto value = [&]() -> QString {
    if (at + 1 < args.size()) return args[++at];
    ok = false;
    return {};
  };
  if (arg == QLatin1String("--general")) {
    tuning = brenk::speech::RecognizerTuning{};
  } else if (arg == QLatin1String("--no-domain-model")) {
    tuning.domainModelDir.clear();
  } else if (arg == QLatin1String("--domain-model")) {
    tuning.domainModelDir = value();
  } else if (arg == QLatin1String("--domain-weight")) {
    tuning.domainWeight = value().toDouble(&ok);
  } else if (arg == QLatin1String("--lw")) {
    tuning.languageWeight = value().toDouble(&ok);
  } else if (arg == QLatin1String("--wip")) {
    tuning.wordInsertionPenalty = value().toDouble(&ok);
  } else if (arg == QLatin1String("--beam")) {
    tuning.beam = value().toDouble(&ok);
  } else if (arg == QLatin1String("--pbeam")) {
    tuning.phoneBeam = value().toDouble(&ok);
  } else if (arg == QLatin1String("--wbeam")) {
    tuning.wordBeam = value().toDouble(&ok);
  } else if (arg == QLatin1String("--lpbeam")) {
    tuning.lastPhoneBeam = value().toDouble(&ok);
  } else if (arg == QLatin1String("--maxhmmpf")) {
    tuning.maxHmmsPerFrame = value().toInt(&ok);
  } else if (arg == QLatin1String("--maxwpf")) {
    tuning.maxWordExitsPerFrame = value().toInt(&ok);
  } else if (arg == QLatin1String("--ds")) {
    tuning.frameDownsampling = value().toInt(&ok);
  } else if (arg == QLatin1String("--pl-window")) {
    tuning.phoneLookaheadFrames = value().toInt(&ok);
  } else if (arg == QLatin1String("--no-flat-pass")) {
    tuning.flatPass = false;
  } else if (arg == QLatin1String("--no-best-path")) {
    tuning.bestPathPass = false;
  } else if (arg == QLatin1String("--noise-removal")) {
    tuning.noiseRemoval = true;
  } else if (arg == QLatin1String("--topn")) {
    tuning.topGaussians = value().toInt(&ok);
  } else if (arg == QLatin1String("--warp")) {
    tuning.warpFactor = value().toDouble(&ok);
  } else if (arg == QLatin1String("--speaker-warps")) {
    tuning.speakerWarpFactors.clear();
    for (const QString& factor : value().split(',', Qt::SkipEmptyParts)) {
      tuning.speakerWarpFactors.push_back(factor.toDouble(&ok));
      if (!ok) break;
    }
  } else {
    return TuningOption::NotOne;
  }
  return ok ? TuningOption::Taken : TuningOption::BadValue;
}
