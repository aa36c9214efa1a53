/*
 * Reads the skater's texture list file into texture sets, plus a sorted list of the textures they
 * point to. Load fetches the file, Parse walks its lists in a fixed order, and each finished set
 * goes through AddSet with entry pointers from FindOrAdd. Those entries are separate allocations,
 * so the pointers in the sets hold while the sorted array shifts, until the texture database is
 * destroyed. Sets refer to one another by id: a root of -1 stands for no parent, any other root
 * names the first set of a family, and Step and FindPrevInFamily navigate by it.
 */
#include "createskater/texturedb.h"

#include <cstring>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/memory.h"

namespace {

// Changes only A to Z and cuts the name to fit. Entries are stored and looked up in this form, so
// "Head.BMP" and "head.bmp" are the same texture.
void LowerCopy(char* out, const char* name) {
  size_t i = 0;
  for (; name[i] && i < TEXDB_NAME_CHARS - 1; i++) {
    char c = name[i];
    out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  }
  out[i] = 0;
}

// Capacity must be at least 1, since one byte is kept for the terminator.
void CopyName(char* out, const char* text, size_t capacity) {
  size_t n = strnlen(text, capacity - 1);
  memcpy(out, text, n);
  out[n] = 0;
}

// Reads the strings and bytes of an image, never past its end. Every read records the first
// fault it meets; later reads then give empty results.
class CCretexReader {
 public:
  // Keeps the pointer without copying, so the strings it returns are usable only as long as the
  // data is.
  CCretexReader(const uint8_t* data, int32_t size) : mData(data), mSize(size) {}
  // The next NUL-terminated string, at most maxChars characters long.
  const char* String(int maxChars, const char* what) {
    if (mFault) return "";
    // The search is limited to the bytes that remain, so a text without its terminator at the end
    // of the file is a fault and not an overrun.
    const void* end = mPosition < mSize ? memchr(mData + mPosition, 0, mSize - mPosition) : nullptr;
    if (!end) {
      Fail("the file ends inside", what);
      return "";
    }
    const char* text = reinterpret_cast<const char*>(mData + mPosition);
    const int32_t length = static_cast<int32_t>(static_cast<const uint8_t*>(end) - (mData + mPosition));
    // The position is not advanced here, so the reported byte is the start of the text that is too
    // long.
    if (length > maxChars) {
      Fail("too long a text for", what);
      return "";
    }
    mPosition += length + 1;
    return text;
  }
  uint8_t Byte(const char* what) {
    if (mFault) return 0;
    if (mPosition >= mSize) {
      Fail("the file ends before", what);
      return 0;
    }
    return mData[mPosition++];
  }
  // True at the empty string that ends a list (which is consumed).
  bool EndOfList(const char* what) {
    // Answers true after a fault, which is what ends the parser's list loops: their "continue"
    // leads back to this call.
    if (mFault) return true;
    if (mPosition >= mSize) {
      Fail("the file ends before the end of", what);
      return true;
    }
    // Since an empty string ends the list, the first text of an entry cannot be empty.
    if (mData[mPosition] == 0) {
      mPosition++;
      return true;
    }
    return false;
  }
  void Fail(const char* fault, const char* what) {
    if (mFault) return;
    mFault = true;
    mWhat = what;
    mFaultText = fault;
    mFaultAt = mPosition;
  }
  bool mFault = false;
  const char* mWhat = "";
  const char* mFaultText = "";
  int32_t mFaultAt = 0;

 private:
  const uint8_t* mData;
  int32_t mSize;
  int32_t mPosition = 0;
};

// One less than the buffers, so a text the reader accepts fits with its terminator and is not cut
// later.
constexpr int kTex = TEXDB_NAME_CHARS - 1;
constexpr int kSet = TEXDB_SET_NAME_CHARS - 1;

// Character 8 of a texture name (the complexion digit), 0 for a shorter name.
char DigitOf(const char* texture) { return strnlen(texture, 8) >= 8 ? texture[7] : 0; }

}  // namespace

CTextureDatabase::CTextureDatabase() : mCount(0) {}

CTextureDatabase::~CTextureDatabase() {
  // Pointers to these entries held by any texture set are dead afterwards.
  for (int i = 0; i < mCount; i++) Mem_Free(mEntries[i]);
  mCount = 0;
}

