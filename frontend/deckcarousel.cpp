/*
 * Runs the equipment screen, where a five-sided barrel shows skateboard decks and a second panel
 * picks the truck tightness. CEquipArrows owns both panels, sends input to the active one, updates
 * both and draws them in one 3D viewport. Input just moves targets; Update eases the barrel toward
 * them, and when a new face or set comes to the front, ShiftDeck assigns decks to faces and
 * rebuilds the spool list. CDeckSpoolList then reads pictures one at a time, and CDeckImage swaps
 * them onto the barrel's textures as they arrive. The choice is shared through the GEquip globals
 * and GCareer.
 */
#include "frontend/deckcarousel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Pc/display.h"
#include "Pc/geom.h"
#include "Pc/log.h"
#include "core/base.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "frontend/menu.h"
#include "modes/career.h"
#include "objects/item.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/model.h"
#include "render/rect.h"
#include "skater/skatermanager.h"

// The angles split a turn of 4096 into fifths, rounded up: 4096 / 5 = 819.2 becomes 820. The
// checksum names the barrel texture that SetFace gives to a deck.
const SBarrelSlot GBarrelSlots[5] = {
    {0, 0xF058C537}, {820, 0xF443047B}, {1639, 0x97E867F9}, {2458, 0xC3AAFB5D}, {3277, 0x8B810153}};

const char* GTruckNames[3] = {"Tight", "Medium", "Loose"};

int32_t GEquipPlayer = 0;
int32_t GEquipSkater = 0;
// ShiftDeck writes this and GEquipDeck whenever the front deck changes, and BuildSets reads them
// to start a new carousel at the same place.
int32_t GEquipDeckSet = 0;
int32_t GEquipDeck = 0;
uint8_t GEquipCanBuy = 0;

// The shared object allocator: zero-filled and 8-byte aligned, from the main pool.
void* Equip_AllocZeroed(size_t size) {
  void* block = CBase::operator new(size);
  if (block) memset(block, 0, size);
  return block;
}

void Equip_Free(void* pointer) { CBase::operator delete(pointer); }

namespace {

const char* kDefaultDeck = "q9d__00z.bmp";

// The shorter way round from a to b on a ring of n.
int RingDistance(int a, int b, int n) {
  // On a ring of 10, positions 1 and 9 are 8 apart one way and 2 the other, so the result is 2.
  if (n <= 0) return 0;
  int d = std::abs(a - b) % n;
  return d < n - d ? d : n - d;
}

int Wrap(int v, int n) {
  if (n <= 0) return 0;
  // The remainder of a negative number is negative in C++: -1 on a ring of 5 gives -1, which
  // becomes 4.
  v %= n;
  return v < 0 ? v + n : v;
}

// A model file spooled at once; -1 when the data set lacks it.
int SpoolModel(const char* name) {
  char file[32];
  snprintf(file, sizeof(file), "%s.psx", name);
  if (!FileIO_Exists(file)) {
    Log_Printf("model %s not found\n", file);
    return -1;
  }
  int region = Spool_PSX(name, 0, 0, 1);
  SpoolSync();
  return region;
}

void FreeModel(int region) {
  if (region >= 0 && region < MAXPSXS) {
    ClearRegion(region, 1);
    Regions[region].name[0] = 0;
  }
}

CBmpImage* CentredImage(const char* file) {
  if (!FileIO_Exists(file)) {
    Log_Printf("picture %s not found\n", file);
    return nullptr;
  }
  CBmpImage* image = new CBmpImage(file, 1, 0, 0);
  image->hAlign = 1;
  image->vAlign = 1;
  return image;
}

// Without a region the item is still made, just with no model set, so the callers can position and
// link it as usual. Positions carry 12 fraction bits.
CItem* ModelItem(const char* name, int region, int x, int y, int z, int index) {
  CItem* item = new CItem();
  if (region >= 0) item->SetPSX(name);
  item->mPos[0] = x;
  item->mPos[1] = y;
  item->mPos[2] = z;
  item->mKind = static_cast<uint16_t>(index);
  item->mSavedColour = 0xFF00;
  return item;
}

}  // namespace

// ---- CSlidingPanel ----

void CSlidingPanel::Show(int makeActive) {
  // A call with 1 during a slide out just records the wish in active; Update acts on it when the
  // slide ends. A call with 0 during a slide in turns it into a slide out from the current offset.
  active = static_cast<uint8_t>(makeActive != 0);
  if (active) {
    if (state == HIDDEN) {
      state = SLIDING_IN;
      target = 0;
    }
  } else if (state != HIDDEN) {
    state = SLIDING_OUT;
    target = -600;
  }
}

