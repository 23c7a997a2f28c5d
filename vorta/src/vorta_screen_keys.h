#pragma once

#include "brenk_common/navigation/screen_key.h"

// The module's screens by key: its route records name them and the host registers the module's
// page builders under the same constants.
namespace vorta::screens {

inline constexpr brenk::ScreenKey kTodaysTasksScreen{"VortaTodayScreen"};
inline constexpr brenk::ScreenKey kMyTasksScreen{"VortaMyTasksScreen"};
inline constexpr brenk::ScreenKey kProjectListScreen{"VortaProjectsScreen"};
inline constexpr brenk::ScreenKey kFilePreviewScreen{"VortaFilePreviewScreen"};
inline constexpr brenk::ScreenKey kProjectDetailScreen{"VortaProjectDetailScreen"};
inline constexpr brenk::ScreenKey kIssueDetailScreen{"VortaIssueDetailScreen"};
inline constexpr brenk::ScreenKey kSettingsScreen{"VortaSettingsScreen"};
inline constexpr brenk::ScreenKey kProfileScreen{"VortaProfileScreen"};
inline constexpr brenk::ScreenKey kLoginScreen{"VortaLoginScreen"};

}  // namespace vorta::screens
