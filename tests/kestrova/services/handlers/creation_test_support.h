#pragma once

#include <QVariant>
#include <memory>
#include <vector>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/event.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "tests/brenk_common/providers/session_test_support.h"

namespace testsupport {

// Ann signed in against the stand-in, in company "c-1" with two colleagues (Bob and Cy), and a
// navigation that records where the program was sent.
class CreationSessionTest : public SessionTest {
 protected:
  struct Push {
    QString path;
    QVariant extra;
  };

  // The fields in `extra` are merged over the defaults, so a test can replace "firstName" or add a
  // field of its own. The pool user has to exist before its record is looked up, and signing in
  // comes last so that the users and roles are already stored.
  void signInAnn(brenk::Json extra = brenk::Json::object()) {
    addPoolUser(kAnn, brenk::Json::object());
    brenk::Json fields{{"firstName", "Ann"}, {"lastName", "Lee"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) fields[it.key()] = it.value();
    // Known by its sign-in subject, as the service routes find the caller.
    const auto pooled = standin().identity().userRecord(kAnn);
    // Written after the merge, so the pool's subject wins over a "cognitoId" passed in `extra`.
    if (pooled) fields["cognitoId"] = (*pooled)["sub"];
    addServiceUser("u-ann", kAnn, fields);
    addServiceUser("u-bob", kBob, {{"firstName", "Bob"}, {"lastName", "Marsh"}});
    addServiceUser("u-cy", "cy@example.test", {{"firstName", "Cy"}});
    standin().store().put("users", "c-1", {{"id", "c-1"}, {"firstName", "Harbour Builders"}, {"userType", "COMPANY"}});
    for (const char* user : {"u-ann", "u-bob", "u-cy"}) {
      const std::string id = std::string("er-") + user;
      // One role record per user, keyed for example "er-u-ann"; Ann gets OWNER and the two
      // colleagues USER.
      standin().store().put("entity-user-roles", id,
                            {{"id", id},
                             {"user", {{"id", user}}},
                             {"entity", {{"id", "c-1"}}},
                             {"role", std::string(user) == "u-ann" ? "OWNER" : "USER"},
                             {"userRoleType", "ENTITY"},
                             {"status", "ACTIVE"}});
    }
    signIn(kAnn);
  }

  brenk::ScreenNavigation recordingNavigation() {
    brenk::ScreenNavigation nav;
    // Both callbacks capture the fixture, so the navigation must not be called after the test
    // object is gone.
    nav.push = [this](const QString& path, const QVariant& extra) { pushes_.push_back({path, extra}); };
    nav.go = [this](const QString& path) { gone_.push_back(path); };
    return nav;
  }

  static std::shared_ptr<brenk::Property> property(std::optional<QString> country) {
    auto p = std::make_shared<brenk::Property>(QStringLiteral("p-1"));
    p->name = QStringLiteral("Harbour House");
    p->address = QStringLiteral("12 Harbour Rd");
    p->country = std::move(country);
    return p;
  }

  // Without an object id the photo gets no S3 object and `key` is ignored. With id "abc" and no
  // key, the key becomes "content/sha256/abc".
  static std::shared_ptr<brenk::ClaimPhoto> photo(const QString& id, std::optional<QString> objectId,
                                                  std::optional<QString> name = {}, std::optional<QString> key = {}) {
    auto photo = std::make_shared<brenk::ClaimPhoto>(id);
    photo->name = std::move(name);
    if (objectId) {
      photo->s3Object = std::make_shared<brenk::S3Object>(*objectId);
      photo->s3Object->key = key.value_or(QStringLiteral("content/sha256/") + *objectId);
    }
    return photo;
  }

  std::vector<standin::RecordedRequest> sent(const std::string& method, const std::string& path) {
    return standin().requests(method, path);
  }

  // Filled in call order by the navigation from recordingNavigation; pushes and goes are kept
  // apart, so their order relative to each other is not recorded.
  std::vector<Push> pushes_;
  std::vector<QString> gone_;
};

}  // namespace testsupport