STextureEntry* CTextureDatabase::FindOrAdd(const char* name) {
  char lower[TEXDB_NAME_CHARS];
  LowerCopy(lower, name);
  for (int i = 0; i < mCount; i++) {
    const int order = strcmp(mEntries[i]->name, lower);
    if (order == 0) return mEntries[i];
    // The entries are sorted by name, so the first greater one proves that the name is absent.
    if (order > 0) break;
  }
  QASSERT(mCount < TEXDB_MAX_TEXTURES, "Too many textures");
  if (mCount >= TEXDB_MAX_TEXTURES) return nullptr;
  STextureEntry entry = {};
  // The index is the order of adding, not the place in the sorted array, so it does not change
  // when later names are inserted before it.
  entry.index = mCount;
  memcpy(entry.name, lower, sizeof(lower));
  entry.partialRecolour = 0;
  return Insert(&entry);
}

// Stores a copy and also lowers the name in the caller's entry. It does not look for duplicates;
// FindOrAdd does that before calling. Returns null when the database is full.
STextureEntry* CTextureDatabase::Insert(STextureEntry* entry) {
  QASSERT(mCount < TEXDB_MAX_TEXTURES, "Too many textures");
  if (mCount >= TEXDB_MAX_TEXTURES) return nullptr;
  entry->name[TEXDB_NAME_CHARS - 1] = 0;
  char lower[TEXDB_NAME_CHARS];
  LowerCopy(lower, entry->name);
  memcpy(entry->name, lower, sizeof(lower));
  auto* copy = static_cast<STextureEntry*>(Mem_Alloc(sizeof(STextureEntry), 0, 1, nullptr));
  *copy = *entry;
  int at = 0;
  while (at < mCount && strcmp(mEntries[at]->name, copy->name) < 0) at++;
  // Opens a gap in the sorted array: adding "b" to "a", "c", "d" finds place 1 and moves two
  // pointers up.
  memmove(&mEntries[at + 1], &mEntries[at], sizeof(mEntries[0]) * (mCount - at));
  mEntries[at] = copy;
  mCount++;
  return copy;
}

void CTextureDatabase::Dump() {
  Log_Printf("Texture database contains %d entries:\n", mCount);
  for (int i = 0; i < mCount; i++) Log_Printf("\t%s\n", mEntries[i]->name);
}

CTextureSetDatabase::CTextureSetDatabase() : mCount(0) { Load("cretex.bin"); }

// Starts without sets and reads no file; the argument only selects this constructor.
CTextureSetDatabase::CTextureSetDatabase(int) : mCount(0) {}

CTextureSetDatabase::~CTextureSetDatabase() = default;

void CTextureSetDatabase::Load(const char* fileName) {
  // Cleared before anything can fail, so a missing or refused file leaves no sets. The texture
  // entries are not cleared, and a later load reuses those with the same name.
  mCount = 0;
  const int32_t size = FileIO_Open(fileName);
  QASSERT(size > 0, "No file");
  if (size <= 0) return;
  if (size > FILEIO_MAX_FILE_SIZE) {
    Log_Printf("%s refused: %d bytes is too large\n", fileName, size);
    return;
  }
  // The size is rounded up to a multiple of 4, so 10 bytes take 12. Parse still gets the real
  // size.
  auto* block = static_cast<uint8_t*>(Mem_Alloc((size + 3) & ~3, 1, 1, nullptr));
  FileIO_Load(block);
  // Has to stay between the load and Parse, which reads the block at once.
  FileIO_Sync();
  Parse(block, size, fileName);
  // Can be freed here because the sets and texture entries hold copies of their names, not
  // pointers into the block.
  Mem_Free(block);
}

