/*
 * Keeps career, replay and park saves on card slot 0 and a table of what the card holds.
 * PollStatus tracks the card's state, and Scan then fills the row table on which lookups, naming,
 * saving, loading and deleting work. Saving, deleting and formatting leave that table as it was,
 * so a new Scan must follow before rows are trusted again. Callers register their memory with
 * AddSaveBuffer before Save or Load, and the order of registration is the order in the file. The
 * MMU_ globals outlive a CMemCard and carry the last file names from one card object to the next.
 */
#include "modes/savefile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "frontend/shell.h"
#include "render/services.h"

char MMU_LastFileOpen[32];
// Set from the user's text when a park is written and from the scanned description when one is
// loaded.
char MMU_LastParkName[64];
char MMU_LastCareerFile[32];
char MMU_LastParkFile[32];
uint8_t MMU_CareerSavedThisLevel;
// Says whether MMU_LastCareerFile still counts. The name itself is not erased when this drops to
// 0, so test the flag before using the name.
uint8_t MMU_CareerFileKnown;
uint8_t MMU_ParkFileKnown;
int32_t MMU_ParkQuickSave;

namespace {

// Six characters, so the type letter sits at index 6 of a file name and the time stamp at 7 and 8,
// as in "QRVL2_G1A.SAV". Several methods use these indices directly, and a prefix of another
// length would break them.
constexpr char kPrefix[] = "QRVL2_";
// Two base-32 digits give 32 * 32 = 1024 stamps, 0 to 1023.
constexpr int kStampCount = 1024;

// The icons of the three save types: a palette of 16 colours and two frames each.
struct SIcon {
  uint16_t palette[16];
  uint8_t frames[2][128];
};

// Each type's icon is a framed badge in its own colour; the second frame lights the inside.
SIcon MakeIcon(uint16_t colour) {
  // Zeroed first, so palette entry 0 and the pixels outside the badge stay 0.
  SIcon icon{};
  icon.palette[1] = 0x7FFF;
  icon.palette[2] = colour;
  // Half brightness: the shift halves each 5-bit channel and the mask drops the bit that falls
  // into the channel below. 0x7C00 becomes 0x3E00, then 0x3C00.
  icon.palette[3] = static_cast<uint16_t>((colour >> 1) & 0x3DEF);
  for (int f = 0; f < 2; f++)
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        const bool edge = x == 1 || x == 14 || y == 1 || y == 14;
        const bool inside = x > 1 && x < 14 && y > 1 && y < 14;
        // The border uses entry 1 in both frames. The inside uses the dim entry 3 in the first
        // frame and the full colour, entry 2, in the second.
        const int pixel = edge ? 1 : inside ? (f == 0 ? 3 : 2) : 0;
        uint8_t& b = icon.frames[f][y * 8 + x / 2];
        // Two pixels share a byte, the even x in the low half, and the other half must be kept.
        // For x = 5, y = 2 this is the high half of byte 18.
        b = static_cast<uint8_t>(x & 1 ? (b & 0x0F) | (pixel << 4) : (b & 0xF0) | pixel);
      }
  return icon;
}

// The icons are built on the first call and live until the program ends, so the reference may be
// kept. A type that is neither replay nor park gets the career icon.
const SIcon& IconOf(int type) {
  static const SIcon career = MakeIcon(0x03E0);
  static const SIcon replay = MakeIcon(0x001F);
  static const SIcon park = MakeIcon(0x7C00);
  return type == SAVE_REPLAY ? replay : type == SAVE_PARK ? park : career;
}

char TypeLetter(int type) { return type == SAVE_CAREER ? 'G' : type == SAVE_REPLAY ? 'V' : 'P'; }

// Reads one base-32 digit, 0-9 then A-V. Any other character, lower case included, counts as 10,
// so a foreign name still gives a stamp in range.
int StampDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'V') return c - 'A' + 10;
  return 10;
}

// The inverse of StampDigit for 0 to 31: 9 gives '9', 10 gives 'A', 31 gives 'V'.
char StampChar(int digit) { return static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10); }

// Copies a text into a fixed field, cut to fit with its terminator.
void CopyText(char* out, size_t size, const char* text) { snprintf(out, size, "%s", text ? text : ""); }

}  // namespace

