#pragma once

#include <QColor>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

namespace brenk {
struct ThemeData;
}

namespace kestrova {

// How likely a score (0 to 100) says an image is genuine.
enum class AuthenticityBand { likelyGenuine, possiblyAltered, likelyGenerated, notAnalysed };

// Above 90 genuine, above 70 possibly altered, else generated; no score: not analysed.
AuthenticityBand authenticityBand(std::optional<double> score);
QString authenticityVerdict(AuthenticityBand band);
QString authenticitySentence(AuthenticityBand band);
QStringList authenticityRecommendations(AuthenticityBand band);
QColor authenticityColor(const brenk::ThemeData& theme, AuthenticityBand band);
// The integer part and "%" (90.5 → "90%"); "Not analysed" without a score.
QString authenticityScoreText(std::optional<double> score);

// How likely a photo is to be genuine, with a verdict, details, recommendations and the two
// actions that settle it by hand. Each action starts its callback and closes at once.
class ImageAuthenticityDialog : public QDialog {
  Q_OBJECT

 public:
  ImageAuthenticityDialog(std::optional<double> authenticityScore, bool isVerified, QString uploadedBy,
                          QString uploadDate, std::function<void()> onVerify, std::function<void()> onFlag,
                          QWidget* parent = nullptr);
};

}  // namespace kestrova
