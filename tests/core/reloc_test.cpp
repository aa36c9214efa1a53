#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/fileio.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/reloc.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"
#include "tools/relocimage.h"

using relocimage::Relocation;

namespace {

constexpr uint32_t kBase = 0x0001C000u;  // low half above 0x8000: the high half rounds up

uint32_t WordAt(const uint8_t* code, uint32_t offset) {
  uint32_t v;
  memcpy(&v, code + offset, 4);
  return v;
}

std::string LogText() { return qvtest::ReadFile("QVPCERR.LOG"); }
bool Logged(const std::string& text) { return LogText().find(text) != std::string::npos; }

// What the test module's entry and functions saw.
SRelocModule* gEntered;
int gEntries, gUnloads, gCalls, gLastA, gLastB, gLastSlot;
void Slot2(int a, int b) { ++gCalls, gLastSlot = 2, gLastA = a, gLastB = b; }
void Slot5(int a, int b) { ++gCalls, gLastSlot = 5, gLastA = a, gLastB = b; }
void CountUnload() { ++gUnloads; }
void FullEntry(SRelocModule* m) {
  ++gEntries;
  gEntered = m;
  m->unload = CountUnload;
  m->functions[2] = Slot2;
}
void OtherEntry(SRelocModule* m) {
  ++gEntries;
  m->unload = CountUnload;
  m->functions[5] = Slot5;
}
// An entry that leaves the unload placeholder in place.
void BareEntry(SRelocModule* m) { ++gEntries; }

class RelocLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    gEntered = nullptr;
    gEntries = gUnloads = gCalls = gLastA = gLastB = gLastSlot = 0;
  }
  void Start(const std::vector<qvtest::PackFile>& files) {
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    FileIO_Init();
    FileIO_AllocBuffer();  // kept for the whole run, so pool figures compare
    inUse = MemBytesInUse[1];
  }
  static qvtest::PackFile Bin(const std::string& name, const std::vector<uint32_t>& words) {
    return {"data/", name + ".BIN", relocimage::CodeImage(words)};
  }
  static qvtest::PackFile Rel(const std::string& name, const std::vector<uint8_t>& list) {
    return {"data/", name + ".REL", list};
  }
  int32_t inUse = 0;
  qvtest::ScratchDir dir;
};

}  // namespace

TEST(RelocHash, NameHashIsTheCaseSensitiveUninvertedCrc) {
  EXPECT_EQ(Reloc_HashName(""), 0xFFFFFFFFu);
  EXPECT_EQ(Reloc_HashName("a"), 0x7D3BFBF0u);
  EXPECT_EQ(Reloc_HashName("A"), 0xCBD9F773u);
  EXPECT_EQ(Reloc_HashName("MOD"), 0x63FCF185u);
  EXPECT_EQ(Reloc_HashName("mod"), 0x8F778845u);
  EXPECT_EQ(Reloc_HashName("skater"), 0x89BEC583u);
  // The file layer's hash folds case first; this one does not.
  EXPECT_EQ(Reloc_HashName("mod"), FileIO_HashName("MOD"));
}