void CSlidingPanel::Update() {
  if (state == SHOWN || state == HIDDEN) return;
  // Both slides move the same way: in from 600 to 0 and out from 0 to -600, each taking 11
  // updates, with the last step clamped to the target.
  offset -= 55;
  if (offset > target) return;
  offset = target;
  if (state == SLIDING_IN) {
    state = SHOWN;
  } else if (state == SLIDING_OUT) {
    // Saved first, because the reset below clears active.
    const uint8_t wanted = active;
    state = HIDDEN;
    offset = 600;
    target = 0;
    active = 0;
    // Made active again while sliding out: it comes straight back in.
    if (wanted) {
      active = 1;
      state = SLIDING_IN;
    }
  }
}

// ---- CDeckImage ----

CDeckImage::CDeckImage(const char* file, const uint8_t* picture, int32_t size, bool isLocked)
    : defaultPicture(picture), defaultSize(size) {
  snprintf(fileName, sizeof(fileName), "%s", file ? file : "");
  locked = isLocked;
}

CDeckImage::~CDeckImage() { FreeData(); }

// Just records a request; UpdateTexture carries it out. The last call before that wins, which lets
// ShiftDeck take every deck off and then put five back. A texture of -1 keeps the face already
// held.
void CDeckImage::SetFace(bool on, int texture) {
  if (texture != -1 && texture >= 0 && texture < BARREL_SLOTS) face = GBarrelSlots[texture].checksum;
  putOn = on;
  takeOff = !on;
}

void CDeckImage::Put(const uint8_t* picture, int32_t size) {
  if (picture) ReplaceTextureWithBMPData(face, picture, size, fileName);
}

// A deck already on a face changes texture just when its picture arrives, is unlocked or is freed.
// A deck newly put on gets its own picture if it is loaded and not locked, and the default one
// otherwise. The showing flag records which of the two is up and prevents a new upload on each
// frame.
void CDeckImage::UpdateTexture() {
  if (onFace) {
    if (data && !showing && !locked) {
      Put(data, dataSize);
      showing = 1;
    } else if (!data && showing) {
      Put(defaultPicture, defaultSize);
      showing = 0;
    }
  } else if (putOn) {
    if (data && !locked) {
      Put(data, dataSize);
      showing = 1;
    } else {
      Put(defaultPicture, defaultSize);
      showing = 0;
    }
    onFace = 1;
    putOn = takeOff = 0;
    return;
  }
  if (onFace && takeOff) {
    onFace = 0;
    showing = 0;
  }
  putOn = takeOff = 0;
}

// Takes ownership of the block, which FreeData later returns with Mem_Free.
void CDeckImage::SetData(uint8_t* picture, int32_t size) {
  FreeData();
  data = picture;
  dataSize = size;
  loaded = 1;
}

// Leaves the texture alone. If the deck is on a face, UpdateTexture notices the missing data and
// puts the default picture back. Clearing loaded lets the spool list read the file again.
void CDeckImage::FreeData() {
  if (data) Mem_Free(data);
  data = nullptr;
  dataSize = 0;
  loaded = 0;
}

// ---- CDeckSpoolList ----

size_t CDeckSpoolList::IndexOf(const CDeckImage* image) const {
  for (size_t i = 0; i < nodes.size(); i++)
    if (nodes[i] == image) return i;
  return nodes.size();
}

// The limit is kept as a pointer because Cut can insert an entry at the front, which would shift a
// stored index.
size_t CDeckSpoolList::CutIndex() const { return cutOff ? IndexOf(cutOff) : nodes.size(); }

// Keeps the list sorted by key, with equal keys in the order they were added. The picture being
// read is skipped here, because Cut puts it back at the head.
void CDeckSpoolList::Insert(CDeckImage* image) {
  if (!image || image == current) return;
  const int key = Key(image);
  size_t at = 0;
  while (at < nodes.size() && Key(nodes[at]) <= key) at++;
  nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(at), image);
}

// Starts a rebuild, to be followed by Insert calls and then Cut. The images themselves are
// untouched, and a read in progress carries on in the REBUILDING state.
void CDeckSpoolList::FreeNodes() {
  nodes.clear();
  cutOff = nullptr;
  if (state == LOADING) {
    QASSERT(current != nullptr, "should be spooling something");
    state = REBUILDING;
  }
}