bool CTextureSetDatabase::Parse(const uint8_t* data, int32_t size, const char* fileName) {
  mCount = 0;
  // The first pass only reads, so that a damaged file adds nothing; the second builds.
  for (int build = 0; build < 2; build++) {
    CCretexReader in(data, size);
    STextureSet work;
    // Clears the whole work set, so no texture pointers of the previous entry remain. The id is
    // the current count, which makes ids equal to positions as long as each set is added before
    // the next begins.
    auto begin = [&](int32_t kind, const char* group, const char* display) {
      memset(&work, 0, sizeof(work));
      QASSERT(mCount < TEXDB_MAX_SETS, "Too many texture sets");
      work.id = mCount;
      work.root = -1;
      work.flag = 0;
      work.textureCount = 0;
      work.kind = kind;
      CopyName(work.groupName, group, sizeof(work.groupName));
      CopyName(work.displayName, display, sizeof(work.displayName));
    };
    auto texture = [&](const char* name) -> STextureEntry* {
      STextureEntry* entry = mTextures.FindOrAdd(name);
      QASSERT(entry, "No texture found in database %s", name);
      // A texture beyond the set's limit is left out of the set but still returned, and it stays
      // in the texture database.
      if (entry && work.textureCount < TEXDB_MAX_SET_TEXTURES) work.textures[work.textureCount++] = entry;
      return entry;
    };

    // Heads.
    int previousDigit = -1;
    int32_t familyRoot = -1;
    while (!in.EndOfList("the head entries")) {
      const char* group = in.String(kSet, "a head's group name");
      const char* head = in.String(kTex, "a head texture");
      const char* cap = in.String(kTex, "a cap texture");
      const char* display = in.String(kSet, "a head's display name");
      // Placed after the last field, so both passes consume the same bytes.
      if (in.mFault || !build) continue;
      begin(TEXSET_HEAD, group, display);
      texture(head);
      if (cap[0]) {
        QASSERT(DigitOf(cap) == '0', "Cap should not have skin tone");
        texture(cap);
        work.flag = 1;
      }
      // Neighbouring heads with the same digit form a family: digits 1, 1, 2 with ids 0, 1, 2 get
      // roots -1, 0, -1. The starting value -1 equals no digit, so the first head opens a family.
      const int digit = static_cast<uint8_t>(DigitOf(head));
      if (digit != previousDigit) {
        familyRoot = work.id;
      } else {
        work.root = familyRoot;
      }
      previousDigit = digit;
      AddSet(&work);
    }

    // Torsos: a 0 byte starts a torso style, any other a logo variant of the latest style.
    familyRoot = mCount;
    while (!in.EndOfList("the torso entries")) {
      const char* group = in.String(kSet, "a torso's group name");
      const uint8_t variant = in.Byte("a torso's variant byte");
      const char* chest = in.String(kTex, "a chest texture");
      const char* upper = in.String(kTex, "an upper-arm texture");
      const char* forearm = in.String(kTex, "a forearm texture");
      // Read only to move past it; the text is not kept.
      in.String(kSet, "a torso's spare text");
      const char* display = in.String(kSet, "a torso's display name");
      if (in.mFault || !build) continue;
      begin(TEXSET_TORSO, group, display);
      if (variant == 0) {
        familyRoot = work.id;
      } else {
        work.root = familyRoot;
      }
      STextureEntry* chestEntry = texture(chest);
      // The mark is on the shared entry, so it applies to each set that uses this chest texture.
      if (variant != 0 && chestEntry) chestEntry->partialRecolour = 1;
      texture(upper);
      // The forearm is optional and goes before the hand, so the hand is texture 2 without it and
      // 3 with it. The flag tells the two layouts apart.
      if (forearm[0]) {
        texture(forearm);
        work.flag = 1;
      }
      texture("handopn1.bmp");
      AddSet(&work);
    }

    // The legs list: group names with the flag of their legs sets.
    char legsNames[TEXDB_MAX_LEGS_GROUPS][TEXDB_SET_NAME_CHARS] = {};
    uint8_t legsFlags[TEXDB_MAX_LEGS_GROUPS] = {};
    int legsCount = 0;
    while (!in.EndOfList("the legs list")) {
      const char* name = in.String(kSet, "a legs list name");
      const uint8_t flag = in.Byte("a legs list flag");
      // Unlike the other lists, this one is also stored in the first pass, so that too many names
      // are refused before any set is built.
      if (in.mFault) continue;
      if (legsCount >= TEXDB_MAX_LEGS_GROUPS) {
        in.Fail("more than 12 names in", "the legs list");
        continue;
      }
      CopyName(legsNames[legsCount], name, sizeof(legsNames[0]));
      Str_ToLower(legsNames[legsCount]);
      legsFlags[legsCount++] = flag;
    }

    // Legs, shins and shoes.
    while (!in.EndOfList("the legs entries")) {
      const char* group = in.String(kSet, "a legs group name");
      const char* thigh = in.String(kTex, "a thigh texture");
      const char* display = in.String(kSet, "a legs display name");
      if (in.mFault || !build) continue;
      begin(TEXSET_LEGS, group, display);
      texture(thigh);
      // If a name is listed twice the last flag wins; without a match the flag stays 0.
      for (int i = 0; i < legsCount; i++)
        if (strcmp(legsNames[i], work.groupName) == 0) work.flag = legsFlags[i];
      AddSet(&work);
    }
    const int32_t kinds[2] = {TEXSET_SHINS, TEXSET_SHOES};
    const char* lists[2] = {"the shins entries", "the shoes entries"};
    for (int k = 0; k < 2; k++) {
      while (!in.EndOfList(lists[k])) {
        const char* name = in.String(kTex, "a shin or shoe texture");
        const char* display = in.String(kSet, "a shin or shoe display name");
        if (in.mFault || !build) continue;
        // These entries carry no group name in the file, so a fixed one is filled in.
        begin(kinds[k], "DUMMY", display);
        texture(name);
        AddSet(&work);
      }
    }

    // Both passes read the same bytes, so a fault shows up in the first one and the return leaves
    // the set list empty.
    if (in.mFault) {
      Log_Printf("%s refused: %s %s at byte %d\n", fileName, in.mFaultText, in.mWhat, in.mFaultAt);
      return false;
    }
  }
  return true;
}

