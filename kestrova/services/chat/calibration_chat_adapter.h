#pragma once

#include <QString>

#include "brenk_common/services/chat/chat_domain_adapter.h"

namespace kestrova {

// The assistant's adapter for the rate-book calibration tab of one rate scope ("company" or
// "user"): the agent extracts prices from staged files into that scope's rate book and keeps its
// memories. Text input only.
class CalibrationChatAdapter : public brenk::ChatDomainAdapter {
 public:
  explicit CalibrationChatAdapter(QString rateScope);

  const QString& rateScope() const { return rateScope_; }

  QString sessionKey() const override { return QStringLiteral("calibration:") + rateScope_; }
  brenk::ChatSessionParams sessionParams() const override;
  // Created rates reload the rate book; memory tools reload the scope's memories.
  void onToolCompleted(brenk::ProviderContainer& container, const QString& toolName) override;
  QWidget* buildSpeechInput(bool enabled, brenk::ChatSpeechResult onResult) override;
  bool supportsSpeechInput() const override { return false; }

 private:
  QString rateScope_;
};

}  // namespace kestrova