// Frees the pictures beyond the capacity and marks the first of them as the end of the work.
// Reading then starts at the head if nothing was in progress.
void CDeckSpoolList::Cut() {
  QASSERT(!nodes.empty(), "nothing in stack");
  cutOff = nullptr;
  for (size_t i = static_cast<size_t>(capacity); i < nodes.size(); i++) {
    if (!cutOff) cutOff = nodes[i];
    nodes[i]->FreeData();
  }
  if (state == IDLE) {
    if (nodes.empty()) return;
    current = nodes[0];
    state = LOADING;
    StartNext();
  } else if (state == REBUILDING) {
    // Poll finds its next entry by looking up current, so current must be in the list. Adding it
    // after the cut means the picture being read does not count against the capacity.
    nodes.insert(nodes.begin(), current);
    state = LOADING;
  }
}

// Starts reading the first entry from current onward, before the cut, that still needs its
// picture; false means there is none. A failure marks the entry missing and tries again, so each
// retry has one candidate fewer.
bool CDeckSpoolList::OpenCurrent() {
  const size_t end = CutIndex();
  size_t i = IndexOf(current);
  // Loaded pictures and files the data set lacks are passed over.
  while (i < end && (nodes[i]->loaded || nodes[i]->missing)) i++;
  if (i >= end) return false;
  current = nodes[i];
  const int32_t size = FileIO_Open(current->fileName);
  if (size <= 0) {
    QASSERT(0, "file %s not found", current->fileName);
    current->missing = 1;
    return OpenCurrent();
  }
  QASSERT(buffer == nullptr, "mpSpoolBuf should be NULL at this point");
  if (buffer) Mem_Free(buffer);
  buffer = static_cast<uint8_t*>(Mem_Alloc(size, 1, 0, nullptr));
  if (!buffer) {
    QASSERT(0, "not enough memory for %s", current->fileName);
    // The file was opened but will not be loaded, so it has to be closed before another is opened.
    FileIO_Close();
    current->missing = 1;
    return OpenCurrent();
  }
  bufferSize = size;
  FileIO_Load(buffer);
  return true;
}

void CDeckSpoolList::StartNext() {
  QASSERT(state == LOADING, "invalid spool state");
  QASSERT(current != nullptr, "no spooling item pointed to");
  if (state != LOADING || !current || !OpenCurrent()) {
    current = nullptr;
    state = IDLE;
  }
}

// Called once per update. It does nothing further until the running read is finished, then hands
// the buffer to its deck and opens the next file.
void CDeckSpoolList::Poll() {
  if (state == IDLE) return;
  FileIO_Continue();
  if (FileIOLoadState != 0) return;
  QASSERT(buffer != nullptr, "mpSpoolBuf is NULL");
  if (current && buffer) current->SetData(buffer, bufferSize);
  else if (buffer) Mem_Free(buffer);
  // The deck owns the block now; dropping the pointer keeps Clear from freeing it a second time.
  buffer = nullptr;
  bufferSize = 0;
  // If current is not in the list, IndexOf returns the list size, so next lies past the end and
  // spooling stops.
  const size_t next = IndexOf(current) + 1;
  if (next >= nodes.size() || nodes[next] == cutOff) {
    current = nullptr;
    state = IDLE;
    return;
  }
  current = nodes[next];
  if (state == REBUILDING) state = LOADING;
  StartNext();
}

void CDeckSpoolList::Clear() {
  // The read writes into buffer, so it has to finish before the buffer is freed.
  if (state != IDLE) FileIO_Sync();
  if (buffer) Mem_Free(buffer);
  buffer = nullptr;
  bufferSize = 0;
  state = IDLE;
  current = nullptr;
  nodes.clear();
  cutOff = nullptr;
}

// ---- CDeckCarousel ----

