// The level cleanup's deletion of unprotected objects over the object lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/init.h"
#include "tests/objects/objects_fixture.h"

using namespace objtest;

namespace {

TEST_F(ObjectsTest, CleanupDeletesUnprotectedObjectsAndReportsTheProtectedOnes) {
  // Every list: unprotected, protected, unprotected; a suspended pair on top of SuspendedList.
  std::vector<CTraced*> kept;
  int id = 0;
  for (CGameObject** list : Lists()) {
    new CTraced(list, ++id);
    CTraced* p = new CTraced(list, ++id);
    p->mStateFlags |= OBJ_PROTECTED;
    kept.push_back(p);
    new CTraced(list, ++id);
  }
  CTraced* far = new CTraced(&BaddyList, ++id);
  far->Suspend(&BaddyList);
  const std::string farDeleted = "D" + std::to_string(far->mId);
  CTraced* farKept = new CTraced(&BaddyList, ++id);
  farKept->mStateFlags |= OBJ_PROTECTED;
  farKept->Suspend(&BaddyList);

  Init_CheckLeftovers();

  // Only the protected objects are left, each alone in its list with clean links.
  int list = 0;
  for (CGameObject** head : Lists()) {
    std::vector<CGameObject*> expect{kept[list]};
    if (head == &SuspendedList) expect.insert(expect.begin(), farKept);
    EXPECT_EQ(Members(*head), expect) << list;
    for (CGameObject* o : Members(*head)) EXPECT_EQ(o->mPrev, o == *head ? nullptr : *head);
    list++;
  }
  EXPECT_EQ(std::count_if(Trace.begin(), Trace.end(), [](const std::string& t) { return t[0] == 'D'; }), 15);
  EXPECT_NE(std::find(Trace.begin(), Trace.end(), farDeleted), Trace.end());

  const std::string log = Log();
  size_t at = 0;
  for (const char* name : {"MechList", "CameraList", "BaddyList", "BackgroundList", "EnvironmentalObjectList",
                           "PowerUpList", "SuspendedList"}) {
    const size_t found = log.find(std::string("Leftover protected members of ") + name, at);
    EXPECT_NE(found, std::string::npos) << name;
    at = found;
  }

  // With the protection gone, the next cleanup empties every list and reports nothing more.
  for (CTraced* p : kept) p->mStateFlags &= ~OBJ_PROTECTED;
  farKept->mStateFlags &= ~OBJ_PROTECTED;
  const size_t before = Log().size();
  Init_CheckLeftovers();
  for (CGameObject** head : Lists()) EXPECT_EQ(*head, nullptr);
  EXPECT_EQ(Log().find("Leftover", before), std::string::npos);
}

}  // namespace
