#include "brenk_common/models/enums/activity_action.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using A = ActivityAction;
constexpr std::array<WireEntry<A>, 73> kTable{{
    {A::userRegistered, "USER_REGISTERED", "userRegistered"},
    {A::userUpdatedProfile, "USER_UPDATED_PROFILE", "userUpdatedProfile"},
    {A::userChangedPassword, "USER_CHANGED_PASSWORD", "userChangedPassword"},
    {A::userEmailVerified, "USER_EMAIL_VERIFIED", "userEmailVerified"},
    {A::userAccountDeleted, "USER_ACCOUNT_DELETED", "userAccountDeleted"},
    {A::userPreferencesUpdated, "USER_PREFERENCES_UPDATED", "userPreferencesUpdated"},
    {A::userLoggedIn, "USER_LOGGED_IN", "userLoggedIn"},
    {A::userLoggedOut, "USER_LOGGED_OUT", "userLoggedOut"},
    {A::userPasswordResetRequested, "USER_PASSWORD_RESET_REQUESTED", "userPasswordResetRequested"},
    {A::userMfaEnabled, "USER_MFA_ENABLED", "userMfaEnabled"},
    {A::userMfaDisabled, "USER_MFA_DISABLED", "userMfaDisabled"},
    {A::userLoginFailed, "USER_LOGIN_FAILED", "userLoginFailed"},
    {A::userLockedOut, "USER_LOCKED_OUT", "userLockedOut"},
    {A::propertyCreated, "PROPERTY_CREATED", "propertyCreated"},
    {A::propertyUpdated, "PROPERTY_UPDATED", "propertyUpdated"},
    {A::propertyDeleted, "PROPERTY_DELETED", "propertyDeleted"},
    {A::propertyDocumentAdded, "PROPERTY_DOCUMENT_ADDED", "propertyDocumentAdded"},
    {A::propertyDocumentRemoved, "PROPERTY_DOCUMENT_REMOVED", "propertyDocumentRemoved"},
    {A::propertyShared, "PROPERTY_SHARED", "propertyShared"},
    {A::caseCreated, "CASE_CREATED", "caseCreated"},
    {A::caseUpdated, "CASE_UPDATED", "caseUpdated"},
    {A::caseClosed, "CASE_CLOSED", "caseClosed"},
    {A::caseReopened, "CASE_REOPENED", "caseReopened"},
    {A::caseAssigned, "CASE_ASSIGNED", "caseAssigned"},
    {A::casePriorityChanged, "CASE_PRIORITY_CHANGED", "casePriorityChanged"},
    {A::eventCreated, "EVENT_CREATED", "eventCreated"},
    {A::eventUpdated, "EVENT_UPDATED", "eventUpdated"},
    {A::eventDeleted, "EVENT_DELETED", "eventDeleted"},
    {A::eventStatusChanged, "EVENT_STATUS_CHANGED", "eventStatusChanged"},
    {A::eventAssigned, "EVENT_ASSIGNED", "eventAssigned"},
    {A::uploadedPhotos, "UPLOADED_PHOTOS", "uploadedPhotos"},
    {A::deletedPhotos, "DELETED_PHOTOS", "deletedPhotos"},
    {A::photosAnalyzed, "PHOTOS_ANALYZED", "photosAnalyzed"},
    {A::photosTagged, "PHOTOS_TAGGED", "photosTagged"},
    {A::photosShared, "PHOTOS_SHARED", "photosShared"},
    {A::scheduledAssessment, "SCHEDULED_ASSESSMENT", "scheduledAssessment"},
    {A::cancelledAssessment, "CANCELLED_ASSESSMENT", "cancelledAssessment"},
    {A::rescheduledAssessment, "RESCHEDULED_ASSESSMENT", "rescheduledAssessment"},
    {A::completedAssessment, "COMPLETED_ASSESSMENT", "completedAssessment"},
    {A::assessmentFeedbackProvided, "ASSESSMENT_FEEDBACK_PROVIDED", "assessmentFeedbackProvided"},
    {A::assessmentExported, "ASSESSMENT_EXPORTED", "assessmentExported"},
    {A::damageItemCreated, "DAMAGE_ITEM_CREATED", "damageItemCreated"},
    {A::damageItemUpdated, "DAMAGE_ITEM_UPDATED", "damageItemUpdated"},
    {A::damageItemDeleted, "DAMAGE_ITEM_DELETED", "damageItemDeleted"},
    {A::damageItemCategorized, "DAMAGE_ITEM_CATEGORIZED", "damageItemCategorized"},
    {A::damageItemSeverityChanged, "DAMAGE_ITEM_SEVERITY_CHANGED", "damageItemSeverityChanged"},
    {A::lineItemCreated, "LINE_ITEM_CREATED", "lineItemCreated"},
    {A::lineItemUpdated, "LINE_ITEM_UPDATED", "lineItemUpdated"},
    {A::lineItemDeleted, "LINE_ITEM_DELETED", "lineItemDeleted"},
    {A::lineItemApproved, "LINE_ITEM_APPROVED", "lineItemApproved"},
    {A::lineItemRejected, "LINE_ITEM_REJECTED", "lineItemRejected"},
    {A::generatedReport, "GENERATED_REPORT", "generatedReport"},
    {A::completedReport, "COMPLETED_REPORT", "completedReport"},
    {A::downloadedReport, "DOWNLOADED_REPORT", "downloadedReport"},
    {A::sharedReport, "SHARED_REPORT", "sharedReport"},
    {A::reportCommented, "REPORT_COMMENTED", "reportCommented"},
    {A::reportApproved, "REPORT_APPROVED", "reportApproved"},
    {A::reportRejected, "REPORT_REJECTED", "reportRejected"},
    {A::userRoleAssigned, "USER_ROLE_ASSIGNED", "userRoleAssigned"},
    {A::userRoleRevoked, "USER_ROLE_REVOKED", "userRoleRevoked"},
    {A::systemSettingsUpdated, "SYSTEM_SETTINGS_UPDATED", "systemSettingsUpdated"},
    {A::systemMaintenancePerformed, "SYSTEM_MAINTENANCE_PERFORMED", "systemMaintenancePerformed"},
    {A::userBulkImported, "USER_BULK_IMPORTED", "userBulkImported"},
    {A::dataExported, "DATA_EXPORTED", "dataExported"},
    {A::materialItemCreated, "MATERIAL_ITEM_CREATED", "materialItemCreated"},
    {A::materialItemUpdated, "MATERIAL_ITEM_UPDATED", "materialItemUpdated"},
    {A::materialItemDeleted, "MATERIAL_ITEM_DELETED", "materialItemDeleted"},
    {A::materialItemPriced, "MATERIAL_ITEM_PRICED", "materialItemPriced"},
    {A::entityCreated, "ENTITY_CREATED", "entityCreated"},
    {A::entityUpdated, "ENTITY_UPDATED", "entityUpdated"},
    {A::entityDeleted, "ENTITY_DELETED", "entityDeleted"},
    {A::entityMemberAdded, "ENTITY_MEMBER_ADDED", "entityMemberAdded"},
    {A::entityMemberRemoved, "ENTITY_MEMBER_REMOVED", "entityMemberRemoved"},
}};

}  // namespace

ActivityAction activityActionFromString(const std::optional<QString>& text) {
  return enumFromWire(kTable, text, A::userRegistered);
}

QString toWire(ActivityAction action) { return enumToWire(kTable, action); }

QString toString(ActivityAction action) { return enumTextForm(kTable, "ActivityAction", action); }

}  // namespace brenk