CDeckCarousel::CDeckCarousel() {
  icons[0] = CentredImage("q9eqicn1.bmp");
  icons[1] = CentredImage("q9eqicn2.bmp");
  icons[2] = CentredImage("q9eqicn3.bmp");
  // The default picture must be loaded before BuildSets, which passes its pointer to each deck.
  // The decks borrow it; the carousel frees it.
  const int32_t size = FileIO_Exists(kDefaultDeck) ? FileIO_Open(kDefaultDeck) : -1;
  if (size > 0) {
    defaultPicture = static_cast<uint8_t*>(Mem_Alloc(size, 1, 0, nullptr));
    if (defaultPicture) {
      FileIO_Load(defaultPicture);
      FileIO_Sync();
      defaultSize = size;
    } else {
      FileIO_Close();
    }
  } else {
    Log_Printf("picture %s not found\n", kDefaultDeck);
  }
  region = SpoolModel("barrel");
  for (int i = 0; i < BARREL_SLOTS; i++) {
    // 0xE6000 is 230 << 12, a depth of 230 units. The mNext links let Draw pass just the first
    // item to draw the whole barrel.
    items[i] = ModelItem("barrel", region, 0, 0, 0xE6000, i);
    if (i > 0) items[i - 1]->mNext = items[i];
  }
  BuildSets();
}

CDeckCarousel::~CDeckCarousel() {
  // Comes first because the spool list points at the deck images and may still be reading for one
  // of them.
  spool.Clear();
  for (int s = 0; s < MAX_DECK_SETS; s++)
    for (CDeckImage*& image : sets[s].decks) {
      delete image;
      image = nullptr;
    }
  if (defaultPicture) Mem_Free(defaultPicture);
  defaultPicture = nullptr;
  for (CItem*& item : items) {
    delete item;
    item = nullptr;
  }
  FreeModel(region);
  for (CBmpImage*& icon : icons) {
    delete icon;
    icon = nullptr;
  }
}

// A custom skater gets an own set first, followed by roster rows 0 to 12. Other skaters get the
// rows whose first deck picture has the same fourth and fifth characters as their own, so "q9dab"
// would match "q9dab" but not "q9dac". If either name is too short to compare, just the skater's
// own row is accepted.
void CDeckCarousel::BuildSets() {
  const int s = GEquipSkater >= 0 && GEquipSkater < NUM_SKATERS ? GEquipSkater : 0;
  setCount = 0;
  currentSet = 0;
  if (GSkaterProfiles[s].flags & SKATER_CUSTOM) {
    sets[setCount++] = {s, MAX_SET_DECKS, 0, {}};
    for (int row = 0; row <= 12 && setCount < MAX_DECK_SETS; row++) sets[setCount++] = {row, NUM_ROSTER_DECKS, 0, {}};
  } else {
    const char* own = GSkaterProfiles[s].decks[0].picture;
    for (int row = 0; row < NUM_SKATERS && setCount < MAX_DECK_SETS; row++) {
      const char* pic = GSkaterProfiles[row].decks[0].picture;
      if (!own || !pic || strlen(own) < 5 || strlen(pic) < 5) {
        if (row != s) continue;
      } else if (pic[3] != own[3] || pic[4] != own[4]) {
        continue;
      }
      // Reopens the set chosen last time, found by its roster row since set indices depend on the
      // skater.
      if (row == GEquipDeckSet) currentSet = setCount;
      sets[setCount++] = {row, NUM_ROSTER_DECKS, 0, {}};
    }
  }
  singleSet = setCount == 1;
  for (int i = 0; i < setCount; i++) {
    SDeckSet& set = sets[i];
    for (int k = 0; k < set.count; k++) {
      const SSkaterDeck* deck = Skater_GetDeck(set.row, k);
      set.decks[k] = new CDeckImage(deck ? deck->picture : "", defaultPicture, defaultSize,
                                    !Equip_OwnsDeck(set.row, k));
    }
  }
  Log_Printf("skater is %d, current set is %d\n", s, currentSet);
  setCursor = currentSet;
  spool.capacity = DECK_SPOOL_CAPACITY;
  currentDeck = Wrap(GEquipDeck, sets[currentSet].count);
  sets[currentSet].remembered = currentDeck;
  targetY = currentY = currentSet * DECK_SET_HEIGHT;
}

void CDeckCarousel::HandleInput(int direction) {
  if (singleSet && (direction == 1 || direction == 3)) return;
  Move(direction);
}

