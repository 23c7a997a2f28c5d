/*
 * Keeps one weak entry per assessment id, so the assistant can reach an open workspace without
 * keeping it alive. A lookup gives null both for an unknown id and for a link that has died.
 */
#include "kestrova/services/chat/assessment_workspace_link.h"

namespace kestrova {

void AssessmentWorkspaceLinks::registerLink(const QString& assessmentId,
                                            const std::shared_ptr<AssessmentWorkspaceLink>& link) {
  links_.insert(assessmentId, link);
}

void AssessmentWorkspaceLinks::unregisterLink(const QString& assessmentId, const AssessmentWorkspaceLink* link) {
  const auto found = links_.constFind(assessmentId);
  if (found == links_.constEnd()) return;
  const std::shared_ptr<AssessmentWorkspaceLink> current = found->lock();
  // A dead entry goes whoever asks, a live one only for its own link. If B registered over A, A's
  // late call finds B and leaves it.
  if (!current || current.get() == link) links_.remove(assessmentId);
}

std::shared_ptr<AssessmentWorkspaceLink> AssessmentWorkspaceLinks::lookup(const QString& assessmentId) const {
  return links_.value(assessmentId).lock();
}

const brenk::Provider<std::shared_ptr<AssessmentWorkspaceLinks>> assessmentWorkspaceLinksProvider(
    QStringLiteral("assessmentWorkspaceLinksProvider"),
    [](brenk::Ref&) { return std::make_shared<AssessmentWorkspaceLinks>(); }, brenk::Lifetime::KeepAlive);

}  // namespace kestrova
