// The video library over the platform's media decoders. A file is demultiplexed packet by
// packet: pictures are decoded when their frame is asked for, sound is decoded ahead of the
// picture clock and queued on the DirectSound device's stream. Frames are timed by the file's
// frame rate on the steady clock; a file with sound only is stepped in frames of 1/30 s.
#include "platform/bink/bink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/dsound/dsdevice.h"
#include "platform/dsound/dsstream.h"

namespace {

using Clock = std::chrono::steady_clock;

// Held while the error text is written or copied and while the sound device or IO size is set. It
// doesn't cover a player's own state, so calls on one BINK must not overlap.
std::mutex StateLock;
char LastError[256] = "";
LPDIRECTSOUND SoundDevice = nullptr;
U32 IOSize = 0;

// Sound is decoded this far ahead of the picture clock, so the stream never runs dry.
constexpr double kAudioLead = 0.5;
constexpr int kSoundOnlyRate = 30;
// Stands for a length that can't be told. It still fits a signed int, which BinkDoFrame relies on
// when it casts the frame number.
constexpr U32 kUnknownFrames = 0x7FFFFFFF;
constexpr int kMaxSide = 16384;

void SetError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetError(const char* format, ...) {
  std::lock_guard<std::mutex> lock(StateLock);
  va_list args;
  va_start(args, format);
  vsnprintf(LastError, sizeof(LastError), format, args);
  va_end(args);
}

// Returns the caller's buffer so that the call can stand directly among SetError's arguments.
const char* AvError(int code, char* text, size_t size) {
  if (av_strerror(code, text, size) < 0) snprintf(text, size, "error %d", code);
  return text;
}

// Gives 0 for an unknown surface type, which BinkCopyToBuffer refuses. The types here and in
// PixelFormatOf must stay in step.
int BytesPerPixel(U32 type) {
  switch (type) {
    case BINKSURFACE24: return 3;
    case BINKSURFACE32: return 4;
    case BINKSURFACE555:
    case BINKSURFACE565: return 2;
  }
  return 0;
}

AVPixelFormat PixelFormatOf(U32 type) {
  switch (type) {
    case BINKSURFACE24: return AV_PIX_FMT_BGR24;
    case BINKSURFACE32: return AV_PIX_FMT_BGRA;
    case BINKSURFACE555: return AV_PIX_FMT_RGB555LE;
    case BINKSURFACE565: return AV_PIX_FMT_RGB565LE;
  }
  return AV_PIX_FMT_NONE;
}

}  // namespace

// Everything one open file owns. The destructor copes with a half-built player, so BinkOpen can
// delete it at whatever point it fails.
struct BinkPlayer {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoStream = -1;
  int audioStream = -1;
  AVPacket* packet = nullptr;
  AVFrame* picture = nullptr;  // the picture decoded last
  // Shared by the sound and picture decoders. DecodePicture may run DrainAudio through ReadPacket,
  // but only after its own receive call has left this frame empty.
  AVFrame* work = nullptr;
  std::deque<AVPacket*> videoPackets;  // read ahead while the sound was decoded
  bool demuxEnded = false;
  bool videoFlushed = false;
  bool videoOn = true;
  // Also tells BinkCopyToBuffer whether its converted copy is out of date.
  int decodedFrames = 0;

  SwsContext* scaler = nullptr;
  std::vector<uint8_t> converted;
  U32 convertedType = 0;
  int convertedFrame = -1;

  SwrContext* resampler = nullptr;
  DSoundStream* stream = nullptr;
  int outRate = 0;
  double audioQueued = 0;  // seconds of sound handed to the stream
  std::vector<int16_t> samples;
  S32 volume = 32768;
  S32 pan = 32768;

  double frameSeconds = 1.0 / kSoundOnlyRate;
  bool clockStarted = false;
  // Moved forward by the length of each pause, so now minus start is playing time.
  Clock::time_point start;
  Clock::time_point pausedAt;
  bool paused = false;
  Clock::time_point openedAt;
  U32 openMs = 0;
  U32 playedFrames = 0;