// --- the manager's helpers ---

int MMU_BlocksNeeded(int type, int action) {
  switch (type) {
    case SAVE_CAREER:
    case SAVE_PARK:
      return 1;
    case SAVE_REPLAY:
      QASSERT(action == MMU_SAVE, "Action type %d must be SAVE TYPE instead of %d!", MMU_SAVE, action);
      QASSERT(GGameType != 7, "Horse mode is not supported when saving off files");
      // A one-player replay buffer of 24064 bytes and the 512-byte header make 24576 bytes,
      // exactly three blocks of 8192. Scan accepts the same two sizes, so change both together.
      return GNumPlayers == 2 ? 6 : 3;
    default:
      QASSERT(0, "Unsupported file type");
      return 1;
  }
}

void MMU_WriteHeader(SSaveHeader* header, int blocks, int frameCount, const uint8_t* frame1,
                     const uint8_t* frame2, const uint8_t* frame3, const uint16_t* palette) {
  // Clears the title and reserved bytes too; WriteNewFile fills in the title afterwards. A null
  // palette or frame simply leaves its part zero.
  memset(header, 0, sizeof(*header));
  header->magic[0] = 'S';
  header->magic[1] = 'C';
  header->iconFlags = static_cast<uint8_t>(0x10 + frameCount);
  header->blocks = static_cast<uint8_t>(blocks);
  if (palette) memcpy(header->palette, palette, sizeof(header->palette));
  // Each of the three frame slots is filled if given, whatever frameCount says; the count goes
  // into iconFlags alone, 0x12 for two frames.
  const uint8_t* frames[3] = {frame1, frame2, frame3};
  for (int f = 0; f < 3; f++)
    if (frames[f]) memcpy(header->frames[f], frames[f], sizeof(header->frames[f]));
}

// The buffer needs 15 bytes for the longest prefix. The trailing space belongs to the prefix,
// because Scan skips exactly this many characters to get back to the user's text.
void MMU_GetTitlePrefix(char* out, int type) {
  const char* prefix = type == SAVE_CAREER  ? "QRVL2 CAREER- "
                       : type == SAVE_REPLAY ? "QRVL2 REPLAY- "
                       : type == SAVE_PARK   ? "QRVL2 PARK- "
                                             : nullptr;
  QASSERT(prefix, "Unrecognized type");
  strcpy(out, prefix ? prefix : "");
}

void MMU_InitCards() { PsxCard_Init(1); }

// Drops the outcome of the operation it waited for; code that needs it calls PsxCard_Sync itself.
void MMU_WaitCard() {
  int32_t operation, result;
  PsxCard_Sync(0, &operation, &result);
}

// The limit is the size of the global, not of the caller's buffer, so out must have room for 32
// bytes.
void MMU_GetLastFileOpen(char* out) {
  QASSERT(out, "No return buffer specified");
  if (out) CopyText(out, sizeof(MMU_LastFileOpen), MMU_LastFileOpen);
}

// Here out must have room for 64 bytes.
void MMU_GetLastParkName(char* out) {
  QASSERT(out, "No return buffer specified");
  if (out) CopyText(out, sizeof(MMU_LastParkName), MMU_LastParkName);
}

void MMU_ForgetCareerFile() { MMU_CareerFileKnown = 0; }

// --- the card ---

CMemCard::CMemCard() {
  memset(mRows, 0, sizeof(mRows));
  memset(mTypes, 0, sizeof(mTypes));
  memset(mDescriptions, 0, sizeof(mDescriptions));
  mRowCount = 0;
  mFreeBlocks = 0;
  mState = CARD_NONE;
  mBufferCount = 0;
  memset(mBuffers, 0, sizeof(mBuffers));
  memset(mSizes, 0, sizeof(mSizes));
  // An operation still running is finished before the accept starts. Its outcome is left for
  // PollStatus, and until then the state stays CARD_NONE.
  MMU_WaitCard();
  PsxCard_StartAccept(0);
}

