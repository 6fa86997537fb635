/*
 * Takes Ogg bytes apart with libogg and decodes the Theora pictures with libtheora and the Vorbis
 * sound with libvorbis. OggPages cuts the bytes into pages, an OggStream joins the pages of one
 * serial number into packets, and the decoder's State feeds those packets to libtheora, one
 * picture per call of next. The sound is read by readSound in a walk of its own over the same
 * bytes. probeOggVideo runs both to the end, so a clip it accepts has had its pictures decoded
 * once. Failures are thrown as std::runtime_error through fail.
 */
#include "engine/media/TheoraDecoder.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace hush::media {

namespace {

// Bounds for what a file may ask of us: a picture far beyond any screen, or
// sound longer than any cut-scene, is not a clip this game plays.
constexpr int kMaxPictureSide = 4096;
// This is 86,400,000 frames, half an hour at 48 kHz; the limit counts frames, so sound at a lower
// rate may last longer.
constexpr std::int64_t kMaxSoundFrames = std::int64_t{48000} * 60 * 30;

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

// All pages of a file held in memory, in file order.
class OggPages {
 public:
  explicit OggPages(const std::vector<std::uint8_t>& bytes) {
    ogg_sync_init(&sync_);
    if (!bytes.empty()) {
      char* buf = ogg_sync_buffer(&sync_, static_cast<long>(bytes.size()));
      if (!buf) fail("out of memory reading the file");
      std::memcpy(buf, bytes.data(), bytes.size());
      ogg_sync_wrote(&sync_, static_cast<long>(bytes.size()));
    }
  }
  ~OggPages() { ogg_sync_clear(&sync_); }
  OggPages(const OggPages&) = delete;
  OggPages& operator=(const OggPages&) = delete;

  // The next whole page; a gap of garbage between pages is skipped.
  bool next(ogg_page& page) {
    for (;;) {
      // A negative result means libogg skipped bytes to find the next page start; asking again
      // goes on from there.
      const int r = ogg_sync_pageout(&sync_, &page);
      if (r == 1) return true;
      if (r == 0) return false;  // no more whole pages
    }
  }

 private:
  ogg_sync_state sync_;
};

class OggStream {
 public:
  explicit OggStream(int serial) { ogg_stream_init(&stream_, serial); }
  ~OggStream() { ogg_stream_clear(&stream_); }
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;
  // Pages of other streams are ignored.
  void add(ogg_page& page) {
    if (ogg_page_serialno(&page) == stream_.serialno) ogg_stream_pagein(&stream_, &page);
  }
  // 1: a packet, 0: need more pages; a hole in the data is an error.
  int packet(ogg_packet& p) {
    const int r = ogg_stream_packetout(&stream_, &p);
    if (r < 0) fail("the stream has a hole (missing or damaged pages)");
    return r;
  }

 private:
  ogg_stream_state stream_;
};

// Finds the Theora stream among the first pages and reads its three headers.
struct TheoraHeaders {
  th_info info;
  th_comment comment;
  th_setup_info* setup = nullptr;
  int serial = -1;
  TheoraHeaders() {
    th_info_init(&info);
    th_comment_init(&comment);
  }
  ~TheoraHeaders() {
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
  }
  TheoraHeaders(const TheoraHeaders&) = delete;
  TheoraHeaders& operator=(const TheoraHeaders&) = delete;
};

// Runs before th_decode_alloc, so a header cannot ask for a huge buffer. Theora codes frames in
// blocks of 16 pixels, and the extra 16 leaves room for that: a 4096 wide picture that starts at
// column 8 needs a coded frame of 4112.
void checkPicture(const th_info& info) {
  // The coded frame is what the decoder allocates; the picture lies inside it.
  if (info.frame_width > kMaxPictureSide + 16 || info.frame_height > kMaxPictureSide + 16)
    fail("the coded frame size " + std::to_string(info.frame_width) + "x" + std::to_string(info.frame_height) +
         " is out of range");
  if (info.pic_width == 0 || info.pic_height == 0 || info.pic_width > kMaxPictureSide ||
      info.pic_height > kMaxPictureSide)
    fail("the picture size " + std::to_string(info.pic_width) + "x" + std::to_string(info.pic_height) +
         " is out of range");
  if (info.fps_numerator == 0 || info.fps_denominator == 0) fail("the frame rate is zero");
  if (info.pixel_fmt == TH_PF_RSVD) fail("the pixel format is reserved");
}

}  // namespace