void CTextureSetDatabase::AddSet(const STextureSet* set) {
  QASSERT(mCount < TEXDB_MAX_SETS, "Too many textures");
  QASSERT(IndexOf(set->id) < 0, "Texture set ID already exists");
  QASSERT(set->textureCount <= TEXDB_MAX_SET_TEXTURES, "Too many texparts in this set");
  // A set that finds the list full is dropped. A duplicate id is only asserted, and lookups would
  // then find the first one.
  if (mCount >= TEXDB_MAX_SETS) return;
  mSets[mCount] = *set;
  if (mSets[mCount].textureCount > TEXDB_MAX_SET_TEXTURES) mSets[mCount].textureCount = TEXDB_MAX_SET_TEXTURES;
  mCount++;
}

int CTextureSetDatabase::IndexOf(int32_t id) const {
  for (int i = 0; i < mCount; i++)
    if (mSets[i].id == id) return i;
  return -1;
}

STextureSet* CTextureSetDatabase::FindSet(int32_t id) {
  const int i = IndexOf(id);
  return i < 0 ? nullptr : &mSets[i];
}

// Returns an id, not a position, or -1 when there is none. A request for kind 2 also accepts a
// torso set, whichever comes first.
int32_t CTextureSetDatabase::FirstOfKind(int32_t kind) {
  for (int i = 0; i < mCount; i++)
    if (mSets[i].kind == kind || (kind == 2 && mSets[i].kind == TEXSET_TORSO)) return mSets[i].id;
  return -1;
}

// Walks the list as a ring to the next set of the same kind that has the wanted root or is the
// current set's own root. With set 0 as root of 1 and 2 and filter 0, stepping forward goes 0, 1,
// 2 and back to 0. A direction of 0 counts as forward.
int32_t CTextureSetDatabase::Step(int32_t rootFilter, int32_t currentId, int32_t direction) {
  const int current = IndexOf(currentId);
  QASSERT(current >= 0, "Could not find curr ID");
  if (current < 0) return currentId;
  const STextureSet& from = mSets[current];
  const int step = direction < 0 ? -1 : 1;
  int i = current;
  for (int wraps = 0;;) {
    i += step;
    if (i >= mCount) {
      i = 0;
      wraps++;
    } else if (i < 0) {
      i = mCount - 1;
      wraps++;
    }
    // By the second wrap every set has been tested at least once, the current one included, so the
    // walk ends even when nothing matches.
    if (wraps >= 2) return currentId;
    const STextureSet& set = mSets[i];
    if (set.kind == from.kind && (set.root == rootFilter || set.id == from.root)) return set.id;
  }
}

int32_t CTextureSetDatabase::FindPrevInFamily(int32_t rootFilter, int32_t currentId) {
  const int current = IndexOf(currentId);
  QASSERT(current >= 0, "Could not find curr ID");
  if (current < 0) return currentId;
  const int32_t kind = mSets[current].kind;
  // Starts at the current set, which is returned if it matches itself, and does not wrap. With
  // filter -1 a variant leads to the nearest set before it without a parent, which relies on
  // families being stored root first.
  for (int i = current; i >= 0; i--)
    if (mSets[i].kind == kind && mSets[i].root == rootFilter) return mSets[i].id;
  QASSERT(0, "Could not find root");
  return currentId;
}

void CTextureSetDatabase::Dump() {
  Log_Printf("Texture set database contains %d entries:\n", mCount);
  for (int i = 0; i < mCount; i++)
    Log_Printf("\t%s %s %d %d %d\n", mSets[i].groupName, mSets[i].displayName, mSets[i].id,
               mSets[i].root, mSets[i].kind);
}

// The shell owns this pointer; until the shell is linked the builds find none.
__attribute__((weak)) CTextureSetDatabase* GTextureSetDatabase = nullptr;
