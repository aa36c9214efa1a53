// The 3D part of the equipment select: a barrel of five faces that turns through the decks of a
// deck set and scrolls between deck sets, and a spinning truck that flips when the tightness
// changes. Both are sliding panels drawn in one viewport by the arrows element. Deck pictures
// load in the background, nearest the front face first, and go onto the barrel's face textures
// when a face shows them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/screenelement.h"
#include "objects/camera.h"
#include "render/font.h"
#include "render/m3d.h"

class CBmpImage;
class CItem;

struct SBarrelSlot {
  int32_t angle;      // 4096ths of a turn
  uint32_t checksum;  // the face texture of the barrel model that shows the deck
};
extern const SBarrelSlot GBarrelSlots[5];
constexpr int BARREL_SLOTS = 5;
constexpr int BARREL_SLOT_WIDTH = 819;
constexpr int DECK_SET_HEIGHT = 2000;
constexpr int MAX_DECK_SETS = 14;
constexpr int MAX_SET_DECKS = 20;
constexpr int DECK_SPOOL_CAPACITY = 24;

// The tightness names (0 Tight, 1 Medium, 2 Loose).
extern const char* GTruckNames[3];

// The working globals of one visit of the equipment screen.
extern int32_t GEquipPlayer;   // 0 or 1
extern int32_t GEquipSkater;   // roster row being equipped
extern int32_t GEquipDeckSet;  // roster row of the deck set under the barrel
extern int32_t GEquipDeck;     // deck under the barrel
extern uint8_t GEquipCanBuy;   // career: unowned decks of the own set can be bought

// Whether bit deck of row set's decks-owned word is set, whoever is being equipped.
bool Equip_OwnsDeck(int set, int deck);
// Whether the deck is of the equipped skater's own set and its money pays for the next deck.
bool Equip_CanBuyDeck(int set, int deck);

// The panels' memory: zero-filled blocks of the main pool.
void* Equip_AllocZeroed(size_t size);
void Equip_Free(void* pointer);

class CSlidingPanel {
 public:
  static void* operator new(size_t size) { return Equip_AllocZeroed(size); }
  static void operator delete(void* pointer) { Equip_Free(pointer); }

  CSlidingPanel() = default;
  virtual ~CSlidingPanel() = default;
  virtual void Update();
  virtual void Draw(int x, int y) {}
  virtual void HandleInput(int direction) {}
  virtual bool MouseHit() { return false; }
  // Slides a hidden panel in from the right, or a shown one out to the left.
  void Show(int makeActive);

  enum { SLIDING_IN = 0, SHOWN = 1, SLIDING_OUT = 2, HIDDEN = 3 };
  uint8_t singleSet = 0;  // no up and down
  uint8_t active = 0;
  int32_t state = HIDDEN;
  int32_t offset = 600;
  int32_t target = 0;
};

// One deck's picture and the face it is on.
class CDeckImage {
 public:
  CDeckImage(const char* fileName, const uint8_t* defaultPicture, int32_t defaultSize, bool locked);
  ~CDeckImage();
  // texture -1 keeps the face; otherwise the barrel slot whose face texture it goes on.
  void SetFace(bool on, int texture);
  // Once a frame: puts the real or the default picture onto the face.
  void UpdateTexture();
  // Takes a loaded picture (the block becomes the image's).
  void SetData(uint8_t* picture, int32_t size);
  void FreeData();

  uint8_t distanceInSet = 0;
  uint8_t distanceOfSet = 0;
  uint8_t* data = nullptr;
  int32_t dataSize = 0;
  char fileName[16] = {};
  uint8_t loaded = 0;
  uint8_t locked = 0;
  uint8_t putOn = 0;
  uint8_t takeOff = 0;
  uint8_t onFace = 0;
  uint8_t showing = 0;  // the real picture is on the face
  uint8_t missing = 0;  // the file is not in the data: the default picture stays
  const uint8_t* defaultPicture = nullptr;
  int32_t defaultSize = 0;
  uint32_t face = 0;  // face texture checksum