// Meant to be called repeatedly: a call either starts a card check or takes up the result of an
// earlier operation.
void CMemCard::PollStatus(int32_t* busy) {
  int32_t operation = 0, result = 0;
  // A finished read says nothing about the state of the card, so a check is started instead. This
  // path leaves mState and *busy alone, so the caller must have set busy beforehand.
  if (!PsxCard_Sync(1, &operation, &result) || operation == PSXCARD_OP_READ) {
    PsxCard_StartCheck(0);
    return;
  }
  // The result codes are numbered differently from the CARD_ states, for example 2 is CARD_BAD,
  // which is 3, so they cannot be assigned directly.
  switch (result) {
    case 0:
      mState = CARD_READY;
      break;
    case 1:
      mState = CARD_NONE;
      break;
    case 2:
      mState = CARD_BAD;
      break;
    case 4:
      mState = CARD_UNFORMATTED;
      break;
    case 3:
      // A new card: what was known of the old one is forgotten and the card is scanned again.
      MMU_CareerFileKnown = 0;
      MMU_ParkFileKnown = 0;
      PsxCard_StartAccept(0);
      mState = CARD_NEW;
      if (busy) *busy = 1;
      return;
    default:
      QASSERT(0, "unrecognized result code 0x%x", result);
      return;
  }
  if (busy) *busy = 0;
}

// Returns 0 when the table is filled and -1 when a header could not be read. A filter of 0 lists
// careers, replays and parks together; a save type lists that type alone.
int CMemCard::Scan(int typeFilter) {
  QASSERT(mState == CARD_READY, "Card not ready");
  int32_t count = 0;
  PsxCard_GetDirectory(0, "*.SAV", mRows, &count, 0, PSXCARD_BLOCKS);
  // The count is held to the size of mRows before it is used as a loop limit.
  if (count < 0 || count > PSXCARD_BLOCKS) count = count < 0 ? 0 : PSXCARD_BLOCKS;
  int used = 0;
  for (int i = 0; i < count; i++) {
    QASSERT(mRows[i].size % PSXCARD_BLOCK_SIZE == 0, "File size not a multiple of 8192");
    used += mRows[i].size / PSXCARD_BLOCK_SIZE;
  }
  // Counts each .SAV row, including those the filter will hide: a career and a one-player replay
  // take 1 + 3 = 4 blocks.
  mFreeBlocks = PSXCARD_BLOCKS - used;

  // The save files move to the front in directory order; the other rows follow them.
  SPsxCardRow kept[PSXCARD_BLOCKS], rest[PSXCARD_BLOCKS];
  int keptCount = 0, restCount = 0;
  for (int i = 0; i < count; i++) {
    SPsxCardRow& row = mRows[i];
    // The name is searched and compared as a string from here on, so it must end within its field.
    row.name[PSXCARD_NAME_SIZE - 1] = 0;
    int type = 0;
    if (Str_FindNoCase(row.name, kPrefix)) {
      const char letter = row.name[6];
      if (letter == 'G' && (typeFilter == 0 || typeFilter == SAVE_CAREER)) type = SAVE_CAREER;
      if (letter == 'V' && (typeFilter == 0 || typeFilter == SAVE_REPLAY)) {
        const int blocks = row.size / PSXCARD_BLOCK_SIZE;
        QASSERT(blocks == 3 || blocks == 6, "Wrong number of blocks %d", blocks);
        type = SAVE_REPLAY;
      }
      if (letter == 'P' && (typeFilter == 0 || typeFilter == SAVE_PARK)) type = SAVE_PARK;
    }
    if (type) {
      // Stored by the new position, not by i, so that mTypes[n] matches mRows[n] after the rows
      // are copied back. With a foreign file, a career and a park in the directory, the career
      // becomes row 0, the park row 1 and the foreign file row 2.
      mTypes[keptCount] = type;
      kept[keptCount++] = row;
    } else {
      rest[restCount++] = row;
    }
  }
  // Names left from an earlier, longer scan would otherwise look taken to MakeFileName, which
  // searches the whole array.
  memset(mRows, 0, sizeof(mRows));
  memcpy(mRows, kept, sizeof(SPsxCardRow) * static_cast<size_t>(keptCount));
  memcpy(mRows + keptCount, rest, sizeof(SPsxCardRow) * static_cast<size_t>(restCount));
  // The rows after this count stay in mRows but are hidden from the lookups.
  mRowCount = keptCount;

  for (int i = 0; i < mRowCount; i++) {
    MMU_WaitCard();
    SSaveHeader header;
    if (PsxCard_ReadFile(0, mRows[i].name, &header, 0, MMU_HEADER_SIZE) != 1) {
      // Drops the whole list, so no row is shown without its description.
      mRowCount = 0;
      return -1;
    }
    char prefix[32];
    MMU_GetTitlePrefix(prefix, mTypes[i]);
    const size_t length = strlen(prefix);
    // The title comes from the file: it is read within its field, terminated or not.
    char title[sizeof(header.title) + 1];
    memcpy(title, header.title, sizeof(header.title));
    title[sizeof(header.title)] = 0;
    // Takes the user's part, up to 32 characters: "QRVL2 PARK- Ramp" has a 12-character prefix and
    // gives "Ramp". A title shorter than its prefix gives an empty description.
    CopyText(mDescriptions[i], MMU_DESCRIPTION_SIZE, strlen(title) >= length ? title + length : "");
    Log_Printf("%s %d\n", prefix, static_cast<int>(length));
  }
  Log_Printf("Card contents:\n");
  for (int i = 0; i < mRowCount; i++)
    Log_Printf("%d: %s %s %d\n", i, mDescriptions[i], mRows[i].name, GetTimeStamp(i));
  return 0;
}

