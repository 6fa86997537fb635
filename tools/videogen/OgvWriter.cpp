/*
 * Encodes pictures and sound into Ogg pages kept in memory and writes them out in one go at the
 * end. The constructor puts both streams' headers into one byte list. After that, added pictures
 * and samples become packets, packets become pages, and each page is stored with its time in its
 * stream's list. finish() ends the streams and merges the two lists behind the headers. Picture
 * encoding runs one call behind addPicture, because the newest picture is held back.
 */
#include "tools/videogen/OgvWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace videogen {

namespace {

struct Page {
  double time;  // seconds at the page's last granule
  std::vector<unsigned char> bytes;
};

// Copies the bytes, since an ogg_page merely points into buffers that libogg reuses on later calls
// for the same stream.
void append(std::vector<unsigned char>& out, const ogg_page& p) {
  out.insert(out.end(), p.header, p.header + p.header_len);
  out.insert(out.end(), p.body, p.body + p.body_len);
}

std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// Holds the libtheora, libvorbis and libogg states. The Vorbis members are set up just when
// soundRate is above 0, so code touching them has to check that first.
struct OgvWriter::Impl {
  Options o;
  th_info ti;
  th_enc_ctx* enc = nullptr;
  ogg_stream_state videoStream, soundStream;
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_dsp_state vd;
  vorbis_block vb;
  std::vector<unsigned char> headers;
  std::vector<Page> videoPages, soundPages;
  // The newest picture waits until the next arrives, so the last one can
  // carry the end-of-stream mark.
  std::vector<unsigned char> planes[3];
  // True while planes holds a converted picture that the encoder has not seen.
  bool pending = false;

  explicit Impl(const Options& options) : o(options) {
    th_info_init(&ti);
    // Theora codes frames in multiples of 16, so sizes are rounded up: a height of 270 becomes
    // 272. The pic_ fields tell the player which part to show.
    ti.frame_width = static_cast<unsigned>((o.width + 15) & ~15);
    ti.frame_height = static_cast<unsigned>((o.height + 15) & ~15);
    ti.pic_width = static_cast<unsigned>(o.width);
    ti.pic_height = static_cast<unsigned>(o.height);
    ti.pic_x = ti.pic_y = 0;
    ti.fps_numerator = static_cast<unsigned>(o.fps);
    ti.fps_denominator = 1;
    ti.aspect_numerator = ti.aspect_denominator = 1;
    ti.colorspace = TH_CS_UNSPECIFIED;
    ti.pixel_fmt = TH_PF_420;
    ti.quality = o.quality;
    // With no target bitrate, the quality setting governs the encoder.
    ti.target_bitrate = 0;
    enc = th_encode_alloc(&ti);
    if (!enc) throw std::runtime_error("Theora refuses these picture settings");
    ogg_stream_init(&videoStream, 0x48757368);  // any fixed serials keep the output repeatable
    ogg_stream_init(&soundStream, 0x48757369);

    th_comment tc;
    th_comment_init(&tc);
    ogg_packet op;
    bool first = true;
    while (th_encode_flushheader(enc, &tc, &op) > 0) {
      ogg_stream_packetin(&videoStream, &op);
      if (first) {
        flushTo(videoStream, headers);  // the picture stream's first page opens the file
        first = false;
      }
    }
    th_comment_clear(&tc);

    if (o.soundRate > 0) {
      vorbis_info_init(&vi);
      if (vorbis_encode_init_vbr(&vi, o.soundChannels, o.soundRate, o.soundQuality) != 0)
        throw std::runtime_error("Vorbis refuses these sound settings");
      vorbis_comment_init(&vc);
      vorbis_analysis_init(&vd, &vi);
      vorbis_block_init(&vd, &vb);
      ogg_packet id, comment, code;
      vorbis_analysis_headerout(&vd, &vc, &id, &comment, &code);
      // The identification packet gets its own page straight after Theora's, because Ogg requires
      // the first pages of all streams to precede any other page. Theora's remaining header
      // packets wait in videoStream until this is done.
      ogg_stream_packetin(&soundStream, &id);
      flushTo(soundStream, headers);
      ogg_stream_packetin(&soundStream, &comment);
      ogg_stream_packetin(&soundStream, &code);
    }
    // The remaining headers end on page boundaries before any data.
    flushTo(videoStream, headers);
    if (o.soundRate > 0) flushTo(soundStream, headers);
    // Each plane gets the luma size; chroma fills just the first quarter of its plane, packed with
    // a stride of half the frame width.
    for (int i = 0; i < 3; ++i) planes[i].resize(static_cast<std::size_t>(ti.frame_width) * ti.frame_height);
  }