TEST(RelocRelocate, EachTypeChangesItsWordAsDescribed) {
  std::vector<uint8_t> code = relocimage::CodeImage({
      0x00000010,  // 0: a word pointing at offset 0x10
      0x3C010000,  // 4: high half of the address of offset 0x10
      0x24210010,  // 8: low half of it
      0x0C000004,  // 12: a jump to offset 0x10
      0x11111111,  // 16: left alone (the high half's value is not an entry)
      0xFFFFFFFC,  // 20: a word that wraps
  });
  std::vector<uint8_t> list = relocimage::RelocationList(
      {{RELOC_WORD, 0}, {RELOC_HIGH, 4, 0x10}, {RELOC_LOW, 8}, {RELOC_JUMP, 12}});
  // Type 0 at 20 is refused (its target lies outside), so it gets its own run below.
  ASSERT_TRUE(Reloc_Relocate(code.data(), (int32_t)code.size(), list.data(), (int32_t)list.size(), kBase, "t"));
  EXPECT_EQ(WordAt(code.data(), 0), 0x10 + kBase);
  // (0x10 + 0x1C000 + 0x8000) >> 16 = 2: rounded so that the sign-extended low half adds up.
  EXPECT_EQ(WordAt(code.data(), 4), 0x3C010002u);
  EXPECT_EQ(WordAt(code.data(), 8), 0x2421C010u);
  // The top 6 bits (the opcode) stay; the target becomes (base + 0x10) / 4.
  EXPECT_EQ(WordAt(code.data(), 12), 0x0C000000u | ((kBase + 0x10) >> 2));
  EXPECT_EQ(WordAt(code.data(), 16), 0x11111111u);

  // Arithmetic wraps as 32-bit words: the low half keeps the high half whatever the carry.
  std::vector<uint8_t> low = relocimage::CodeImage({0xABCDFFF0});
  std::vector<uint8_t> lowList = relocimage::RelocationList({{RELOC_LOW, 0}});
  ASSERT_TRUE(Reloc_Relocate(low.data(), 4, lowList.data(), (int32_t)lowList.size(), 0x20, "t"));
  EXPECT_EQ(WordAt(low.data(), 0), 0xABCD0010u);
}

TEST(RelocRelocate, BadListsAndOffsetsAreRefusedAndLeaveTheImageAlone) {
  qvtest::ScratchDir dir;
  // 16 bytes: a word pointing at 4, one at 8, a jump to 4, and a word pointing one past
  // the end plus one.
  const std::vector<uint32_t> words = {0x00000004, 0x00000008, 0x0C000001, 0x00000011};
  struct Case {
    const char* what;
    std::vector<uint8_t> list;
    const char* log;
  } cases[] = {
      {"empty list", {}, "has no end marker within its 0 bytes"},
      {"no end marker", relocimage::RawList({0x0, 0x4}, false), "has no end marker within its 8 bytes"},
      {"marker cut short", {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}, "has no end marker"},
      {"word just past the end", relocimage::RelocationList({{RELOC_WORD, 16}}), "entry 0 patches offset 16"},
      {"offset that wraps", relocimage::RelocationList({{RELOC_LOW, 0xFFFFFFFC}}), "patches offset 4294967292"},
      {"high half without a value", relocimage::RawList({0x1}, false), "entry 0 has no value after it"},
      {"high half value outside", relocimage::RelocationList({{RELOC_HIGH, 0, 17}}), "entry 0 points at 17"},
      {"word target outside", relocimage::RelocationList({{RELOC_WORD, 0}, {RELOC_WORD, 12}}), "entry 1 points at 17"},
      {"jump target at the end", relocimage::RelocationList({{RELOC_JUMP, 0}}), "entry 0 points at 16"},
      {"bad entry after good ones", relocimage::RelocationList({{RELOC_JUMP, 8}, {RELOC_WORD, 20}}),
       "entry 1 patches offset 20"},
  };
  for (Case& c : cases) {
    std::vector<uint8_t> code = relocimage::CodeImage(words);
    const std::vector<uint8_t> before = code;
    const size_t logStart = LogText().size();
    EXPECT_FALSE(Reloc_Relocate(code.data(), 16, c.list.data(), (int32_t)c.list.size(), kBase, "bad"))
        << c.what;
    EXPECT_EQ(code, before) << c.what;
    const std::string log = LogText().substr(logStart);
    EXPECT_NE(log.find("Reloc: bad.rel"), std::string::npos) << c.what << ": " << log;
    EXPECT_NE(log.find(c.log), std::string::npos) << c.what << ": " << log;
  }
}

TEST(RelocRelocate, TheLastWordAndOnePastTheEndAreInside) {
  // A word pointer may point one past the image (an end address); a jump may not.
  std::vector<uint8_t> code = relocimage::CodeImage({0x0C000003, 0, 0, 0x00000010});
  std::vector<uint8_t> list = relocimage::RelocationList({{RELOC_WORD, 12}, {RELOC_JUMP, 0}, {RELOC_HIGH, 4, 16}});
  qvtest::ScratchDir dir;
  EXPECT_TRUE(Reloc_Relocate(code.data(), 16, list.data(), (int32_t)list.size(), 0, "edge"));
  EXPECT_EQ(WordAt(code.data(), 12), 0x10u);
  // Everything past the end marker is not read.
  std::vector<uint8_t> trailing = relocimage::RelocationList({{RELOC_WORD, 12}});
  relocimage::Put32(trailing, 0x00000FF0);
  EXPECT_TRUE(Reloc_Relocate(code.data(), 16, trailing.data(), (int32_t)trailing.size(), 4, "edge"));
  EXPECT_EQ(WordAt(code.data(), 12), 0x14u);
}