// Building it reads pages until the three Theora headers are in, then allocates the decoder last.
// A throw on the way skips ~State, but the members already built free what they hold, and no
// decoder exists yet.
struct TheoraDecoder::State {
  OggPages pages;
  std::unique_ptr<OggStream> stream;
  TheoraHeaders headers;
  th_dec_ctx* decoder = nullptr;
  bool ended = false;

  explicit State(const std::vector<std::uint8_t>& bytes) : pages(bytes) {
    // Beginning-of-stream pages come first; the Theora one is the stream we want.
    ogg_page page;
    std::map<int, std::unique_ptr<OggStream>> candidates;
    int headerCount = 0;
    while (headerCount < 3) {
      if (!pages.next(page)) fail(headers.serial < 0 ? "no Theora video stream" : "the Theora headers are cut short");
      const int serial = ogg_page_serialno(&page);
      if (ogg_page_bos(&page) && headers.serial < 0 && !candidates.count(serial))
        candidates[serial] = std::make_unique<OggStream>(serial);
      if (headers.serial >= 0) {
        stream->add(page);
      } else if (auto it = candidates.find(serial); it != candidates.end()) {
        it->second->add(page);
      }
      if (headers.serial < 0) {
        auto it = candidates.find(serial);
        if (it == candidates.end()) continue;
        ogg_packet p;
        if (it->second->packet(p) != 1) continue;
        if (th_decode_headerin(&headers.info, &headers.comment, &headers.setup, &p) <= 0) {
          candidates.erase(it);  // not Theora (the sound stream, say)
          continue;
        }
        headers.serial = serial;
        stream = std::move(it->second);
        candidates.clear();
        headerCount = 1;
      }
      ogg_packet p;
      // Stops at three headers even if the page holds more packets; picture packets left over stay
      // in the stream, where State::packet finds them first.
      while (headerCount < 3 && stream->packet(p) == 1) {
        const int r = th_decode_headerin(&headers.info, &headers.comment, &headers.setup, &p);
        if (r < 0) fail("a Theora header is damaged");
        if (r == 0) fail("the Theora headers are incomplete");
        ++headerCount;
      }
    }
    checkPicture(headers.info);
    decoder = th_decode_alloc(&headers.info, headers.setup);
    if (!decoder) fail("the Theora headers are not usable");
  }
  ~State() { th_decode_free(decoder); }

  // The next picture packet of the stream; false at its end.
  bool packet(ogg_packet& p) {
    for (;;) {
      if (stream->packet(p) == 1) return true;
      ogg_page page;
      if (!pages.next(page)) return false;
      stream->add(page);
    }
  }
};

TheoraDecoder::TheoraDecoder(const std::vector<std::uint8_t>& bytes) : state_(std::make_unique<State>(bytes)) {}
// Defined here because unique_ptr needs the full State to delete it, and the header only declares
// it.
TheoraDecoder::~TheoraDecoder() = default;

