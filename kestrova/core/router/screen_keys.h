/*
 * Gives each screen one compile-time key, shared by everything that includes the header. What
 * travels through the router is the key's text: matchLocation() or a screen chooser puts name()
 * into RouteMatch::screen, and RouterView passes that match to the ScreenRegistry. Two keys must
 * therefore not share a text, or their matches could not be told apart.
 */
#pragma once

#include "brenk_common/navigation/screen_key.h"

// The program's screens by key: the route table names them and each area registers its factory
// under the same constant.
namespace kestrova::screens {

inline constexpr brenk::ScreenKey kAnalyticsScreen{"AnalyticsScreen"};
inline constexpr brenk::ScreenKey kAssessmentDetailScreen{"AssessmentDetailScreen"};
inline constexpr brenk::ScreenKey kClaimsScreen{"ClaimsScreen"};
inline constexpr brenk::ScreenKey kCustomerQuoteDetailScreen{"CustomerQuoteDetailScreen"};
inline constexpr brenk::ScreenKey kDashboardScreen{"DashboardScreen"};
inline constexpr brenk::ScreenKey kEventDetailScreen{"EventDetailScreen"};
inline constexpr brenk::ScreenKey kFilePreviewScreen{"FilePreviewScreen"};
inline constexpr brenk::ScreenKey kGlobalFilesScreen{"GlobalFilesScreen"};
inline constexpr brenk::ScreenKey kLoginScreen{"LoginScreen"};
inline constexpr brenk::ScreenKey kOAuthCallbackHandler{"OAuthCallbackHandler"};
inline constexpr brenk::ScreenKey kPolicyDetailScreen{"PolicyDetailScreen"};
inline constexpr brenk::ScreenKey kPostSignInLandingScreen{"PostSignInLandingScreen"};
inline constexpr brenk::ScreenKey kProfileScreen{"ProfileScreen"};
// Also shown for "/properties/:propertyId" when no property came with the navigation.
inline constexpr brenk::ScreenKey kPropertiesScreen{"PropertiesScreen"};
inline constexpr brenk::ScreenKey kPropertyDetailScreen{"PropertyDetailScreen"};
inline constexpr brenk::ScreenKey kQuoteRequestDetailScreen{"QuoteRequestDetailScreen"};
inline constexpr brenk::ScreenKey kRecordDetailScreen{"RecordDetailScreen"};
inline constexpr brenk::ScreenKey kRecordsScreen{"RecordsScreen"};
inline constexpr brenk::ScreenKey kReportEditScreen{"ReportEditScreen"};
inline constexpr brenk::ScreenKey kScheduleScreen{"ScheduleScreen"};
inline constexpr brenk::ScreenKey kSettingsScreen{"SettingsScreen"};
inline constexpr brenk::ScreenKey kShareResolverScreen{"ShareResolverScreen"};
inline constexpr brenk::ScreenKey kSignupScreen{"SignupScreen"};
// Reached from the plain assessment route as well, when the passed assessment has the tender
// category.
inline constexpr brenk::ScreenKey kTenderAssessmentDetailScreen{"TenderAssessmentDetailScreen"};
inline constexpr brenk::ScreenKey kTicketDetailScreen{"TicketDetailScreen"};
inline constexpr brenk::ScreenKey kTicketsScreen{"TicketsScreen"};
inline constexpr brenk::ScreenKey kVoiceRecordingScreen{"VoiceRecordingScreen"};

// Screens that are not routes of their own.
inline constexpr brenk::ScreenKey kNotFoundScreen{"NotFoundScreen"};
// Chosen when neither the extra nor the id parameter yields an assessment.
inline constexpr brenk::ScreenKey kAssessmentNotFoundScreen{"AssessmentNotFoundScreen"};
// Stands in on "/file-preview" when the extra holds no item that the installed test accepts.
inline constexpr brenk::ScreenKey kFilePreviewUnavailableScreen{"FilePreviewUnavailableScreen"};

}  // namespace kestrova::screens