TEST_F(RelocLoadTest, LoadRelocatesAgainstThePoolAndCallsTheEntry) {
  Start({Bin("MOD", {0x00000008, 0x0C000002, 0xCAFEF00D, 0x3C010000}),
         Rel("MOD", relocimage::RelocationList({{RELOC_WORD, 0}, {RELOC_JUMP, 4}, {RELOC_HIGH, 12, 8}}))});
  Reloc_RegisterEntry("mod", FullEntry);
  Reloc_Load("mod", 0);
  ASSERT_EQ(gEntries, 1);
  ASSERT_EQ(RelocModules, gEntered);
  SRelocModule* m = RelocModules;
  EXPECT_EQ(m->nameHash, Reloc_HashName("mod"));
  EXPECT_EQ(m->next, nullptr);
  EXPECT_EQ(m->previous, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(m) % alignof(SRelocModule), 0u);
  // The patched word is the pool offset of its target: the pool plus it is the target.
  const uint32_t base = static_cast<uint32_t>(m->code - MemoryPool);
  EXPECT_EQ(WordAt(m->code, 0), base + 8);
  EXPECT_EQ(MemoryPool + WordAt(m->code, 0), m->code + 8);
  EXPECT_EQ(WordAt(m->code, 8), 0xCAFEF00Du);
  EXPECT_EQ(WordAt(m->code, 4), 0x0C000000u | ((base + 8) >> 2));
  EXPECT_EQ(WordAt(m->code, 12), 0x3C010000u | ((base + 8 + 0x8000) >> 16));
  // The record and the code stay; the list was freed.
  const int32_t loaded = MemBytesInUse[1];

  Reloc_Call("mod", 2, 7, -9);
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(gLastA, 7);
  EXPECT_EQ(gLastB, -9);
  // A second load of a loaded module does nothing.
  Reloc_Load("mod", 0);
  EXPECT_EQ(gEntries, 1);
  EXPECT_EQ(MemBytesInUse[1], loaded);

  Reloc_UnloadByName("mod");
  EXPECT_EQ(gUnloads, 1);
  EXPECT_EQ(RelocModules, nullptr);
  EXPECT_EQ(MemBytesInUse[1], inUse);
  EXPECT_FALSE(Logged("Reloc:")) << LogText();
}

