#pragma once

#include <QCoroTask>
#include <QWidget>
#include <memory>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/team/user_role_team_panel.h"
#include "kestrova/services/providers/records_providers.h"
#include "kestrova/widgets/share/share_dialog.h"

namespace kestrova {

// The people part of a record's share dialog: who holds a role on the record's file, managed by
// its owners and admins.
UserRoleTeamTexts recordShareTexts();

// Shares the record's file with the user: a user who already holds a role gets the role changed,
// anyone else an invitation; then the record is noted on the user's account.
QCoro::Task<> shareRecordWithUser(std::shared_ptr<brenk::AssessmentFile> file, brenk::User user, brenk::Role role);
// Takes the role away (nothing for a role without a user) and the record off the user's account.
QCoro::Task<> removeRecordFromUser(std::shared_ptr<brenk::AssessmentFile> file, std::shared_ptr<brenk::UserRole> userRole);

// The link part for the record's file id: restricted links, and a public link whose state is read
// at most once per dialog.
ShareLinkSection recordShareLinkSection(std::shared_ptr<brenk::HttpClientWrapper> http, QString fileId);

// Opens the share dialog of the record (people, and the link part when it has a file id) and
// completes once it is open; when it closes the records list is read again.
QCoro::Task<> showRecordShareDialog(QWidget* context, brenk::ProviderContainer& container, RecordItem record);

}  // namespace kestrova