namespace {

// Studio-range BT.601, the colour space Theora streams use by default, in
// fixed point through tables: a picture is a few hundred thousand pixels.
struct YuvTables {
  int y[256], rv[256], gu[256], gv[256], bu[256];
  // (sum >> 8) + 384 -> 0..255; every sum of a luma and chroma term shifts into -384..639.
  std::uint8_t clamp[1024];
  // The terms are scaled by 256, with 128 added to the luma term so that the shift rounds to
  // nearest. Luma 16 gives 128, which shifts to 0; luma 235 gives 65390, which shifts to 255.
  YuvTables() {
    for (int i = 0; i < 256; ++i) {
      y[i] = (i - 16) * 298 + 128;
      rv[i] = 409 * (i - 128);
      gu[i] = -100 * (i - 128);
      gv[i] = -208 * (i - 128);
      bu[i] = 516 * (i - 128);
    }
    // The offset of 384 turns negative sums into valid indices: the lowest, blue with luma and
    // chroma both 0, is -70688, which shifts to -277 and reads entry 107.
    for (int i = 0; i < 1024; ++i) clamp[i] = static_cast<std::uint8_t>(std::clamp(i - 384, 0, 255));
  }
};

void toRgba(const th_ycbcr_buffer ycbcr, const th_info& info, Image& out) {
  static const YuvTables t;
  const int w = static_cast<int>(info.pic_width), h = static_cast<int>(info.pic_height);
  if (out.width() != w || out.height() != h) out.resize(w, h);
  // The two low bits of the format say whether chroma has full width and full height: 4:2:0 halves
  // both, 4:2:2 only the width, 4:4:4 neither.
  const int xdec = !(info.pixel_fmt & 1), ydec = !(info.pixel_fmt & 2);
  const int px = static_cast<int>(info.pic_x), py = static_cast<int>(info.pic_y);
  for (int y = 0; y < h; ++y) {
    const unsigned char* yr = ycbcr[0].data + static_cast<std::ptrdiff_t>(ycbcr[0].stride) * (py + y);
    const unsigned char* cbr = ycbcr[1].data + static_cast<std::ptrdiff_t>(ycbcr[1].stride) * ((py + y) >> ydec);
    const unsigned char* crr = ycbcr[2].data + static_cast<std::ptrdiff_t>(ycbcr[2].stride) * ((py + y) >> ydec);
    std::uint8_t* dst = out.at(0, y);
    for (int x = 0; x < w; ++x) {
      // The picture's offset is added before the chroma shift, so an odd offset still picks the
      // chroma sample that covers the pixel: column 5 of the coded frame uses chroma column 2 when
      // the width is halved.
      const int cx = (px + x) >> xdec;
      const int rv = t.rv[crr[cx]], g = t.gu[cbr[cx]] + t.gv[crr[cx]], bu = t.bu[cbr[cx]];
      const int c = t.y[yr[px + x]];
      dst[0] = t.clamp[((c + rv) >> 8) + 384];
      dst[1] = t.clamp[((c + g) >> 8) + 384];
      dst[2] = t.clamp[((c + bu) >> 8) + 384];
      dst[3] = 255;
      dst += 4;
    }
  }
  out.markChanged();
}

}  // namespace

bool TheoraDecoder::next(Image* out) {
  if (state_->ended) return false;
  ogg_packet p;
  if (!state_->packet(p)) {
    state_->ended = true;
    return false;
  }
  // Skipped pictures are decoded too, since later ones are built from them; a null out saves only
  // the colour conversion.
  const int r = th_decode_packetin(state_->decoder, &p, nullptr);
  if (r < 0) fail("picture " + std::to_string(decoded_) + " is damaged");
  ++decoded_;
  // A duplicate picture (r == TH_DUPFRAME) leaves the last one on screen.
  if (out && (r == 0 || out->width() == 0)) {
    // An empty image is filled even on a duplicate, as it holds no earlier picture to keep.
    th_ycbcr_buffer ycbcr;
    if (th_decode_ycbcr_out(state_->decoder, ycbcr) != 0)
      fail("picture " + std::to_string(decoded_) + " cannot be read");
    toRgba(ycbcr, state_->headers.info, *out);
  }
  return true;
}