TEST_F(RelocLoadTest, ModulesListNewestFirstAndCallsFindTheirSlot) {
  Start({Bin("ALPHA", {0}), Rel("ALPHA", relocimage::RelocationList({})),
         Bin("BETA", {0}), Rel("BETA", relocimage::RelocationList({})),
         Bin("GAMMA", {0}), Rel("GAMMA", relocimage::RelocationList({}))});
  Reloc_RegisterEntry("alpha", FullEntry);
  Reloc_RegisterEntry("beta", OtherEntry);
  Reloc_RegisterEntry("gamma", BareEntry);
  Reloc_Load("alpha", 1);
  Reloc_Load("beta", 0);
  Reloc_Load("gamma", 0);
  ASSERT_EQ(gEntries, 3);
  SRelocModule* g = RelocModules;
  ASSERT_TRUE(g && g->next && g->next->next);
  EXPECT_EQ(g->nameHash, Reloc_HashName("gamma"));
  EXPECT_EQ(g->next->nameHash, Reloc_HashName("beta"));
  EXPECT_EQ(g->next->next->nameHash, Reloc_HashName("alpha"));
  EXPECT_EQ(g->next->next->previous, g->next);

  Reloc_Call("beta", 5, 1, 2);
  EXPECT_EQ(gLastSlot, 5);
  Reloc_Call("alpha", 2, 3, 4);
  EXPECT_EQ(gLastSlot, 2);
  EXPECT_EQ(gCalls, 2);
  // An empty slot, a slot out of range, an unknown module: the call is reported, nothing runs.
  for (int slot : {5, -1, 8, 1000}) Reloc_Call("alpha", slot, 0, 0);
  Reloc_Call("delta", 2, 0, 0);
  EXPECT_EQ(gCalls, 2);
  std::string log = LogText();
  size_t n = 0;
  for (size_t at = log.find("Bad user function call"); at != std::string::npos;
       at = log.find("Bad user function call", at + 1))
    ++n;
  EXPECT_EQ(n, 5u);

  // Unloading the middle one keeps the list whole.
  Reloc_Unload(Reloc_HashName("beta"));
  ASSERT_EQ(RelocModules, g);
  EXPECT_EQ(g->next->nameHash, Reloc_HashName("alpha"));
  EXPECT_EQ(g->next->previous, g);
  Reloc_Call("beta", 5, 0, 0);
  EXPECT_EQ(gCalls, 2);
  // gamma's entry left the placeholder: unloading it reports the missing function.
  EXPECT_FALSE(Logged("relocatable function not loaded."));
  Reloc_UnloadByName("gamma");
  EXPECT_TRUE(Logged("relocatable function not loaded."));
  Reloc_UnloadByName("gamma");  // no longer loaded: nothing
  Reloc_UnloadByName("alpha");
  EXPECT_EQ(RelocModules, nullptr);
  EXPECT_EQ(gUnloads, 2);
  EXPECT_EQ(MemBytesInUse[1], inUse);
}

TEST_F(RelocLoadTest, ADamagedModuleOrOneWithoutAnEntryLeavesNothingLoaded) {
  Start({Bin("BAD", {0, 0}), Rel("BAD", relocimage::RelocationList({{RELOC_WORD, 8}})),
         Bin("OPEN", {0, 0}), Rel("OPEN", relocimage::RawList({0, 4}, false)),
         Bin("LOOSE", {0}), Rel("LOOSE", relocimage::RelocationList({{RELOC_WORD, 0}}))});
  Reloc_RegisterEntry("bad", FullEntry);
  Reloc_RegisterEntry("open", FullEntry);
  Reloc_Load("bad", 0);
  Reloc_Load("open", 1);
  Reloc_Load("loose", 0);  // sound, but not linked into the program
  EXPECT_EQ(gEntries, 0);
  EXPECT_EQ(RelocModules, nullptr);
  EXPECT_EQ(MemBytesInUse[1], inUse);
  EXPECT_TRUE(Logged("Reloc: bad.rel entry 0 patches offset 8 outside the 8-byte code"));
  EXPECT_TRUE(Logged("Reloc: open.rel has no end marker"));
  EXPECT_TRUE(Logged("Reloc: module loose has no entry in this program"));
  EXPECT_TRUE(Logged("Reloc: module bad refused"));
  // A refused module can be loaded again once it is linked in (nothing of it was kept).
  Reloc_RegisterEntry("loose", FullEntry);
  Reloc_Load("loose", 0);
  EXPECT_EQ(gEntries, 1);
  ASSERT_NE(RelocModules, nullptr);
  EXPECT_EQ(WordAt(RelocModules->code, 0), static_cast<uint32_t>(RelocModules->code - MemoryPool));
  Reloc_RegisterEntry("loose", nullptr);
  Reloc_UnloadByName("loose");
}

TEST_F(RelocLoadTest, AMissingModuleFileStopsTheGameAsFileAccessDoes) {
  Start({Bin("HALF", {0})});  // no HALF.REL
  Reloc_RegisterEntry("half", FullEntry);
  EXPECT_EXIT(Reloc_Load("half", 0), testing::ExitedWithCode(EXIT_FAILURE), "");
  EXPECT_TRUE(Logged("half.rel"));
}

TEST(RelocHooks, InitHookAndEmptyFunctionDoNothing) {
  Reloc_InitHook();
  Reloc_EmptyFunction();
  EXPECT_EQ(RelocModules, nullptr);
}
