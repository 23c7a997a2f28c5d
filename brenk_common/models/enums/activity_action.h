#pragma once

#include <QString>
#include <optional>

namespace brenk {

// What an entry of a user's activity log records. Each value is the lower camel case of its code.
enum class ActivityAction {
  userRegistered,
  userUpdatedProfile,
  userChangedPassword,
  userEmailVerified,
  userAccountDeleted,
  userPreferencesUpdated,
  userLoggedIn,
  userLoggedOut,
  userPasswordResetRequested,
  userMfaEnabled,
  userMfaDisabled,
  userLoginFailed,
  userLockedOut,
  propertyCreated,
  propertyUpdated,
  propertyDeleted,
  propertyDocumentAdded,
  propertyDocumentRemoved,
  propertyShared,
  caseCreated,
  caseUpdated,
  caseClosed,
  caseReopened,
  caseAssigned,
  casePriorityChanged,
  eventCreated,
  eventUpdated,
  eventDeleted,
  eventStatusChanged,
  eventAssigned,
  uploadedPhotos,
  deletedPhotos,
  photosAnalyzed,
  photosTagged,
  photosShared,
  scheduledAssessment,
  cancelledAssessment,
  rescheduledAssessment,
  completedAssessment,
  assessmentFeedbackProvided,
  assessmentExported,
  damageItemCreated,
  damageItemUpdated,
  damageItemDeleted,
  damageItemCategorized,
  damageItemSeverityChanged,
  lineItemCreated,
  lineItemUpdated,
  lineItemDeleted,
  lineItemApproved,
  lineItemRejected,
  generatedReport,
  completedReport,
  downloadedReport,
  sharedReport,
  reportCommented,
  reportApproved,
  reportRejected,
  userRoleAssigned,
  userRoleRevoked,
  systemSettingsUpdated,
  systemMaintenancePerformed,
  userBulkImported,
  dataExported,
  materialItemCreated,
  materialItemUpdated,
  materialItemDeleted,
  materialItemPriced,
  entityCreated,
  entityUpdated,
  entityDeleted,
  entityMemberAdded,
  entityMemberRemoved,
};

// The code in any case; none or an unknown code gives userRegistered.
ActivityAction activityActionFromString(const std::optional<QString>& text);
// The code, e.g. "USER_LOGGED_IN".
QString toWire(ActivityAction action);
// "ActivityAction.userLoggedIn"
QString toString(ActivityAction action);

}  // namespace brenk