// Directions 0 and 2 turn the barrel, 1 and 3 change the set. This moves targets; the deck and set
// on show change later, in Update.
void CDeckCarousel::Move(int direction) {
  switch (direction) {
    case 0:
      if (++targetSlot == BARREL_SLOTS) targetSlot = 0;
      QASSERT(targetSlot >= 0 && targetSlot < BARREL_SLOTS, "incorrect TargetSlot");
      targetAngle = GBarrelSlots[targetSlot].angle;
      // Keeps the turn going forward across the wrap: from slot 4 at 3277 to slot 0, the target
      // becomes 4096, a turn of 819 rather than one of 3277 backward.
      if (targetAngle < currentAngle) targetAngle += 4096;
      break;
    case 2:
      if (--targetSlot == -1) targetSlot = BARREL_SLOTS - 1;
      QASSERT(targetSlot >= 0 && targetSlot < BARREL_SLOTS, "incorrect TargetSlot");
      targetAngle = GBarrelSlots[targetSlot].angle;
      if (targetAngle > currentAngle) targetAngle -= 4096;
      break;
    case 1:
    case 3:
      QASSERT(currentSlot >= 0 && currentSlot < BARREL_SLOTS, "incorrect TargetSlot");
      // A set change drops any unfinished turn and snaps the barrel to the slot in front.
      targetSlot = currentSlot;
      targetAngle = currentAngle = GBarrelSlots[Wrap(currentSlot, BARREL_SLOTS)].angle;
      if (direction == 1) {
        if (--setCursor < 0) setCursor = setCount - 1;
        // Not wrapped here, so the movement keeps its direction past the first or last set; Update
        // folds it back into range.
        targetY -= DECK_SET_HEIGHT;
      } else {
        if (++setCursor >= setCount) setCursor = 0;
        targetY += DECK_SET_HEIGHT;
      }
      break;
    default:
      break;
  }
}

void CDeckCarousel::Update() {
  if (firstUpdate) {
    // A step of 0 moves nothing but fills the five faces and starts the spooling.
    ShiftDeck(0);
    firstUpdate = 0;
  }
  CSlidingPanel::Update();
  // Polled before the texture loop, so a picture that has just arrived is put on its face in the
  // same update.
  spool.Poll();
  for (int s = 0; s < setCount; s++) {
    QASSERT(sets[s].count <= MAX_SET_DECKS, "illegal number of decks");
    const int n = sets[s].count < MAX_SET_DECKS ? sets[s].count : MAX_SET_DECKS;
    for (int k = 0; k < n; k++)
      if (sets[s].decks[k]) sets[s].decks[k]->UpdateTexture();
  }

  // The turn eases in: fast while far off, then slower, then it snaps.
  const int d = targetAngle - currentAngle;
  // From 0 to 820 the barrel takes twelve steps of 64, leaving 52, and then snaps on the
  // thirteenth update. Steps of 128 need more than 1024 still to go.
  if (d < -1024) currentAngle -= 128;
  else if (d > 1024) currentAngle += 128;
  else if (d < -64) currentAngle -= 64;
  else if (d <= 64) currentAngle = targetAngle;
  else currentAngle += 64;
  if (currentAngle > 4095) {
    // Angle and target shift together, so the distance left to turn is unchanged.
    currentAngle -= 4096;
    targetAngle -= 4096;
  }
  if (currentAngle < 0) {
    currentAngle += 4096;
    targetAngle += 4096;
  }

  const int dy = targetY - currentY;
  if (dy < -50) currentY -= 100;
  else if (dy <= 50) currentY = targetY;
  else currentY += 100;
  const int total = setCount * DECK_SET_HEIGHT;
  // Keeps the position from -1000 up to total - 1000, so scrolling past the last set arrives at
  // the first. The target shifts by the same amount to preserve the remaining distance.
  if (currentY < -1000) {
    currentY += total;
    targetY += total;
  } else if (currentY >= total - 1000) {
    currentY -= total;
    targetY -= total;
  }

  for (int i = 0; i < BARREL_SLOTS; i++) {
    if (!items[i]) continue;
    items[i]->mAngles[1] = static_cast<int16_t>((currentAngle - BARREL_SLOT_WIDTH * i) & 4095);
    // One barrel serves all the sets. As currentY moves away from the current set the barrel
    // leaves, and once currentSet changes the difference flips sign and it enters from the
    // opposite side.
    items[i]->mPos[1] = (currentSet * DECK_SET_HEIGHT - currentY) << 12;
    items[i]->mPos[0] = offset << 12;
  }

  if (Pads[1].buttons[PAD_UP].held || Pads[1].buttons[PAD_DOWN].held) Log_Printf("mCurrentY is %d\n", currentY >> 12);

  // The face in front.
  int r = currentAngle;
  // Slot 0 straddles the wrap, so high angles are made negative to match it: 4000 becomes -96,
  // inside its range of -409 to 408.
  if (r >= GBarrelSlots[4].angle + 409) r -= 4096;
  // Angles in the small gaps between faces, such as 409 and 410, match no slot and keep the
  // current one.
  int facing = currentSlot;
  for (int i = 0; i < BARREL_SLOTS; i++)
    if (GBarrelSlots[i].angle - 409 <= r && r < GBarrelSlots[i].angle + 409) {
      facing = i;
      break;
    }
  if (facing != currentSlot) {
    int step;
    // Slots 4 and 0 are neighbours, so crossing between them is one step. The barrel turns at most
    // 128 an update, well under a slot, so it cannot skip a face.
    if (facing == 4 && currentSlot == 0) step = -1;
    else if (facing == 0 && currentSlot == 4) step = 1;
    else step = facing > currentSlot ? 1 : -1;
    ShiftDeck(step);
  }

  // The set under the barrel.
  int w = currentSet;
  for (int i = 0; i < setCount; i++)
    if (DECK_SET_HEIGHT * i - 1000 < currentY && currentY < DECK_SET_HEIGHT * i + 1000) {
      w = i;
      break;
    }
  if (w != currentSet) {
    // Stored before currentSet changes, so coming back to this set finds the same deck in front.
    sets[currentSet].remembered = currentDeck;
    currentSet = w;
    currentDeck = sets[w].remembered;
    ShiftDeck(0);
  }
}