  ~Impl() {
    th_encode_free(enc);
    ogg_stream_clear(&videoStream);
    ogg_stream_clear(&soundStream);
    if (o.soundRate > 0) {
      // Taken down in reverse order of setup, as the block refers to the DSP state and that refers
      // to vi.
      vorbis_block_clear(&vb);
      vorbis_dsp_clear(&vd);
      vorbis_comment_clear(&vc);
      vorbis_info_clear(&vi);
    }
  }

  static void flushTo(ogg_stream_state& s, std::vector<unsigned char>& out) {
    ogg_page p;
    while (ogg_stream_flush(&s, &p) > 0) append(out, p);
  }

  // Without flush, pages come out when libogg considers them full; with flush, whatever remains is
  // forced out, which is meant for the end of the stream.
  void collectVideo(bool flush) {
    ogg_page p;
    while (flush ? ogg_stream_flush(&videoStream, &p) > 0 : ogg_stream_pageout(&videoStream, &p) > 0) {
      Page page{th_granule_time(enc, ogg_page_granulepos(&p)), {}};
      append(page.bytes, p);
      videoPages.push_back(std::move(page));
    }
  }

  void collectSound(bool flush) {
    ogg_page p;
    while (flush ? ogg_stream_flush(&soundStream, &p) > 0 : ogg_stream_pageout(&soundStream, &p) > 0) {
      Page page{vorbis_granule_time(&vd, ogg_page_granulepos(&p)), {}};
      append(page.bytes, p);
      soundPages.push_back(std::move(page));
    }
  }

  void encodePending(bool last) {
    // Nothing waits on the first addPicture call, so that call encodes nothing.
    if (!pending) return;
    th_ycbcr_buffer buf;
    for (int i = 0; i < 3; ++i) {
      // Chroma is half as wide and half as high as luma, to match what convert() stores.
      const int shift = i == 0 ? 0 : 1;
      buf[i].width = static_cast<int>(ti.frame_width) >> shift;
      buf[i].height = static_cast<int>(ti.frame_height) >> shift;
      buf[i].stride = buf[i].width;
      buf[i].data = planes[i].data();
    }
    if (th_encode_ycbcr_in(enc, buf) != 0) throw std::runtime_error("Theora refused a picture");
    ogg_packet op;
    while (th_encode_packetout(enc, last ? 1 : 0, &op) > 0) ogg_stream_packetin(&videoStream, &op);
    // For the last picture, packetout has been told to mark the end of the stream, so the partly
    // filled page must go out too.
    collectVideo(last);
    pending = false;
  }