  ~BinkPlayer() {
    // The queued packets are clones owned by the queue, so each has to be freed here.
    for (AVPacket* p : videoPackets) av_packet_free(&p);
    if (stream) DSoundStream_Destroy(stream);
    swr_free(&resampler);
    sws_freeContext(scaler);
    av_frame_free(&picture);
    av_frame_free(&work);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format) avformat_close_input(&format);
  }

  double Elapsed() const {
    if (!clockStarted) return 0;
    // While paused, time stands still at the moment of the pause.
    Clock::time_point now = paused ? pausedAt : Clock::now();
    return std::chrono::duration<double>(now - start).count();
  }
  void StartClock() {
    if (clockStarted) return;
    clockStarted = true;
    start = Clock::now();
    // A clock started during a pause reads 0 until playback resumes; BinkPause then moves start up
    // to the moment of resuming.
    if (paused) pausedAt = start;
  }

  void ApplyLevels() {
    if (!stream) return;
    double p = std::clamp(pan, 0, 65536) / 32768.0;  // 0..2, 1 = centre
    // Only the side turned away from gets quieter: pan 16384 gives left 1.0 and right 0.5, pan
    // 65536 gives left 0 and right 1.0.
    double left = std::min(1.0, 2.0 - p), right = std::min(1.0, p);
    DSoundStream_SetLevels(stream, std::max(volume, 0) / 32768.0, left, right);
  }

  // Decodes what the sound decoder gives back and queues it.
  void DrainAudio() {
    while (avcodec_receive_frame(audio, work) == 0) {
      // This is an upper bound that includes samples held back in the resampler; the count really
      // written comes from swr_convert.
      int most = swr_get_out_samples(resampler, work->nb_samples);
      if (most > 0) {
        // Two interleaved channels per sample.
        samples.resize((size_t)most * 2);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data())};
        int got = swr_convert(resampler, out, most, const_cast<const uint8_t**>(work->extended_data),
                              work->nb_samples);
        if (got > 0) {
          DSoundStream_Queue(stream, samples.data(), got);
          // Counts time at the output rate: 1024 samples at 48000 Hz add about 0.021 s.
          // BinkDoFrame compares this with the picture time to decide how much more to read.
          audioQueued += (double)got / outRate;
        }
      }
      av_frame_unref(work);
    }
  }

  // Reads one packet of the file: sound is decoded at once, pictures are kept for later.
  // False at the end of the file (or at a read error, which ends it the same way).
  bool ReadPacket() {
    if (demuxEnded) return false;
    int result = av_read_frame(format, packet);
    if (result < 0) {
      demuxEnded = true;
      if (resampler) {
        // A null packet makes the decoder give up the frames it still holds, so the end of the
        // sound isn't lost.
        avcodec_send_packet(audio, nullptr);
        DrainAudio();
      }
      return false;
    }
    // A resampler exists only when the sound was set up successfully; without one, sound packets
    // are dropped.
    if (packet->stream_index == audioStream && resampler) {
      if (avcodec_send_packet(audio, packet) == 0) DrainAudio();
    } else if (packet->stream_index == videoStream && videoOn) {
      // The queue needs its own reference, because packet is released below and reused for the
      // next read.
      videoPackets.push_back(av_packet_clone(packet));
    }
    av_packet_unref(packet);
    return true;
  }

  // The next picture into `picture`; false when the file has no more.
  bool DecodePicture() {
    for (;;) {
      int result = avcodec_receive_frame(video, work);
      if (result == 0) {
        // av_frame_move_ref overwrites its target without releasing it, so the old picture has to
        // be let go first.
        av_frame_unref(picture);
        av_frame_move_ref(picture, work);
        decodedFrames++;
        return true;
      }
      // EAGAIN means that the decoder wants more input; any other result, the end of the stream
      // included, ends the pictures.
      if (result != AVERROR(EAGAIN)) return false;
      if (videoFlushed) return false;
      // Sound packets met on the way are decoded and queued too, so the search for a picture can
      // push the sound further ahead.
      while (videoPackets.empty() && ReadPacket()) {
      }
      if (videoPackets.empty()) {
        // With no input left, the decoder is flushed once and the loop goes on to collect its
        // delayed pictures. videoFlushed keeps it from being flushed again.
        avcodec_send_packet(video, nullptr);
        videoFlushed = true;
        continue;
      }
      AVPacket* next = videoPackets.front();
      videoPackets.pop_front();
      avcodec_send_packet(video, next);  // a bad packet is skipped
      av_packet_free(&next);
    }
  }
};

