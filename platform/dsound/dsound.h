// DirectSound: the device, its secondary buffers and their result codes, as the game's sound
// library uses them. Mixed by OpenAL; where no audio output can be opened the device plays
// into a silent output that keeps time, so the game runs without sound.
#pragma once
#include "platform/dsound/dserr.h"
#include "platform/win32/win32.h"


// Wave format of a buffer (18 bytes, as in a WAV file's format chunk).
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  // For PCM this is nSamplesPerSec * nBlockAlign: 22050 Hz in 16-bit stereo gives 22050 * 4 =
  // 88200.
  DWORD nAvgBytesPerSec;
  // Bytes of one frame, a sample for each channel. For PCM it is nChannels * wBitsPerSample / 8,
  // so 16-bit stereo gives 2 * 16 / 8 = 4.
  WORD nBlockAlign;
  WORD wBitsPerSample;
  // Count of extra format bytes that follow the record; plain PCM has none.
  WORD cbSize;
};
#pragma pack(pop)
// Holds only because of the packing: the DWORD members would otherwise align the record to 4 and
// pad it to 20 bytes, and it would no longer match the bytes of a format chunk.
static_assert(sizeof(WAVEFORMATEX) == 18, "wave format record");
static_assert(offsetof(WAVEFORMATEX, nSamplesPerSec) == 4 && offsetof(WAVEFORMATEX, nBlockAlign) == 12 &&
                  offsetof(WAVEFORMATEX, cbSize) == 16,
              "wave format layout");
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

#define WAVE_FORMAT_PCM 1

// Device capabilities (96 bytes).
struct DSCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwMinSecondarySampleRate;
  DWORD dwMaxSecondarySampleRate;
  DWORD dwPrimaryBuffers;
  DWORD dwMaxHwMixingAllBuffers;
  DWORD dwMaxHwMixingStaticBuffers;
  DWORD dwMaxHwMixingStreamingBuffers;
  DWORD dwFreeHwMixingAllBuffers;
  DWORD dwFreeHwMixingStaticBuffers;
  DWORD dwFreeHwMixingStreamingBuffers;
  DWORD dwMaxHw3DAllBuffers;
  DWORD dwMaxHw3DStaticBuffers;
  DWORD dwMaxHw3DStreamingBuffers;
  DWORD dwFreeHw3DAllBuffers;
  DWORD dwFreeHw3DStaticBuffers;
  DWORD dwFreeHw3DStreamingBuffers;
  DWORD dwTotalHwMemBytes;
  DWORD dwFreeHwMemBytes;
  DWORD dwMaxContigFreeHwMemBytes;
  DWORD dwUnlockTransferRateHwBuffers;
  DWORD dwPlayCpuOverheadSwBuffers;
  DWORD dwReserved1;
  DWORD dwReserved2;
};
// 24 DWORDs of 4 bytes each, so no packing is needed to keep this size.
static_assert(sizeof(DSCAPS) == 96, "capabilities record");
typedef DSCAPS* LPDSCAPS;

#define DSCAPS_PRIMARYMONO 0x00000001
#define DSCAPS_PRIMARYSTEREO 0x00000002
#define DSCAPS_PRIMARY8BIT 0x00000004
#define DSCAPS_PRIMARY16BIT 0x00000008
#define DSCAPS_CONTINUOUSRATE 0x00000010
#define DSCAPS_EMULDRIVER 0x00000020
#define DSCAPS_SECONDARYMONO 0x00000100
#define DSCAPS_SECONDARYSTEREO 0x00000200
#define DSCAPS_SECONDARY8BIT 0x00000400
#define DSCAPS_SECONDARY16BIT 0x00000800

// Buffer description (36 bytes on the 32-bit platform the game was made for; the format
// pointer makes it wider here).
struct DSBUFFERDESC {
  // The game writes 36 here, while with 8-byte pointers the record takes 16 + 8 + 16 = 40 bytes. A
  // check of this field must use DSBUFFERDESC_SIZE, not sizeof.
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;
  GUID guid3DAlgorithm;
};
typedef DSBUFFERDESC* LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;
// The size the game puts in dwSize.
#define DSBUFFERDESC_SIZE 36

#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_LOCHARDWARE 0x00000004
#define DSBCAPS_LOCSOFTWARE 0x00000008
#define DSBCAPS_CTRL3D 0x00000010
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100
#define DSBCAPS_STICKYFOCUS 0x00004000
#define DSBCAPS_GLOBALFOCUS 0x00008000
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000

#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF
#define DSBFREQUENCY_MIN 100
#define DSBFREQUENCY_MAX 100000
// Lies below DSBFREQUENCY_MIN on purpose: it is no rate but a request for the rate of the buffer's
// own format. Test for it before any range check.
#define DSBFREQUENCY_ORIGINAL 0
// Pan is in hundredths of a decibel: -10000 turns the right channel down by 100 dB, 10000 the
// left, and 0 leaves both at full level.
#define DSBPAN_LEFT -10000
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000
// Volume is also in hundredths of a decibel and can only attenuate: 0 is the sound as stored, -600
// is 6 dB down, about half the amplitude.
#define DSBVOLUME_MIN -10000
#define DSBVOLUME_MAX 0

#define DSBPLAY_LOOPING 0x00000001

// Status values are bits to be tested one by one: a looping buffer that plays reports 1 | 4 = 5.
#define DSBSTATUS_PLAYING 0x00000001
#define DSBSTATUS_BUFFERLOST 0x00000002
#define DSBSTATUS_LOOPING 0x00000004

#define DSBLOCK_FROMWRITECURSOR 0x00000001
#define DSBLOCK_ENTIREBUFFER 0x00000002

#define DSSCL_NORMAL 1
#define DSSCL_PRIORITY 2
#define DSSCL_EXCLUSIVE 3
#define DSSCL_WRITEPRIMARY 4

// Lifetime goes by reference count: the holder calls Release and never delete, which the protected
// destructor rejects at compile time.
class IDirectSoundBuffer {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetCaps(DWORD* flags, DWORD* bufferBytes) = 0;
  virtual HRESULT GetFormat(LPWAVEFORMATEX format) = 0;
  virtual HRESULT GetStatus(LPDWORD status) = 0;
  virtual HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) = 0;
  virtual HRESULT GetVolume(LPLONG volume) = 0;
  virtual HRESULT GetPan(LPLONG pan) = 0;
  virtual HRESULT GetFrequency(LPDWORD frequency) = 0;
  // The buffer is a ring, so a range that runs past its end comes back in two parts. Locking 300
  // bytes at offset 900 of a 1000-byte buffer gives 100 bytes in part1 and 200 from the buffer's
  // start in part2. Without a wrap, part2 is null and bytes2 is 0.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2,
                       LPDWORD bytes2, DWORD flags) = 0;
  // Takes the pointers that Lock gave, with the number of bytes really written to each part.
  virtual HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  virtual HRESULT Restore() = 0;

 protected:
  virtual ~IDirectSoundBuffer() = default;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

class IDirectSound {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
  virtual HRESULT GetCaps(LPDSCAPS caps) = 0;
  // On success the caller owns a reference to the new buffer and gives it back with Release.
  virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer) = 0;

 protected:
  virtual ~IDirectSound() = default;
};
typedef IDirectSound* LPDIRECTSOUND;

// Opens the default output device (guid null).
HRESULT DirectSoundCreate(const GUID* device, LPDIRECTSOUND* out, void* outer);