  // Studio-range BT.601, 4:2:0 (each chroma sample the mean of a 2x2 block).
  void convert(const hush::Image& img) {
    const int fw = static_cast<int>(ti.frame_width), fh = static_cast<int>(ti.frame_height);
    const int cw = fw / 2;
    std::fill(planes[1].begin(), planes[1].end(), 128);
    std::fill(planes[2].begin(), planes[2].end(), 128);
    std::vector<int> cb(static_cast<std::size_t>(cw) * (fh / 2)), cr(cb.size());
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x) {
        // Padding beyond the picture repeats its last column and row, so no hard edge has to be
        // encoded. At height 270, rows 270 and 271 copy row 269.
        const std::uint8_t* p = img.at(std::min(x, o.width - 1), std::min(y, o.height - 1));
        const int r = p[0], g = p[1], b = p[2];
        // White gives 16 + (56228 >> 8) = 235 and black gives 16, the two ends of the studio
        // range.
        planes[0][static_cast<std::size_t>(y) * fw + x] = clampByte(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8));
        const std::size_t c = static_cast<std::size_t>(y / 2) * cw + x / 2;
        // Adds up the four pixels of a block; the division by 4 and the offset of 128 follow
        // below. Pure red adds 112 to cr four times and ends at 240.
        cb[c] += (-38 * r - 74 * g + 112 * b + 128) >> 8;
        cr[c] += (112 * r - 94 * g - 18 * b + 128) >> 8;
      }
    for (std::size_t i = 0; i < cb.size(); ++i) {
      planes[1][i] = clampByte(128 + cb[i] / 4);
      planes[2][i] = clampByte(128 + cr[i] / 4);
    }
  }

  void soundPackets() {
    ogg_packet op;
    // Vorbis hands out a block once it has gathered enough samples, so one call may yield no
    // packets or many. Packets are fetched through the bitrate manager, hence the null packet
    // given to vorbis_analysis.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) ogg_stream_packetin(&soundStream, &op);
    }
    collectSound(false);
  }
};

OgvWriter::OgvWriter(const Options& options) : impl_(std::make_unique<Impl>(options)) {}
OgvWriter::~OgvWriter() = default;

void OgvWriter::addPicture(const hush::Image& rgba) {
  if (rgba.width() != impl_->o.width || rgba.height() != impl_->o.height)
    throw std::runtime_error("a picture of the wrong size");
  // The waiting picture must be encoded first, because convert() overwrites the planes it lies in.
  impl_->encodePending(false);
  impl_->convert(rgba);
  impl_->pending = true;
}

void OgvWriter::addSound(const std::vector<float>& samples) {
  if (impl_->o.soundRate <= 0 || samples.empty()) return;
  const int ch = impl_->o.soundChannels;
  // A frame is one sample per channel; Vorbis wants the channels in separate arrays, so the loop
  // below splits them.
  const int frames = static_cast<int>(samples.size()) / ch;
  float** buf = vorbis_analysis_buffer(&impl_->vd, frames);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < ch; ++c) buf[c][i] = samples[static_cast<std::size_t>(i) * ch + c];
  vorbis_analysis_wrote(&impl_->vd, frames);
  impl_->soundPackets();
}

bool OgvWriter::finish(const std::filesystem::path& file) {
  // Encoder errors become a false return here, whereas addPicture lets them reach its caller.
  try {
    impl_->encodePending(true);
    if (impl_->o.soundRate > 0) {
      // Writing zero samples tells Vorbis that the input has ended, which releases the blocks it
      // still holds.
      vorbis_analysis_wrote(&impl_->vd, 0);
      impl_->soundPackets();
      impl_->collectSound(true);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "videogen: %s\n", e.what());
    return false;
  }
  std::vector<unsigned char> out = impl_->headers;
  auto& v = impl_->videoPages;
  auto& s = impl_->soundPages;
  std::size_t i = 0, j = 0;
  while (i < v.size() || j < s.size()) {
    // Takes the earlier front page, the picture's on a tie, and the other list once one runs out.
    // Picture pages at 0.5 and 1.0 with a sound page at 0.7 come out as 0.5, 0.7, 1.0. Pages of
    // one stream are never reordered.
    const bool takeVideo = j >= s.size() || (i < v.size() && v[i].time <= s[j].time);
    const Page& p = takeVideo ? v[i++] : s[j++];
    out.insert(out.end(), p.bytes.begin(), p.bytes.end());
  }
  std::ofstream f(file, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // Also catches a file that could not be opened, since the write then leaves the stream failed.
  if (!f) {
    std::fprintf(stderr, "videogen: cannot write %s\n", file.string().c_str());
    return false;
  }
  return true;
}

}  // namespace videogen
