/*
 * Translates activity log actions between the service's codes, the enum and a text form for
 * display or logs. One constant table feeds all three conversions, so an action's code and name
 * are changed in a single place. Incoming text passes through activityActionFromString to a value,
 * and toWire takes that value back to the code. The functions keep no state and can be called in
 * any order. Reading does not report failure: text that matches no code still yields a valid
 * action.
 */
#include "brenk_common/models/enums/activity_action.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

// A row holds the enum value, the code exchanged with the service and the name used in the text
// form. The array size must grow with each added row, since one row more than 73 does not compile.
// Word order differs between codes: DELETED_PHOTOS puts the verb first and PHOTOS_TAGGED puts it
// last, just as GENERATED_REPORT differs from REPORT_APPROVED. A new code therefore has to be
// copied exactly as the service spells it, not composed from a pattern. A value added to the enum
// needs its row here too, or the conversions have nothing to find for it.
constexpr std::array<WireEntry<ActivityAction>, 73> kActivityActionTable{{
    {ActivityAction::userRegistered, "USER_REGISTERED", "userRegistered"},
    {ActivityAction::userUpdatedProfile, "USER_UPDATED_PROFILE", "userUpdatedProfile"},
    {ActivityAction::userChangedPassword, "USER_CHANGED_PASSWORD", "userChangedPassword"},
    {ActivityAction::userEmailVerified, "USER_EMAIL_VERIFIED", "userEmailVerified"},
    {ActivityAction::userAccountDeleted, "USER_ACCOUNT_DELETED", "userAccountDeleted"},
    {ActivityAction::userPreferencesUpdated, "USER_PREFERENCES_UPDATED", "userPreferencesUpdated"},
    {ActivityAction::userLoggedIn, "USER_LOGGED_IN", "userLoggedIn"},
    {ActivityAction::userLoggedOut, "USER_LOGGED_OUT", "userLoggedOut"},
    {ActivityAction::userPasswordResetRequested, "USER_PASSWORD_RESET_REQUESTED", "userPasswordResetRequested"},
    {ActivityAction::userMfaEnabled, "USER_MFA_ENABLED", "userMfaEnabled"},
    {ActivityAction::userMfaDisabled, "USER_MFA_DISABLED", "userMfaDisabled"},
    {ActivityAction::userLoginFailed, "USER_LOGIN_FAILED", "userLoginFailed"},
    {ActivityAction::userLockedOut, "USER_LOCKED_OUT", "userLockedOut"},
    {ActivityAction::propertyCreated, "PROPERTY_CREATED", "propertyCreated"},
    {ActivityAction::propertyUpdated, "PROPERTY_UPDATED", "propertyUpdated"},
    {ActivityAction::propertyDeleted, "PROPERTY_DELETED", "propertyDeleted"},
    {ActivityAction::propertyDocumentAdded, "PROPERTY_DOCUMENT_ADDED", "propertyDocumentAdded"},
    {ActivityAction::propertyDocumentRemoved, "PROPERTY_DOCUMENT_REMOVED", "propertyDocumentRemoved"},
    {ActivityAction::propertyShared, "PROPERTY_SHARED", "propertyShared"},
    {ActivityAction::caseCreated, "CASE_CREATED", "caseCreated"},
    {ActivityAction::caseUpdated, "CASE_UPDATED", "caseUpdated"},
    {ActivityAction::caseClosed, "CASE_CLOSED", "caseClosed"},
    {ActivityAction::caseReopened, "CASE_REOPENED", "caseReopened"},
    {ActivityAction::caseAssigned, "CASE_ASSIGNED", "caseAssigned"},
    {ActivityAction::casePriorityChanged, "CASE_PRIORITY_CHANGED", "casePriorityChanged"},
    {ActivityAction::eventCreated, "EVENT_CREATED", "eventCreated"},
    {ActivityAction::eventUpdated, "EVENT_UPDATED", "eventUpdated"},
    {ActivityAction::eventDeleted, "EVENT_DELETED", "eventDeleted"},
    {ActivityAction::eventStatusChanged, "EVENT_STATUS_CHANGED", "eventStatusChanged"},
    {ActivityAction::eventAssigned, "EVENT_ASSIGNED", "eventAssigned"},
    {ActivityAction::uploadedPhotos, "UPLOADED_PHOTOS", "uploadedPhotos"},
    {ActivityAction::deletedPhotos, "DELETED_PHOTOS", "deletedPhotos"},
    {ActivityAction::photosAnalyzed, "PHOTOS_ANALYZED", "photosAnalyzed"},
    {ActivityAction::photosTagged, "PHOTOS_TAGGED", "photosTagged"},
    {ActivityAction::photosShared, "PHOTOS_SHARED", "photosShared"},
    {ActivityAction::scheduledAssessment, "SCHEDULED_ASSESSMENT", "scheduledAssessment"},
    {ActivityAction::cancelledAssessment, "CANCELLED_ASSESSMENT", "cancelledAssessment"},
    {ActivityAction::rescheduledAssessment, "RESCHEDULED_ASSESSMENT", "rescheduledAssessment"},
    {ActivityAction::completedAssessment, "COMPLETED_ASSESSMENT", "completedAssessment"},
    {ActivityAction::assessmentFeedbackProvided, "ASSESSMENT_FEEDBACK_PROVIDED", "assessmentFeedbackProvided"},
    {ActivityAction::assessmentExported, "ASSESSMENT_EXPORTED", "assessmentExported"},
    {ActivityAction::damageItemCreated, "DAMAGE_ITEM_CREATED", "damageItemCreated"},
    {ActivityAction::damageItemUpdated, "DAMAGE_ITEM_UPDATED", "damageItemUpdated"},
    {ActivityAction::damageItemDeleted, "DAMAGE_ITEM_DELETED", "damageItemDeleted"},
    {ActivityAction::damageItemCategorized, "DAMAGE_ITEM_CATEGORIZED", "damageItemCategorized"},
    {ActivityAction::damageItemSeverityChanged, "DAMAGE_ITEM_SEVERITY_CHANGED", "damageItemSeverityChanged"},
    {ActivityAction::lineItemCreated, "LINE_ITEM_CREATED", "lineItemCreated"},
    {ActivityAction::lineItemUpdated, "LINE_ITEM_UPDATED", "lineItemUpdated"},
    {ActivityAction::lineItemDeleted, "LINE_ITEM_DELETED", "lineItemDeleted"},
    {ActivityAction::lineItemApproved, "LINE_ITEM_APPROVED", "lineItemApproved"},
    {ActivityAction::lineItemRejected, "LINE_ITEM_REJECTED", "lineItemRejected"},
    {ActivityAction::generatedReport, "GENERATED_REPORT", "generatedReport"},
    {ActivityAction::completedReport, "COMPLETED_REPORT", "completedReport"},
    {ActivityAction::downloadedReport, "DOWNLOADED_REPORT", "downloadedReport"},
    {ActivityAction::sharedReport, "SHARED_REPORT", "sharedReport"},
    {ActivityAction::reportCommented, "REPORT_COMMENTED", "reportCommented"},
    {ActivityAction::reportApproved, "REPORT_APPROVED", "reportApproved"},
    {ActivityAction::reportRejected, "REPORT_REJECTED", "reportRejected"},
    {ActivityAction::userRoleAssigned, "USER_ROLE_ASSIGNED", "userRoleAssigned"},
    {ActivityAction::userRoleRevoked, "USER_ROLE_REVOKED", "userRoleRevoked"},
    {ActivityAction::systemSettingsUpdated, "SYSTEM_SETTINGS_UPDATED", "systemSettingsUpdated"},
    {ActivityAction::systemMaintenancePerformed, "SYSTEM_MAINTENANCE_PERFORMED", "systemMaintenancePerformed"},
    {ActivityAction::userBulkImported, "USER_BULK_IMPORTED", "userBulkImported"},
    {ActivityAction::dataExported, "DATA_EXPORTED", "dataExported"},
    {ActivityAction::materialItemCreated, "MATERIAL_ITEM_CREATED", "materialItemCreated"},
    {ActivityAction::materialItemUpdated, "MATERIAL_ITEM_UPDATED", "materialItemUpdated"},
    {ActivityAction::materialItemDeleted, "MATERIAL_ITEM_DELETED", "materialItemDeleted"},
    {ActivityAction::materialItemPriced, "MATERIAL_ITEM_PRICED", "materialItemPriced"},
    {ActivityAction::entityCreated, "ENTITY_CREATED", "entityCreated"},
    {ActivityAction::entityUpdated, "ENTITY_UPDATED", "entityUpdated"},
    {ActivityAction::entityDeleted, "ENTITY_DELETED", "entityDeleted"},
    {ActivityAction::entityMemberAdded, "ENTITY_MEMBER_ADDED", "entityMemberAdded"},
    {ActivityAction::entityMemberRemoved, "ENTITY_MEMBER_REMOVED", "entityMemberRemoved"},
}};

}  // namespace

// The text "user_logged_in" gives userLoggedIn, while a missing text or a code absent from the
// table gives userRegistered. The caller cannot tell that fallback from a real registration, and
// the unmatched text is not kept. Code that must notice unknown actions has to look at the text
// before calling this.
ActivityAction activityActionFromString(const std::optional<QString>& text) {
  return enumFromWire(kActivityActionTable, text, ActivityAction::userRegistered);
}

// Writing gives the table's upper-case spelling whatever case was read: "entity_created" comes
// back as "ENTITY_CREATED". An unknown code that was read as the fallback is written as
// "USER_REGISTERED".
QString toWire(ActivityAction action) { return enumToWire(kActivityActionTable, action); }

// This form is not input for activityActionFromString: "ActivityAction.userLoggedIn" equals no
// code, so reading it back would give userRegistered. Use toWire for text that has to be read
// again.
QString toString(ActivityAction action) { return enumTextForm(kActivityActionTable, "ActivityAction", action); }

}  // namespace brenk