// Valid rows are 0 to mRowCount - 1. The getters answer any other index with an empty string or 0.
bool CMemCard::RowOk(int row) {
  const bool ok = row >= 0 && row < mRowCount;
  QASSERT(ok, "file index out of range");
  return ok;
}

const char* CMemCard::GetFileName(int i) { return RowOk(i) ? mRows[i].name : ""; }
const char* CMemCard::GetDescription(int i) { return RowOk(i) ? mDescriptions[i] : ""; }
int CMemCard::GetFileType(int i) { return RowOk(i) ? mTypes[i] : 0; }

// Leaves both outputs untouched for a bad row, so set them beforehand. typeName needs at least 7
// bytes.
void CMemCard::GetTypeAndBlocks(int i, char* typeName, int* blocks) {
  QASSERT(typeName, "No description buffer");
  QASSERT(blocks, "No block ptr");
  if (!RowOk(i) || !typeName || !blocks) return;
  QASSERT(mRows[i].size % PSXCARD_BLOCK_SIZE == 0, "Invalid file size");
  const int type = mTypes[i];
  strcpy(typeName, type == SAVE_CAREER ? "career" : type == SAVE_REPLAY ? "replay" : type == SAVE_PARK ? "park" : "other");
  *blocks = mRows[i].size / PSXCARD_BLOCK_SIZE;
}

int CMemCard::CountFilesOfType(int type) {
  int n = 0;
  for (int i = 0; i < mRowCount; i++)
    if (mTypes[i] == type) n++;
  return n;
}

// Compares exactly, case included, and among the listed rows alone; -1 means not found.
int CMemCard::FindFile(const char* name) {
  QASSERT(name, "no name to check");
  for (int i = 0; name && i < mRowCount; i++)
    if (strcmp(mRows[i].name, name) == 0) return i;
  return -1;
}

int CMemCard::FindNewestFile() {
  QASSERT(mRowCount > 0, "No files");
  // Starting below 0 lets a file with stamp 0 win. With equal stamps the first row is kept, and an
  // empty list returns -1.
  int newest = -1, best = -1;
  for (int i = 0; i < mRowCount; i++) {
    const int stamp = GetTimeStamp(i);
    if (stamp > best) {
      best = stamp;
      newest = i;
    }
  }
  return newest;
}

bool CMemCard::HasFileName(const char* name) { return name && FindFile(name) >= 0; }

bool CMemCard::HasDescription(const char* text) { return HasDescriptionElsewhere(text, -1); }

// Skips the given row, so a file about to be replaced does not clash with its own description; -1
// skips none.
bool CMemCard::HasDescriptionElsewhere(const char* text, int row) {
  QASSERT(text, "no name to check");
  for (int i = 0; text && i < mRowCount; i++)
    if (i != row && strcmp(mDescriptions[i], text) == 0) return true;
  return false;
}