// Hands its argument back, so it can serve as the open function of BinkSetSoundSystem with the
// DirectSound object as the parameter.
void* BinkOpenDirectSound(void* directSound) { return directSound; }

S32 BinkSetSoundSystem(BINKSNDSYSOPEN open, void* param) {
  if (!open) return 0;
  std::lock_guard<std::mutex> lock(StateLock);
  // The callback runs under StateLock, which is not recursive, so it must not call functions here
  // that take the lock, such as BinkGetError.
  SoundDevice = static_cast<LPDIRECTSOUND>(open(param));
  return 1;
}

void BinkSetIOSize(U32 size) {
  std::lock_guard<std::mutex> lock(StateLock);
  IOSize = size;
}

const char* BinkGetError() {
  // Each thread has its own copy, so the returned text stays unchanged until the same thread asks
  // again, whatever errors other threads set.
  static thread_local char copy[sizeof(LastError)];
  std::lock_guard<std::mutex> lock(StateLock);
  memcpy(copy, LastError, sizeof(copy));
  return copy;
}

namespace {

AVCodecContext* OpenDecoder(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  // Frame threading would delay the output by a frame for each extra thread.
  context->thread_count = 1;
  if (avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
      avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

// The sound is decoded (and timed) even with no device to play it on.
bool OpenSound(BinkPlayer* p, LPDIRECTSOUND device) {
  AVCodecContext* a = p->audio;
  if (a->sample_rate <= 0 || a->ch_layout.nb_channels <= 0) return false;
  // A 192000 Hz file is resampled to 96000, and rates inside the range are kept.
  p->outRate = std::clamp(a->sample_rate, 8000, 96000);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (swr_alloc_set_opts2(&p->resampler, &stereo, AV_SAMPLE_FMT_S16, p->outRate, &a->ch_layout,
                          a->sample_fmt, a->sample_rate, 0, nullptr) < 0)
    return false;
  // A mono file plays at full level on both sides.
  if (a->ch_layout.nb_channels == 1) {
    const double both[2] = {1.0, 1.0};
    // The matrix has to be set before swr_init, which builds the mixing from it.
    swr_set_matrix(p->resampler, both, 1);
  }
  if (swr_init(p->resampler) < 0)
    return false;
  p->stream = DSoundStream_Create(device, p->outRate);
  return true;
}

}  // namespace

// Gives null on failure, with the reason left for BinkGetError.
HBINK BinkOpen(const char* path, U32 flags) {
  char text[128];
  if (!path || !*path) {
    SetError("No file name");
    return nullptr;
  }
  auto* p = new BinkPlayer();
  p->openedAt = Clock::now();
  int result = avformat_open_input(&p->format, path, nullptr, nullptr);
  if (result < 0) {
    SetError("Can't open file: %s", AvError(result, text, sizeof(text)));
    p->format = nullptr;
    delete p;
    return nullptr;
  }
  result = avformat_find_stream_info(p->format, nullptr);
  if (result < 0) {
    SetError("Not a movie file: %s", AvError(result, text, sizeof(text)));
    delete p;
    return nullptr;
  }
  p->videoStream = av_find_best_stream(p->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  p->audioStream = av_find_best_stream(p->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (p->videoStream >= 0) {
    p->video = OpenDecoder(p->format->streams[p->videoStream]);
    // A picture stream that can't be decoded fails the whole open, whereas sound that can't be
    // decoded is dropped as long as there is a picture.
    if (!p->video || p->video->width <= 0 || p->video->height <= 0 || p->video->width > kMaxSide ||
        p->video->height > kMaxSide) {
      SetError("Unsupported picture");
      delete p;
      return nullptr;
    }
  }
  if (p->audioStream >= 0) p->audio = OpenDecoder(p->format->streams[p->audioStream]);
  if (!p->video && !p->audio) {
    SetError("No picture or sound in the file");
    delete p;
    return nullptr;
  }
  p->packet = av_packet_alloc();
  p->picture = av_frame_alloc();
  p->work = av_frame_alloc();

  auto* bink = new BINK();
  bink->player = p;
  // Frame rate and count: from the picture stream, or frames of 1/30 s over the sound.
  AVRational rate = {kSoundOnlyRate, 1};
  double seconds = -1;
  if (p->video) {
    AVStream* vs = p->format->streams[p->videoStream];
    AVRational r = vs->avg_frame_rate.num > 0 && vs->avg_frame_rate.den > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    // A rate outside 1 to 240 is not believed and 30 stays in force. 30000/1001, about 29.97, is
    // accepted as it is.
    if (r.num > 0 && r.den > 0 && av_q2d(r) >= 1 && av_q2d(r) <= 240) rate = r;
    bink->Width = (U32)p->video->width;
    bink->Height = (U32)p->video->height;
    // The frame count comes from the first source that has one: the stream's own count, the
    // stream's duration, then the duration of the whole file.
    if (vs->nb_frames > 0) {
      bink->Frames = (U32)std::min<int64_t>(vs->nb_frames, kUnknownFrames);
    } else if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0) {
      seconds = vs->duration * av_q2d(vs->time_base);
    }
  }
  if (!p->video && p->audio) {
    AVStream* as = p->format->streams[p->audioStream];
    if (as->duration != AV_NOPTS_VALUE && as->duration > 0) seconds = as->duration * av_q2d(as->time_base);
  }
  if (bink->Frames == 0 && seconds < 0 && p->format->duration != AV_NOPTS_VALUE && p->format->duration > 0)
    seconds = (double)p->format->duration / AV_TIME_BASE;
  if (bink->Frames == 0) {
    // The small subtraction keeps rounding noise from adding a frame: 10 s at 30 frames stays 300,
    // while 10.01 s still rounds up to 301.
    double frames = seconds > 0 ? std::ceil(seconds * av_q2d(rate) - 1e-6) : (double)kUnknownFrames;
    bink->Frames = (U32)std::clamp(frames, 1.0, (double)kUnknownFrames);
  }
  bink->FrameRate = (U32)rate.num;
  bink->FrameRateDiv = (U32)rate.den;
  p->frameSeconds = av_q2d(av_inv_q(rate));
  // Frame numbers start at 1, and the timing sums below depend on that.
  bink->FrameNum = 1;
  bink->Playing = 1;
  bink->Volume = bink->Pan = 32768;

  LPDIRECTSOUND device;
  {
    std::lock_guard<std::mutex> lock(StateLock);
    device = SoundDevice;
  }
  // The sound plays on the device that is open now (the one the sound system named, unless
  // it has since been closed), held by the stream for its life.
  LPDIRECTSOUND live = nullptr;
  if (device && DSound_DeviceOpen()) DirectSoundCreate(nullptr, &live, nullptr);
  // swr_free also clears the pointer, so from here on the file counts as silent.
  if (p->audio && !OpenSound(p, live)) swr_free(&p->resampler);
  if (live) live->Release();
  if (p->resampler) {
    bink->SoundTracks = 1;
    p->ApplyLevels();
  }
  p->openMs = (U32)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - p->openedAt).count();
  return bink;
}

void BinkClose(HBINK bink) {
  if (!bink) return;
  delete bink->player;
  delete bink;
}

void BinkSetVideoOnOff(HBINK bink, S32 on) {
  if (!bink) return;
  BinkPlayer* p = bink->player;
  p->videoOn = on != 0;
  if (!p->videoOn) {
    // Pictures already read ahead would not be decoded while video is off; ReadPacket stops
    // queueing them as well.
    for (AVPacket* packet : p->videoPackets) av_packet_free(&packet);
    p->videoPackets.clear();
  }
}

void BinkGetSummary(HBINK bink, BINKSUMMARY* summary) {
  if (!bink || !summary) return;
  BinkPlayer* p = bink->player;
  memset(summary, 0, sizeof(*summary));
  summary->Width = bink->Width;
  summary->Height = bink->Height;
  summary->TotalFrames = bink->Frames;
  summary->FileFrameRate = summary->FrameRate = bink->FrameRate;
  summary->FileFrameRateDiv = summary->FrameRateDiv = bink->FrameRateDiv;
  // The cap keeps the milliseconds within 32 bits: an unknown length at 30 frames a second would
  // come to about 7e10.
  summary->TotalTime = (U32)std::min(bink->Frames * p->frameSeconds * 1000.0, 4e9);
  summary->TotalOpenTime = p->openMs;
  summary->TotalPlayedFrames = p->playedFrames;
  summary->TotalIOMemory = IOSize;
}

// Gives -1 unless depth and colour masks match one of the four supported layouts exactly. The two
// 16-bit layouts are told apart by their red and green masks.
S32 BinkDDSurfaceType(IDirectDrawSurface7* surface) {
  if (!surface) return -1;
  DDPIXELFORMAT format = {};
  format.dwSize = sizeof(format);
  if (FAILED(surface->GetPixelFormat(&format)) || !(format.dwFlags & DDPF_RGB)) return -1;
  if (format.dwRGBBitCount == 16 && format.dwRBitMask == 0xF800 && format.dwGBitMask == 0x07E0 &&
      format.dwBBitMask == 0x001F)
    return BINKSURFACE565;
  if (format.dwRGBBitCount == 16 && format.dwRBitMask == 0x7C00 && format.dwGBitMask == 0x03E0 &&
      format.dwBBitMask == 0x001F)
    return BINKSURFACE555;
  bool rgb888 = format.dwRBitMask == 0xFF0000 && format.dwGBitMask == 0xFF00 && format.dwBBitMask == 0xFF;
  if (format.dwRGBBitCount == 32 && rgb888) return BINKSURFACE32;
  if (format.dwRGBBitCount == 24 && rgb888) return BINKSURFACE24;
  return -1;
}

// 1 means that the current frame isn't due yet. The first call starts the clock and lets frame 1
// through at once.
S32 BinkWait(HBINK bink) {
  if (!bink) return 0;
  BinkPlayer* p = bink->player;
  if (!p->clockStarted) {
    p->StartClock();
    return 0;
  }
  if (p->paused) return 1;
  // At 30 frames a second, frame 31 is due after 1 second.
  return p->Elapsed() < (bink->FrameNum - 1) * p->frameSeconds ? 1 : 0;
}

S32 BinkDoFrame(HBINK bink) {
  if (!bink) return -1;
  BinkPlayer* p = bink->player;
  p->StartClock();
  if (p->video && p->videoOn) {
    // Skipped frames are decoded too, because later pictures can depend on them: with 4 decoded
    // and frame 7 wanted, three are decoded and the last is kept.
    while (p->decodedFrames < (int)bink->FrameNum) {
      if (!p->DecodePicture()) {
        // The file holds fewer frames than it said: this one is its last.
        bink->Frames = bink->FrameNum;
        break;
      }
    }
  }
  if (p->resampler) {
    // For frame 1 at 30 frames a second this is about 0.53 s: the end of the frame plus the lead.
    double until = bink->FrameNum * p->frameSeconds + kAudioLead;
    while (p->audioQueued < until && p->ReadPacket()) {
    }
  }
  // Without a picture the last frame is the one whose end reaches the end of the queued sound.
  // With no usable sound either, it is the current frame.
  if (!p->video && (!p->resampler || (p->demuxEnded && bink->FrameNum * p->frameSeconds >= p->audioQueued)))
    bink->Frames = bink->FrameNum;  // sound only: the frames end with the sound
  bink->LastFrameNum = bink->FrameNum;
  p->playedFrames++;
  return 0;
}

S32 BinkCopyToBuffer(HBINK bink, void* dest, S32 pitch, U32 height, U32 x, U32 y, U32 flags) {
  if (!bink || !dest) return -1;
  BinkPlayer* p = bink->player;
  U32 type = flags & BINKSURFACEMASK;
  int bpp = BytesPerPixel(type);
  if (bpp == 0 || pitch <= 0) return -1;
  // A row that doesn't fit the pitch is refused, not clipped: 640 pixels of 32 bits at x 0 need a
  // pitch of at least 2560.
  if ((int64_t)(x + bink->Width) * bpp > pitch) return -1;
  // The bottom is clipped: a 400-line picture at y 100 in a 480-line buffer copies 380 lines, and
  // a y past the buffer copies none.
  U32 lines = std::min(height > y ? height - y : 0, bink->Height);
  size_t row = (size_t)bink->Width * bpp;
  uint8_t* out = static_cast<uint8_t*>(dest) + (size_t)y * pitch + (size_t)x * bpp;
  // Until a picture has been decoded, the area is filled with black.
  if (!p->picture || !p->picture->data[0]) {
    for (U32 i = 0; i < lines; i++) memset(out + (size_t)i * pitch, 0, row);
    return 0;
  }
  // Each picture is converted once per surface type; copying it again only costs the row copies
  // below.
  if (p->convertedFrame != p->decodedFrames || p->convertedType != type) {
    // The context is reused while the sizes and formats stay the same. A picture that changes size
    // within the file is scaled to the size reported at opening.
    p->scaler = sws_getCachedContext(p->scaler, p->picture->width, p->picture->height,
                                     (AVPixelFormat)p->picture->format, (int)bink->Width, (int)bink->Height,
                                     PixelFormatOf(type), SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!p->scaler) return -1;
    p->converted.assign(row * bink->Height, 0);
    uint8_t* planes[4] = {p->converted.data(), nullptr, nullptr, nullptr};
    int strides[4] = {(int)row, 0, 0, 0};
    sws_scale(p->scaler, p->picture->data, p->picture->linesize, 0, p->picture->height, planes, strides);
    p->convertedFrame = p->decodedFrames;
    p->convertedType = type;
  }
  for (U32 i = 0; i < lines; i++) memcpy(out + (size_t)i * pitch, p->converted.data() + i * row, row);
  return 0;
}

void BinkNextFrame(HBINK bink) {
  if (!bink) return;
  // On the last frame the number stays where it is and Playing drops to 0, which is how the caller
  // learns of the end.
  if (bink->FrameNum < bink->Frames) {
    bink->FrameNum++;
  } else {
    bink->Playing = 0;
  }
}

S32 BinkPause(HBINK bink, S32 on) {
  if (!bink) return 0;
  BinkPlayer* p = bink->player;
  bool want = on != 0;
  // Repeating the current state changes nothing; otherwise a second pause would move pausedAt and
  // count paused time as played.
  if (want != p->paused) {
    Clock::time_point now = Clock::now();
    if (want) {
      p->pausedAt = now;
    } else if (p->clockStarted) {
      // A pause at 2 s that lasts 5 s moves start by 5 s, so playback resumes at 2 s.
      p->start += now - p->pausedAt;
    }
    p->paused = want;
    DSoundStream_Pause(p->stream, want);
  }
  bink->Paused = want ? 1 : 0;
  return bink->Paused;
}

void BinkSetVolume(HBINK bink, S32 volume) {
  if (!bink) return;
  // Kept in the player as well, since ApplyLevels works out volume and pan together. 32768 is full
  // level, and negative values are silent.
  bink->Volume = bink->player->volume = volume;
  bink->player->ApplyLevels();
}

void BinkSetPan(HBINK bink, S32 pan) {
  if (!bink) return;
  // 32768 is the centre; ApplyLevels limits the value to 0 to 65536, while bink->Pan keeps it as
  // given.
  bink->Pan = bink->player->pan = pan;
  bink->player->ApplyLevels();
}
