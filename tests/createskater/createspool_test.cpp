/*
 * Checks the queue that loads a custom skater's bitmaps one at a time. The first two tests fill
 * GCreateSpooler by hand and look only at its entries; the others run Start and Spooler_Create
 * first, and the last three let a skater made with Make(1) queue its own loads. A request waits in
 * mEntries, moves to mCurrent when Update starts it, and reaches the skater's names and pixels in
 * a later Update.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fileio.h"
#include "core/spoolmanager.h"
#include "createskater/createspool.h"
#include "tests/createskater/custom_fixture.h"

namespace {

using namespace qvtest;

class CreateSpool : public CustomSkaterTest {
 protected:
  // Runs the queue until it reports nothing loading or pending; gives the calls it took.
  int Drain(int limit = 2000) {
    for (int n = 1; n <= limit; n++)
      if (GCreateSpooler.Update()) return n;
    // Callers test for a result above 0, so a queue that is still busy at the limit fails them.
    return -1;
  }
  // Counts waiting requests only: the file being loaded has left mEntries for mCurrent, so one
  // request followed by one Update gives 0 here while mBusy is 1.
  static int Pending() {
    int n = 0;
    for (const SCreateSpoolEntry& e : GCreateSpooler.mEntries) n += e.free ? 0 : 1;
    return n;
  }
};

TEST_F(CreateSpool, ANewerChoiceForAWaitingTextureReplacesItsFile) {
  GCreateSpooler.Add(10, "first.bmp", 2, 7, 1, nullptr);
  GCreateSpooler.Add(11, "other.bmp", 2, 8, 0, nullptr);
  // Texture 10 of part 2 still waits in entry 0, so this call renames that entry; its set id 9 and
  // partial 0 are ignored.
  GCreateSpooler.Add(10, "second.bmp", 2, 9, 0, nullptr);
  // The same texture in another texture part is a load of its own.
  GCreateSpooler.Add(10, "third.bmp", 3, 9, 0, nullptr);
  ASSERT_EQ(Pending(), 3);
  const SCreateSpoolEntry& e = GCreateSpooler.mEntries[0];
  EXPECT_STREQ(e.fileName, "second.bmp");
  EXPECT_EQ(e.setId, 7);  // only the name changes
  EXPECT_EQ(e.partial, 1);
  EXPECT_STREQ(GCreateSpooler.mEntries[1].fileName, "other.bmp");
  EXPECT_EQ(GCreateSpooler.FirstFree(), 3);
}

TEST_F(CreateSpool, CompactingKeepsTheOrderAndTheQueueHoldsSixtyFour) {
  for (int i = 0; i < CREATESPOOL_ENTRIES; i++) {
    char name[16];
    snprintf(name, sizeof(name), "t%02d.bmp", i);
    GCreateSpooler.Add(uint32_t(100 + i), name, 0, i, 0, nullptr);
  }
  EXPECT_EQ(GCreateSpooler.FirstFree(), -1);
  GCreateSpooler.Add(999, "extra.bmp", 0, 0, 0, nullptr);
  EXPECT_NE(Log().find("Too many spooler entries"), std::string::npos);
  EXPECT_EQ(Pending(), CREATESPOOL_ENTRIES);
  for (const SCreateSpoolEntry& e : GCreateSpooler.mEntries) EXPECT_NE(e.checksum, 999u);
  // Holes close up in queue order.
  GCreateSpooler.mEntries[0].free = 1;
  GCreateSpooler.mEntries[10].free = 1;
  GCreateSpooler.Compact();
  // Without old entries 0 and 10, old 1 to 9 land in 0 to 8, old 11 (checksum 111) in 9 and old 63
  // (checksum 163) in 61.
  EXPECT_EQ(GCreateSpooler.mEntries[0].checksum, 101u);
  EXPECT_EQ(GCreateSpooler.mEntries[9].checksum, 111u);
  EXPECT_EQ(GCreateSpooler.mEntries[61].checksum, 163u);
  EXPECT_EQ(GCreateSpooler.mEntries[62].free, 1);
  EXPECT_EQ(GCreateSpooler.FirstFree(), 62);
  GCreateSpooler.Reset();
  EXPECT_EQ(GCreateSpooler.FirstFree(), 0);
  EXPECT_EQ(GCreateSpooler.mBusy, 0);
}

TEST_F(CreateSpool, AnIdleEmptyQueueReportsDoneAndChangesNothing) {
  Start();
  Spooler_Create();
  FileIO_SetSubDir("data2\\");
  EXPECT_EQ(GCreateSpooler.Update(), 1);
  EXPECT_EQ(GCreateSpooler.mBusy, 0);
  EXPECT_EQ(pSpoolManager->mCount, 0);
  EXPECT_EQ(FileIO_GetSubDir(), std::string("data2\\"));
  FileIO_SetSubDir("");
}

TEST_F(CreateSpool, AFileBeingLoadedIsNotReplacedAndTheNewestChoiceArrivesLast) {
  Start();
  Spooler_Create();
  CCustomSkater* skater = Make(1);
  skater->ApplyTexture(Tex(T_CHEST), "chestaa0.bmp", 0, TEXPART_CHEST, 2, 0);
  EXPECT_EQ(GCreateSpooler.Update(), 0);  // started
  ASSERT_EQ(GCreateSpooler.mBusy, 1);
  EXPECT_STREQ(GCreateSpooler.mCurrent.fileName, "chestaa0.bmp");
  EXPECT_EQ(Pending(), 0);
  // The first file is already in mCurrent, so this choice for the same texture and part becomes a
  // new entry and renames nothing.
  skater->ApplyTexture(Tex(T_CHEST), "chestln0.bmp", 0, TEXPART_CHEST, 4, 0);
  EXPECT_EQ(Pending(), 1);
  // Each call finishes at most one file: the first one arrives, the second starts.
  int calls = 0;
  // Stops once mCurrent names another file or nothing is loading, when only the first bitmap has
  // been applied; the call limit keeps a stuck load from hanging the test.
  while (GCreateSpooler.mBusy && strcmp(GCreateSpooler.mCurrent.fileName, "chestaa0.bmp") == 0 && calls < 2000) {
    EXPECT_EQ(GCreateSpooler.Update(), 0);
    calls++;
  }
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_CHEST], "chestaa0.bmp");
  EXPECT_EQ(Pixel(T_CHEST), Index("chestaa0.bmp"));
  EXPECT_GT(Drain(), 0);
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_CHEST], "chestln0.bmp");
  EXPECT_EQ(Pixel(T_CHEST), Index("chestln0.bmp"));
  EXPECT_EQ(Pixel(T_PELVIS), Index("chestln0.bmp"));
  // And done it stays done.
  EXPECT_EQ(GCreateSpooler.Update(), 1);
  EXPECT_EQ(FileIO_GetSubDir(), std::string(""));
  delete skater;
}

TEST_F(CreateSpool, ASkaterDressedThroughTheQueueGetsEveryTextureWhenItArrives) {
  Start();
  Spooler_Create();
  CCustomSkater* skater = Make(1);
  // Set 1 is a head with a cap, set 3 a torso without a forearm bitmap. Skin tone 2 turns
  // headskb1.bmp into headskb3.bmp: the digit is the tone plus one.
  Dress(skater, 1, 3, 2);
  // Nothing is applied before it is loaded.
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_HEAD], "NONE");
  EXPECT_EQ(Pending(), 8);  // head, cap, chest, upper arm, hand, thigh, shin, shoe; no forearm
  // The first call only starts a file and each later one finishes at most one, so eight files take
  // nine calls or more.
  EXPECT_GT(Drain(), 8);
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_HEAD], "headskb3.bmp");
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_CAP], "capblue0.bmp");
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_CHEST], "chestlg0.bmp");
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_HAND], "handopn3.bmp");
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_SHOE], "shoeskt0.bmp");
  EXPECT_EQ(Pixel(T_HEAD), Index("headskb3.bmp"));
  EXPECT_EQ(Pixel(T_SHIN), Index("shinsoc0.bmp"));
  ASSERT_NE(skater->mPalettes[TEXPART_CAP], nullptr);
  int32_t h, s, v;
  skater->GetAverageHsv(TEXPART_CAP, 0, &h, &s, &v);
  // The cap's colour is 248, 0, 40: 60 * (0 - 40) / 248 is about -9.7 degrees, which wraps to 350.
  EXPECT_EQ(h, 350);
  delete skater;
}

TEST_F(CreateSpool, LoadsOfASkaterDeletedMeanwhileAreDropped) {
  Start();
  Spooler_Create();
  CCustomSkater* skater = Make(1);
  Dress(skater, 0, 2, 0);
  ASSERT_GT(Pending(), 2);
  EXPECT_EQ(GCreateSpooler.Update(), 0);  // one load under way
  delete skater;
  EXPECT_EQ(Pending(), 0);
  // The load under way is outside mEntries, so its skater pointer has to be cleared as well, or
  // the arriving file would be applied to a deleted object.
  EXPECT_EQ(GCreateSpooler.mCurrent.skater, nullptr);
  EXPECT_GT(Drain(), 0);
  EXPECT_EQ(GCreateSpooler.Update(), 1);
}

}  // namespace