// The stamp of "QRVL2_G1A.SAV" is 1 * 32 + 10 = 42. The limit is the array size rather than
// mRowCount, and a row outside it gives 0.
int CMemCard::GetTimeStamp(int row) {
  if (row < 0 || row >= PSXCARD_BLOCKS) return 0;
  const char* name = mRows[row].name;
  return StampDigit(name[7]) * 32 + StampDigit(name[8]);
}

void CMemCard::FormatTimeStamp(char* out, int stamp) {
  QASSERT(out, "No buffer");
  if (!out) return;
  // Keeps the stamp to ten bits, so that each half is a digit from 0 to 31: 42 is written as "1A".
  // Exactly two characters are written and no terminator, which lets Save patch the stamp inside a
  // complete name.
  stamp &= kStampCount - 1;
  out[0] = StampChar(stamp >> 5);
  out[1] = StampChar(stamp & 31);
  Log_Printf("new ts: %c\n", out[1]);
}

// Writes 13 characters and a terminator, so out needs 14 bytes. The name is the type letter and
// the first free stamp after the newest listed file.
void CMemCard::MakeFileName(char* out, int type) {
  QASSERT(out, "No filename");
  if (!out) return;
  snprintf(out, 9, "%s%c", kPrefix, TypeLetter(type));
  // With no listed files the first try is stamp 1, giving "QRVL2_G01.SAV" for a career.
  int stamp = mRowCount > 0 ? GetTimeStamp(FindNewestFile()) : 0;
  // At most 15 files can hold a stamp, so a free one is found well within one round.
  for (int tries = 0; tries < kStampCount; tries++) {
    stamp = (stamp + 1) % kStampCount;
    FormatTimeStamp(out + 7, stamp);
    // The stamp has overwritten the terminator that snprintf left at index 7.
    out[9] = 0;
    Log_Printf("Incremented time stamp to %s %d\n", out, stamp);
    char full[PSXCARD_NAME_SIZE];
    snprintf(full, sizeof(full), "%s.SAV", out);
    bool taken = false;
    // Looks at the hidden rows too, since a filtered scan may have left a file of this type out of
    // the list. Unused rows have empty names and match nothing.
    for (const SPsxCardRow& row : mRows)
      if (strcmp(row.name, full) == 0) taken = true;
    if (!taken) break;
  }
  strcat(out, ".SAV");
}

// Keeps the pointer, not a copy, so the memory must stay valid until Save or Load has returned. A
// buffer beyond the fourth is not taken.
void CMemCard::AddSaveBuffer(void* buffer, int size) {
  if (mBufferCount >= MMU_MAX_BUFFERS) {
    QASSERT(0, "Too many save buffers");
    return;
  }
  mBuffers[mBufferCount] = buffer;
  mSizes[mBufferCount] = size;
  mBufferCount++;
}

// Creates the file and writes the header and every buffer; false at the first failure.
bool CMemCard::WriteNewFile(const char* name, int blocks, const char* userName, int type) {
  MMU_WaitCard();
  // Creating, deleting and formatting report success with 0, while reading and writing report it
  // with 1.
  if (PsxCard_CreateFile(0, name, blocks) != 0) return false;

  QASSERT(userName, "No user file name");
  SSaveHeader header;
  const SIcon* icon = nullptr;
  if (type == SAVE_CAREER || type == SAVE_REPLAY || type == SAVE_PARK)
    icon = &IconOf(type);
  else
    QASSERT(0, "Unsupported file type");
  // Two frames are declared; the third slot repeats the first.
  MMU_WriteHeader(&header, blocks, 2, icon ? icon->frames[0] : nullptr, icon ? icon->frames[1] : nullptr,
                  icon ? icon->frames[0] : nullptr, icon ? icon->palette : nullptr);
  char prefix[32];
  MMU_GetTitlePrefix(prefix, type);
  char title[160];
  snprintf(title, sizeof(title), "%s%s", prefix, userName ? userName : "");
  // A title that does not fit its field with its terminator would run into the reserved bytes:
  // it is reported for each character too many and cut to its field.
  const size_t length = strlen(title);
  for (size_t i = sizeof(header.title) - 1; i < length && i < sizeof(header.title) - 1 + sizeof(header.reserved); i++)
    QASSERT(0, "Went into reserve space");
  // Holds 63 characters at most, so after the 14 of the career prefix 49 are left for the user's
  // text.
  CopyText(header.title, sizeof(header.title), title);
  if (type == SAVE_PARK) {
    CopyText(MMU_LastParkName, sizeof(MMU_LastParkName), userName);
    Log_Printf("MMU_LastParkName = %s\n", MMU_LastParkName);
  }
  Log_Printf("the file name is %s %s\n", name, header.title);

  if (PsxCard_WriteFile(0, name, &header, 0, MMU_HEADER_SIZE) != 1) return false;

  QASSERT(mBufferCount > 0, "Add save buffer was not called at least once");
  // The data follows the header without gaps: a career buffer of 3712 bytes starts at 512, and a
  // second buffer would start at 4224. Load steps through the same offsets.
  int offset = MMU_HEADER_SIZE;
  for (int i = 0; i < mBufferCount; i++) {
    QASSERT(mBuffers[i], "No save buffer");
    QASSERT(mSizes[i] % 128 == 0, "data size is not a multiple of 128");
    QASSERT(offset % 128 == 0, "currOffset is not a multiple of 128");
    if (!mBuffers[i] || PsxCard_WriteFile(0, name, mBuffers[i], offset, mSizes[i]) != 1) {
      // The registered buffers are dropped here, so they must be added again before another try.
      mBufferCount = 0;
      return false;
    }
    Log_Printf("written out %s %d %d\n", name, offset, mSizes[i]);
    int32_t operation, result;
    PsxCard_Sync(0, &operation, &result);
    offset += mSizes[i];
  }
  return true;
}