 private:
  void Put(const uint8_t* picture, int32_t size);
};

// The background loader of deck pictures: a priority list, the first 24 kept, one file at a
// time, polled every frame.
class CDeckSpoolList {
 public:
  ~CDeckSpoolList() { Clear(); }
  void Insert(CDeckImage* image);
  void FreeNodes();
  void Cut();
  void StartNext();
  void Poll();
  void Clear();
  int Key(const CDeckImage* image) const { return image->distanceInSet + 2 * image->distanceOfSet; }

  enum { IDLE = 0, LOADING = 1, REBUILDING = 2 };
  int32_t capacity = DECK_SPOOL_CAPACITY;
  std::vector<CDeckImage*> nodes;
  CDeckImage* current = nullptr;
  CDeckImage* cutOff = nullptr;  // null: the end of the list
  uint8_t* buffer = nullptr;
  int32_t bufferSize = 0;
  int32_t state = IDLE;

 private:
  size_t IndexOf(const CDeckImage* image) const;
  size_t CutIndex() const;
  // Loads the current node, or the next one still unloaded; false when nothing is left.
  bool OpenCurrent();
};

struct SDeckSet {
  int32_t row;
  int32_t count;
  int32_t remembered;
  CDeckImage* decks[MAX_SET_DECKS];
};

class CDeckCarousel : public CSlidingPanel {
 public:
  CDeckCarousel();
  ~CDeckCarousel() override;
  void Update() override;
  void Draw(int x, int y) override;
  void HandleInput(int direction) override;
  void BuildSets();
  void Move(int direction);
  void ShiftDeck(int step);
  void UnlockDeck(int row, int deck);

  uint8_t firstUpdate = 1;
  CBmpImage* icons[3] = {};  // locked, can be bought, too dear
  uint8_t* defaultPicture = nullptr;
  int32_t defaultSize = 0;
  int32_t targetSlot = 0, currentSlot = 0;
  int32_t targetAngle = 0, currentAngle = 0;
  int32_t slotWidth = BARREL_SLOT_WIDTH;
  int32_t region = -1;
  CItem* items[BARREL_SLOTS] = {};
  SDeckSet sets[MAX_DECK_SETS] = {};
  int32_t setCount = 0;
  int32_t setCursor = 0;
  int32_t currentSet = 0;
  int32_t targetY = 0, currentY = 0;
  CDeckSpoolList spool;
  int32_t currentDeck = 0;
};

class CTruckSelector : public CSlidingPanel {
 public:
  CTruckSelector();
  ~CTruckSelector() override;
  void Update() override;
  void Draw(int x, int y) override;
  void HandleInput(int direction) override;

  enum { SPINNING = 0, STOPPING = 1, LOWERING = 2, FLIPPING = 3, RAISING = 4 };
  CFont font;
  uint8_t fontLoaded = 0;
  int32_t region = -1;
  CItem* items[2] = {};
  int32_t choice = 1, shown = 1;
  int32_t truckState = SPINNING;
  int32_t lift = -75;
  int32_t spin = 0;
  int32_t flip = 0;
};

class CEquipArrows : public CScreenElement {
 public:
  CEquipArrows(int x, int y);
  ~CEquipArrows() override;
  int Update() override;
  void Draw(int x, int y) override;
  // 0 right, 1 up, 2 left, 3 down: to the active panel.
  void HandleInput(int direction);
  void SetActivePanel(int panel);
  void UnlockDeck(int set, int deck);

  CBmpImage* arrows[4] = {};  // left, right, up, down
  CDeckCarousel* carousel = nullptr;
  CTruckSelector* trucks = nullptr;
  int32_t activePanel = 0;
  int32_t blink = 0;
  SViewport viewport = {};
  SViewCamera camera = {};

  CSlidingPanel* Panel(int i) { return i == 0 ? static_cast<CSlidingPanel*>(carousel) : trucks; }
};
