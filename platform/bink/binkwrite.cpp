// The clip writer: pictures with the MPEG-4 part 2 encoder, sound as 16-bit PCM, in an AVI
// container (whatever the file's extension).
#include "platform/bink/binkwrite.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Encodes a generated clip into an AVI file with FFmpeg. BinkWriteClip sets up one stream for
// pictures and one for sound, writes the header, then makes frames in time order and hands them to
// the encoders. Writer holds the container, the codecs and the one frame and packet that both
// streams share, together with the first error. Its Drain moves finished packets from an encoder
// to the container, and its destructor releases what was set up on whichever path the function
// returns. The order is fixed: streams, header, frames, encoder flush, trailer.
struct Writer {
  AVFormatContext* out = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* vs = nullptr;
  AVStream* as = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::string error;

  // The free calls accept null, so a half-built Writer can be destroyed. The file is closed first
  // because avformat_free_context does not close pb; the streams belong to out and go with it.
  ~Writer() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (out) {
      if (out->pb) avio_closep(&out->pb);
      avformat_free_context(out);
    }
  }

  // Keeps the first reason, since later failures tend to follow from it, and returns false so that
  // callers can return the call itself.
  bool Fail(const char* what) {
    if (error.empty()) error = what;
    return false;
  }

  // Takes packets until the encoder wants more input (EAGAIN) or has been flushed (EOF).
  // Timestamps are rescaled because the muxer may change a stream's time base when the header is
  // written. Writing takes over the packet's data, which leaves the packet blank for the next
  // round.
  bool Drain(AVCodecContext* codec, AVStream* stream) {
    while (true) {
      int r = avcodec_receive_packet(codec, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return Fail("encoding failed");
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(out, packet) < 0) return Fail("writing failed");
    }
  }
};

}  // namespace