// A row equal to mRowCount makes a new file; a smaller one replaces that row's file. The order
// matters when replacing: check the size, copy the old file, delete it, then write the new one.
bool CMemCard::Save(const char* userName, int row, int type) {
  Front_ClearSoftReset();
  MMU_WaitCard();
  const int blocks = MMU_BlocksNeeded(type, MMU_SAVE);
  int size = 0;
  for (int i = 0; i < mBufferCount; i++) size += mSizes[i] > 0 ? mSizes[i] : 0;
  Log_Printf("data size = %d\n", size);
  // A park of 7680 bytes with its header is 8192 bytes and just fits its single block.
  if (blocks * PSXCARD_BLOCK_SIZE < size + MMU_HEADER_SIZE) {
    // Refused before anything on the card is touched.
    QASSERT(0, "File overflows block size");
    return false;
  }
  if (row < 0 || row > mRowCount) {
    QASSERT(0, "file index out of range");
    return false;
  }

  char name[PSXCARD_NAME_SIZE];
  std::vector<uint8_t> old;  // the replaced file, put back if the new one cannot be written
  char oldName[PSXCARD_NAME_SIZE] = "";
  if (row == mRowCount) {
    MakeFileName(name, type);
    Log_Printf("The unique filename is %s\n", name);
  } else {
    // Starts from the old name, so the replacement keeps its type letter.
    CopyText(name, sizeof(name), mRows[row].name);
    CopyText(oldName, sizeof(oldName), name);
    old.resize(static_cast<size_t>(mRows[row].size > 0 ? mRows[row].size : 0));
    if (old.empty() || PsxCard_ReadFile(0, oldName, old.data(), 0, static_cast<int>(old.size())) != 1) {
      // Without a copy the old file could be lost by a failed save: it is kept instead.
      Log_Printf("Could not read %s to replace it\n", oldName);
      return false;
    }
    if (PsxCard_DeleteFile(0, name) != 0) {
      Log_Printf("Could not delete %s\n", name);
      return false;
    }
    // The table still lists the deleted file. If that was the newest, its name is used again;
    // otherwise the new file gets the highest stamp plus one, so replacing stamp 3 when the newest
    // is 7 gives 8.
    const int newest = FindNewestFile();
    QASSERT(newest >= 0, "No file");
    if (newest >= 0 && newest != row) {
      const int stamp = (GetTimeStamp(newest) + 1) % kStampCount;
      FormatTimeStamp(name + 7, stamp);
      Log_Printf("Incremented time stamp to %s %d\n", name, stamp);
    }
  }

  if (!WriteNewFile(name, blocks, userName, type)) {
    // An empty oldName means a new file was being made and there is nothing to restore. Otherwise
    // the partial file goes first, as it may hold the old name and the blocks needed.
    if (oldName[0]) {
      // The old file was deleted to make room: it goes back as it was.
      PsxCard_DeleteFile(0, name);
      const int oldBlocks = static_cast<int>(old.size() / PSXCARD_BLOCK_SIZE);
      if (PsxCard_CreateFile(0, oldName, oldBlocks) == 0 &&
          PsxCard_WriteFile(0, oldName, old.data(), 0, static_cast<int>(old.size())) == 1)
        Log_Printf("Save failed, %s put back\n", oldName);
      else
        Log_Printf("Save failed, %s could not be put back\n", oldName);
    }
    return false;
  }

  // Reached after a complete write, so a failed one does not change which file is remembered.
  if (type == SAVE_CAREER) {
    MMU_CareerSavedThisLevel = 1;
    MMU_CareerFileKnown = 1;
    CopyText(MMU_LastCareerFile, sizeof(MMU_LastCareerFile), name);
  } else if (type == SAVE_PARK) {
    MMU_ParkFileKnown = 1;
    CopyText(MMU_LastParkFile, sizeof(MMU_LastParkFile), name);
  }
  int32_t operation = 0, result = 0;
  PsxCard_Sync(1, &operation, &result);
  return result == 0;
}