namespace {

// The Vorbis stream, if the file has one, decoded whole to 16-bit samples.
void readSound(const std::vector<std::uint8_t>& bytes, OggVideoInfo& out) {
  OggPages pages(bytes);
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_info_init(&vi);
  vorbis_comment_init(&vc);
  // The two pointers are set only once the matching init has run, so a throw at an earlier step
  // clears just what exists. The block goes before the dsp state it belongs to, and vorbis_info
  // goes last.
  struct Cleanup {
    vorbis_info& vi;
    vorbis_comment& vc;
    vorbis_dsp_state* dsp = nullptr;
    vorbis_block* block = nullptr;
    ~Cleanup() {
      if (block) vorbis_block_clear(block);
      if (dsp) vorbis_dsp_clear(dsp);
      vorbis_comment_clear(&vc);
      vorbis_info_clear(&vi);
    }
  } cleanup{vi, vc};

  std::unique_ptr<OggStream> stream;
  std::map<int, std::unique_ptr<OggStream>> candidates;
  int headerCount = 0;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_page page;
  while (pages.next(page)) {
    const int serial = ogg_page_serialno(&page);
    if (!stream) {
      if (!ogg_page_bos(&page)) return;  // past the first pages: no sound stream
      auto& s = candidates[serial];
      s = std::make_unique<OggStream>(serial);
      s->add(page);
      ogg_packet p;
      if (s->packet(p) != 1 || !vorbis_synthesis_idheader(&p)) continue;
      if (vorbis_synthesis_headerin(&vi, &vc, &p) != 0) fail("the Vorbis identification header is damaged");
      stream = std::move(s);
      headerCount = 1;
      continue;
    }
    stream->add(page);
    ogg_packet p;
    while (stream->packet(p) == 1) {
      // The first three packets are headers; the synthesis state can be set up only after the
      // third, once channels and rate are known and checked.
      if (headerCount < 3) {
        if (vorbis_synthesis_headerin(&vi, &vc, &p) != 0) fail("a Vorbis header is damaged");
        if (++headerCount == 3) {
          if (vi.channels < 1 || vi.channels > 8 || vi.rate < 1 || vi.rate > 192000)
            fail("the sound's channels or rate are out of range");
          if (vorbis_synthesis_init(&dsp, &vi) != 0) fail("the Vorbis headers are not usable");
          cleanup.dsp = &dsp;
          vorbis_block_init(&dsp, &block);
          cleanup.block = &block;
          out.soundChannels = vi.channels;
          out.soundRate = static_cast<int>(vi.rate);
        }
        continue;
      }
      // A packet that libvorbis cannot decode is passed over without an error, unlike a damaged
      // picture, which throws.
      if (vorbis_synthesis(&block, &p) == 0) vorbis_synthesis_blockin(&dsp, &block);
      float** pcm;
      int n;
      while ((n = vorbis_synthesis_pcmout(&dsp, &pcm)) > 0) {
        // Tested before the samples are added, so the vector does not grow past the limit. size()
        // counts single samples, hence the division by the channels.
        if (static_cast<std::int64_t>(out.sound.size() / vi.channels) + n > kMaxSoundFrames)
          fail("the sound is too long");
        // libvorbis gives one array per channel; the loops interleave them, left and right by
        // turns in stereo. Clamping matters because decoded values can overshoot 1. A sample of
        // 0.5 becomes 16384 and -1 becomes -32767.
        for (int i = 0; i < n; ++i)
          for (int c = 0; c < vi.channels; ++c)
            out.sound.push_back(static_cast<std::int16_t>(std::lround(std::clamp(pcm[c][i], -1.0f, 1.0f) * 32767.0f)));
        // Tells libvorbis the samples were taken; without it pcmout would return the same ones
        // again.
        vorbis_synthesis_read(&dsp, n);
      }
    }
  }
  if (stream && headerCount < 3) fail("the Vorbis headers are cut short");
}

}  // namespace

OggVideoInfo probeOggVideo(const std::vector<std::uint8_t>& bytes) {
  OggVideoInfo out;
  {
    // The inner block frees the video decoder before the sound is decoded.
    TheoraDecoder video(bytes);
    const th_info& info = video.state_->headers.info;
    out.width = static_cast<int>(info.pic_width);
    out.height = static_cast<int>(info.pic_height);
    out.fpsNumerator = static_cast<int>(info.fps_numerator);
    out.fpsDenominator = static_cast<int>(info.fps_denominator);
    while (video.next(nullptr)) {
    }
    out.frames = video.decoded();
  }
  if (out.frames == 0) fail("the video stream has no pictures");
  readSound(bytes, out);
  return out;
}

}  // namespace hush::media