// Makes the deck step places along the front one, then refreshes everything that depends on it:
// faces, loading order and the shared selection. The same step is applied to slot and deck, which
// keeps a deck on its face while the barrel turns.
void CDeckCarousel::ShiftDeck(int step) {
  if (setCount <= 0) return;
  SDeckSet& set = sets[currentSet];
  const int n = set.count;
  currentSlot = Wrap(currentSlot + step, BARREL_SLOTS);
  currentDeck = Wrap(currentDeck + step, n);

  for (int s = 0; s < setCount; s++) {
    const int count = sets[s].count;
    QASSERT(count >= 0 && count <= MAX_SET_DECKS, "screwy number of decks in set %d, %d", s, count);
    for (int k = 0; k < count && k < MAX_SET_DECKS; k++)
      if (sets[s].decks[k]) sets[s].decks[k]->SetFace(false, -1);
  }
  // The front face and two on either side. With ten decks, slot 0 and deck 0 in front, slots 3, 4,
  // 0, 1, 2 hold decks 8, 9, 0, 1, 2. After one step forward just slot 3 changes, from deck 8 to
  // deck 3, on the far side of the barrel.
  for (int i = currentSlot - 2; i <= currentSlot + 2; i++) {
    const int d = Wrap(currentDeck + (i - currentSlot), n);
    QASSERT(d >= 0 && d < n, "deck value incorrect %d", d);
    if (set.decks[d]) set.decks[d]->SetFace(true, Wrap(i, BARREL_SLOTS));
  }

  spool.FreeNodes();
  for (int i = 0; i < setCount; i++) {
    // Other sets are measured from the deck they will show when scrolled to.
    const int reference = i == currentSet ? currentDeck : sets[i].remembered;
    for (int j = 0; j < sets[i].count && j < MAX_SET_DECKS; j++) {
      CDeckImage* image = sets[i].decks[j];
      if (!image) continue;
      image->distanceInSet = static_cast<uint8_t>(RingDistance(j, reference, sets[i].count));
      image->distanceOfSet = static_cast<uint8_t>(RingDistance(i, currentSet, setCount));
      spool.Insert(image);
    }
  }
  spool.Cut();

  GEquipDeck = currentDeck;
  GEquipDeckSet = set.row;
}

void CDeckCarousel::Draw(int x, int y) {
  // The icon waits until the panel, the turn and the set change have all come to rest. An owned
  // deck has none. Otherwise icon 0 means buying is off or the deck is another skater's, and icons
  // 1 and 2 tell whether it can be bought now.
  if (state == SHOWN && currentAngle == targetAngle && currentY == targetY && setCount > 0) {
    const int row = sets[currentSet].row;
    CBmpImage* icon = nullptr;
    if (!Equip_OwnsDeck(row, currentDeck)) {
      if (!GEquipCanBuy || row != GEquipSkater) icon = icons[0];
      else icon = Equip_CanBuyDeck(row, currentDeck) ? icons[1] : icons[2];
    }
    if (icon) icon->Draw(x, y, 0);
  }
  if (items[0]) M3d_RenderObjectList(items[0]);
}