bool BinkWriteClip(const char* path, const SBinkClip& clip, std::string* error) {
  Writer w;
  auto done = [&](bool ok) {
    if (error) *error = w.error;
    return ok;
  };
  // A clip with a bad channel count, such as 3, still gets its pictures but no sound.
  bool picture = clip.width > 0 && clip.height > 0 && clip.frames > 0;
  bool sound = clip.sampleRate > 0 && (clip.channels == 1 || clip.channels == 2);
  if (!picture && !sound) return done(w.Fail("nothing to write"));
  if (clip.frameRate <= 0) return done(w.Fail("bad frame rate"));
  if (avformat_alloc_output_context2(&w.out, nullptr, "avi", path) < 0 || !w.out)
    return done(w.Fail("no container"));
  w.packet = av_packet_alloc();
  w.frame = av_frame_alloc();

  if (picture) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return done(w.Fail("no picture encoder"));
    w.video = avcodec_alloc_context3(codec);
    w.video->width = clip.width;
    w.video->height = clip.height;
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one picture, so a frame's pts is simply its index.
    w.video->time_base = {1, clip.frameRate};
    w.video->framerate = {clip.frameRate, 1};
    w.video->gop_size = 12;
    w.video->max_b_frames = 0;
    w.video->thread_count = 1;
    // Fixed quality instead of a bit rate: quantiser 2, given in FFmpeg's lambda units.
    w.video->flags |= AV_CODEC_FLAG_QSCALE;
    w.video->global_quality = FF_QP2LAMBDA * 2;
    if (w.out->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, codec, nullptr) < 0) return done(w.Fail("picture encoder refused"));
    w.vs = avformat_new_stream(w.out, nullptr);
    avcodec_parameters_from_context(w.vs->codecpar, w.video);
    w.vs->time_base = w.video->time_base;
    w.vs->avg_frame_rate = w.video->framerate;
  }
  int soundFrames = 0;
  if (sound) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!codec) return done(w.Fail("no sound encoder"));
    w.audio = avcodec_alloc_context3(codec);
    w.audio->sample_rate = clip.sampleRate;
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&w.audio->ch_layout, clip.channels);
    w.audio->time_base = {1, clip.sampleRate};
    if (avcodec_open2(w.audio, codec, nullptr) < 0) return done(w.Fail("sound encoder refused"));
    w.as = avformat_new_stream(w.out, nullptr);
    avcodec_parameters_from_context(w.as->codecpar, w.audio);
    w.as->time_base = w.audio->time_base;
    // 60 pictures at 30 per second give 2 seconds, which is 44100 sample frames at 22050 Hz.
    double seconds = clip.soundSeconds > 0 ? clip.soundSeconds : (double)clip.frames / clip.frameRate;
    soundFrames = (int)std::lround(seconds * clip.sampleRate);
  }
  if (avio_open(&w.out->pb, path, AVIO_FLAG_WRITE) < 0) return done(w.Fail("cannot create the file"));
  if (avformat_write_header(w.out, nullptr) < 0) return done(w.Fail("header refused"));

  // Pictures and sound in time order, one picture then the sound up to the next one.
  SwsContext* sws = nullptr;
  std::vector<uint8_t> rgb;
  int nextPicture = picture ? 0 : clip.frames;
  int soundDone = 0;
  // One picture's worth of sound: 22050 / 30 = 735 sample frames. At least 1, or the loop would
  // not advance.
  const int chunk = sound ? std::max(1, clip.sampleRate / std::max(1, clip.frameRate)) : 0;
  while ((picture && nextPicture < clip.frames) || soundDone < soundFrames) {
    // On equal times the picture goes first: picture 0, samples 0 to 734, then picture 1 at 1/30
    // s. Without sound the first test already holds, so the division by a zero sample rate is not
    // reached.
    bool takePicture = picture && nextPicture < clip.frames &&
                       (soundDone >= soundFrames ||
                        (double)nextPicture / clip.frameRate <= (double)soundDone / clip.sampleRate);
    if (takePicture) {
      uint32_t top = clip.colour ? clip.colour(nextPicture) : 0;
      int32_t low = clip.lowerColour ? clip.lowerColour(nextPicture) : -1;
      rgb.assign((size_t)clip.width * clip.height * 3, 0);
      for (int y = 0; y < clip.height; y++) {
        uint32_t c = (low >= 0 && y >= clip.height / 2) ? (uint32_t)low : top;
        for (int x = 0; x < clip.width; x++) {
          uint8_t* px = &rgb[((size_t)y * clip.width + x) * 3];
          px[0] = (uint8_t)(c >> 16);
          px[1] = (uint8_t)(c >> 8);
          px[2] = (uint8_t)c;
        }
      }
      // The encoder may still hold the last buffer, so the shared frame lets go of it and gets a
      // new one.
      av_frame_unref(w.frame);
      w.frame->format = w.video->pix_fmt;
      w.frame->width = clip.width;
      w.frame->height = clip.height;
      if (av_frame_get_buffer(w.frame, 0) < 0) return done(w.Fail("no memory"));
      sws = sws_getCachedContext(sws, clip.width, clip.height, AV_PIX_FMT_RGB24, clip.width, clip.height,
                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
      const uint8_t* src[1] = {rgb.data()};
      int stride[1] = {clip.width * 3};
      sws_scale(sws, src, stride, 0, clip.height, w.frame->data, w.frame->linesize);
      w.frame->pts = nextPicture++;
      if (avcodec_send_frame(w.video, w.frame) < 0 || !w.Drain(w.video, w.vs)) break;
    } else {
      int n = std::min(chunk, soundFrames - soundDone);
      av_frame_unref(w.frame);
      w.frame->format = AV_SAMPLE_FMT_S16;
      w.frame->nb_samples = n;
      w.frame->sample_rate = clip.sampleRate;
      av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout);
      if (av_frame_get_buffer(w.frame, 0) < 0) return done(w.Fail("no memory"));
      auto* s = reinterpret_cast<int16_t*>(w.frame->data[0]);
      for (int i = 0; i < n; i++) {
        double t = (double)(soundDone + i) / clip.sampleRate;
        double x = clip.wave ? clip.wave(t) : std::sin(2 * M_PI * clip.toneHz * t) * clip.toneLevel;
        // Clamping keeps a wave beyond full scale from overflowing 16 bits; 1.5 becomes 32767.
        auto v = (int16_t)std::lround(std::clamp(x, -1.0, 1.0) * 32767);
        for (int c = 0; c < clip.channels; c++) s[i * clip.channels + c] = v;
      }
      w.frame->pts = soundDone;
      soundDone += n;
      if (avcodec_send_frame(w.audio, w.frame) < 0 || !w.Drain(w.audio, w.as)) break;
    }
  }
  sws_freeContext(sws);
  if (!w.error.empty()) return done(false);
  if (w.video) {
    // A null frame starts the flush, and Drain then runs until EOF. This must come before the
    // trailer, which ends the file.
    avcodec_send_frame(w.video, nullptr);
    w.Drain(w.video, w.vs);
  }
  if (w.audio) {
    avcodec_send_frame(w.audio, nullptr);
    w.Drain(w.audio, w.as);
  }
  if (av_write_trailer(w.out) < 0) w.Fail("trailer refused");
  return done(w.error.empty());
}