// The buffers must be registered in the order and sizes used for saving, since the file holds no
// table of its parts.
bool CMemCard::Load(int row, int type) {
  Front_ClearSoftReset();
  if (!RowOk(row)) return false;
  MMU_WaitCard();
  const char* name = mRows[row].name;
  // Everything is read aside first: the buffers change only when the whole load worked, so a
  // failed load leaves the career, replay or park in memory as it was.
  std::vector<std::vector<uint8_t>> staged(static_cast<size_t>(mBufferCount));
  int offset = MMU_HEADER_SIZE;
  int32_t operation = 0, result = 0;
  for (int i = 0; i < mBufferCount; i++) {
    QASSERT(mBuffers[i], "No load buffer");
    QASSERT(mSizes[i] % 128 == 0, "data size is not a multiple of 128 bytes");
    QASSERT(offset % 128 == 0, "curr offset is not a multiple of 128 bytes");
    // A negative size would turn into a huge one in the resize below.
    if (!mBuffers[i] || mSizes[i] < 0) return false;
    staged[static_cast<size_t>(i)].resize(static_cast<size_t>(mSizes[i]));
    if (PsxCard_ReadFile(0, name, staged[static_cast<size_t>(i)].data(), offset, mSizes[i]) != 1) {
      Log_Printf("Could not read %d bytes at %d of %s\n", mSizes[i], offset, name);
      return false;
    }
    CopyText(MMU_LastFileOpen, sizeof(MMU_LastFileOpen), name);
    Log_Printf("MMU_LastFileOpen = %s\n", MMU_LastFileOpen);
    PsxCard_Sync(0, &operation, &result);
    QASSERT(operation == PSXCARD_OP_READ, "not complete");
    offset += mSizes[i];
  }
  if (result != 0) return false;
  for (int i = 0; i < mBufferCount; i++)
    memcpy(mBuffers[i], staged[static_cast<size_t>(i)].data(), staged[static_cast<size_t>(i)].size());

  // Goes by the caller's type, not by the type Scan found for the row.
  if (type == SAVE_CAREER) {
    MMU_CareerFileKnown = 1;
    CopyText(MMU_LastCareerFile, sizeof(MMU_LastCareerFile), name);
  } else if (type == SAVE_PARK) {
    MMU_ParkFileKnown = 1;
    CopyText(MMU_LastParkFile, sizeof(MMU_LastParkFile), name);
    // Comes from the scanned description, so it has at most 32 characters.
    CopyText(MMU_LastParkName, sizeof(MMU_LastParkName), mDescriptions[row]);
    Log_Printf("MMU_LastParkName = %s\n", MMU_LastParkName);
  }
  return true;
}

bool CMemCard::Delete(int row) {
  if (!RowOk(row)) return false;
  MMU_WaitCard();
  return PsxCard_DeleteFile(0, mRows[row].name) == 0;
}

bool CMemCard::Format() {
  MMU_WaitCard();
  return PsxCard_Format(0) == 0;
}