// Searches by roster row and does not stop at the first match, since a custom skater's row can
// appear in two sets. The picture replaces the default one at the next texture update.
void CDeckCarousel::UnlockDeck(int row, int deck) {
  for (int s = 0; s < setCount; s++)
    if (sets[s].row == row && deck >= 0 && deck < sets[s].count && sets[s].decks[deck]) sets[s].decks[deck]->locked = 0;
}

// ---- CTruckSelector ----

CTruckSelector::CTruckSelector() {
  // There are no sets to move between, so CEquipArrows leaves out the up and down arrows.
  singleSet = 1;
  if (FontTools_Load("q9font2.fnt")) {
    ScreenTools_SetUpFont(font, "q9font2.fnt", 1, 1, 255, 255, 255, 4096);
    font.spacing = 1;
    fontLoaded = 1;
  }
  region = SpoolModel("truck");
  items[0] = ModelItem("truck", region, 0, -75 << 12, -120 << 12, 0);
  items[1] = ModelItem("truck", region, 0, 0, -120 << 12, 1);
  items[0]->mNext = items[1];
}

CTruckSelector::~CTruckSelector() {
  if (fontLoaded) Menu_ReleaseFontCopy(&font);
  for (CItem*& item : items) {
    delete item;
    item = nullptr;
  }
  FreeModel(region);
}

void CTruckSelector::HandleInput(int direction) {
  if (direction == 0 || direction == 2) {
    if (direction == 0) choice = choice + 1 == 3 ? 0 : choice + 1;
    else choice = choice - 1 == -1 ? 2 : choice - 1;
    // Just a spinning truck has to be stopped first; in the other states the new choice is
    // recorded and the running sequence continues.
    if (truckState == SPINNING) truckState = STOPPING;
  }
  const int pad = GEquipPlayer == 1 ? 1 : 0;
  const int dz = Pads[pad].buttons[PAD_UP].held ? 20480 : Pads[pad].buttons[PAD_DOWN].held ? -20480 : 0;
  if (dz) {
    for (CItem* item : items) item->mPos[2] += dz;
    Log_Printf("z position is %d\n", items[0]->mPos[2]);
  }
}

// Changing the choice runs a cycle: the spin dies down, the upper part lowers, turns once, rises
// again and the spin resumes. Item 0 alone gets the lift and flip; both items share the spin.
void CTruckSelector::Update() {
  CSlidingPanel::Update();
  for (CItem* item : items) {
    item->mPos[0] = offset << 12;
    item->mAngles[1] = static_cast<int16_t>(spin & 4095);
  }
  items[0]->mPos[1] = lift << 12;
  items[0]->mAngles[1] = static_cast<int16_t>((spin + flip) & 4095);
  // Written on every update, so the choice takes effect without being confirmed.
  GCareer.truckTightness[GEquipPlayer == 1 ? 1 : 0] = static_cast<uint8_t>(choice);
  switch (truckState) {
    case SPINNING:
      spin += 16;
      // Keeps spin between -2048 and 2047, so that halving it brings the truck to rest by the
      // shorter way.
      if (spin >= 2048) spin -= 4096;
      break;
    case STOPPING:
      spin >>= 1;
      // Shifting a negative value right settles at -1 rather than 0: -5, -3, -2, -1.
      if (spin == 0 || spin == -1) truckState = LOWERING;
      break;
    case LOWERING:
      // From -75 the lift passes 5 on the sixth update and is clamped there.
      lift += 15;
      if (lift >= 5) {
        lift = 5;
        truckState = FLIPPING;
      }
      break;
    case FLIPPING:
      if (shown == choice) {
        flip = 0;
        truckState = RAISING;
      } else {
        // The sign of the change picks the direction. At 160 an update the full turn ends on the
        // 26th, when 4160 passes 4095. Going back to the shown choice midway ends the turn at
        // once.
        flip += choice > shown ? 160 : -160;
        if (flip < -4095 || flip > 4095) {
          flip = 0;
          shown = choice;
          truckState = RAISING;
        }
      }
      break;
    case RAISING:
      lift -= 15;
      if (lift <= -75) {
        lift = -75;
        truckState = SPINNING;
      }
      break;
    default:
      break;
  }
}

void CTruckSelector::Draw(int x, int y) {
  if (state == SHOWN && fontLoaded) font.Print(x, y + 48, GTruckNames[choice >= 0 && choice < 3 ? choice : 1], 0);
  M3d_RenderObjectList(items[0]);
}

// ---- CEquipArrows ----

CEquipArrows::CEquipArrows(int x, int y) : CScreenElement(x, y) {
  static const char* const files[4] = {"q9arrow1.bmp", "q9arrow2.bmp", "q9arrow4.bmp", "q9arrow5.bmp"};
  for (int i = 0; i < 4; i++) arrows[i] = CentredImage(files[i]);
  Geom_IdentityRotation(&camera.orientation);
  GeomFloat_SetTranslation(&camera.orientation, CVector{0, 0, -300});
  // 4096 stands for 1.0 in these matrices, so both are identity.
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) camera.viewRotation[r][c] = camera.scaledViewRotation[r][c] = r == c ? 4096 : 0;
  camera.position[0] = camera.position[1] = 0;
  camera.position[2] = -300;
  M3dInit_SetFog(10, 6000, 2048);
  M3dInit_Init();
  viewport.near = 10;
  viewport.far = 30000;
  viewport.fovTan = 3413;
  carousel = new CDeckCarousel();
  trucks = new CTruckSelector();
  // Needs both panels to exist, because it calls Show on each of them.
  SetActivePanel(0);
}

CEquipArrows::~CEquipArrows() {
  delete carousel;
  carousel = nullptr;
  delete trucks;
  trucks = nullptr;
  for (CBmpImage*& arrow : arrows) {
    delete arrow;
    arrow = nullptr;
  }
}

void CEquipArrows::HandleInput(int direction) {
  if (CSlidingPanel* panel = Panel(activePanel)) panel->HandleInput(direction);
}

void CEquipArrows::SetActivePanel(int panel) {
  activePanel = panel == 1 ? 1 : 0;
  carousel->Show(activePanel == 0);
  trucks->Show(activePanel == 1);
}

void CEquipArrows::UnlockDeck(int set, int deck) { carousel->UnlockDeck(set, deck); }

// Both panels are updated whichever is active: the one leaving still has to slide out, and deck
// pictures keep loading behind the truck panel.
int CEquipArrows::Update() {
  carousel->Update();
  trucks->Update();
  return CScreenElement::Update();
}

void CEquipArrows::Draw(int x, int y) {
  if (hidden) return;
  const int left = x + currentX - 125, top = y + currentY - 90;
  const int right = left + 250, bottom = top + 180;
  const int middleX = (left + right) / 2, middleY = (top + bottom) / 2;
  // A cycle lasts 40 draws: the arrows show for the first 30 and are hidden for the last 10.
  if (blink == 0) blink = 40;
  if (blink > 10) {
    if (arrows[0]) arrows[0]->Draw(left + 30, middleY, 0);
    if (arrows[1]) arrows[1]->Draw(right - 30, middleY, 0);
    if (!Panel(activePanel)->singleSet) {
      if (arrows[2]) arrows[2]->Draw(middleX, top - 2, 0);
      if (arrows[3]) arrows[3]->Draw(middleX, bottom + 8, 0);
    }
  }
  blink--;

  const int w = ScreenWidth > 0 ? ScreenWidth : 512, h = ScreenHeight > 0 ? ScreenHeight : 240;
  // Layout uses a 512 by 240 screen and the viewport uses real pixels: on a display 1024 wide, a
  // left edge of 100 becomes 200.
  viewport.left = static_cast<uint16_t>(left * w / 512);
  viewport.right = static_cast<uint16_t>(right * w / 512);
  viewport.top = static_cast<uint16_t>(top * h / 240);
  viewport.bottom = static_cast<uint16_t>(bottom * h / 240);
  viewport.centreX = static_cast<int16_t>(middleX * w / 512);
  viewport.centreY = static_cast<int16_t>(middleY * h / 240);
  if (!pDoubleBuffer) return;
  M3d_BeginViewport(&camera, &viewport, pDoubleBuffer->CurrentViewOT ? pDoubleBuffer->CurrentViewOT
                                        : pDoubleBuffer->ViewOT ? pDoubleBuffer->ViewOT : pDoubleBuffer->OT);
  Gfx_AddDrawArea(0, 0, 512, 240, 0);
  carousel->Draw(x + currentX, y + currentY);
  trucks->Draw(x + currentX, y + currentY);
  Gfx_AddDrawArea(left + 30, top - 8, 190, 196, 1);
  M3d_EndViewport();
}
