// OpenEXR images through the OpenEXR library (the format's reference implementation).
//
// Accepts: scanline and tiled files (of a multi-part file, the first part; of a tiled file with
// levels, level 0) with R, G, B (any of them; a missing one reads as 0), with Y alone (grey: R = G =
// B = Y), each with or without A (1 when absent); half, float and uint channels, every compression
// the library knows. Pixels are the data window's, top row first, as floats: no clamping, so
// negative and very large values come as stored.
// Refuses: bytes without the magic number, everything the library refuses (its message is the
// reason: damaged headers, bad chunk offsets, data ending early), deep images, luminance-chroma
// images (RY, BY), subsampled channels, files without any of R, G, B and Y, incomplete files, and
// images above the limits (image_limits.h), which are also the library's own image and tile size
// limits, so a header announcing a huge image is refused before the library allocates for it.
#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

#include <OpenEXR/IexBaseExc.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfInputFile.h>

#include "base/failure.h"
#include "imageio/hdr_readers.h"
#include "imageio/image_limits.h"

namespace imageio {

namespace {

using enum base::FailureKind;

constexpr std::uint8_t kMagic[4] = {0x76, 0x2F, 0x31, 0x01};
constexpr std::string_view kStreamName = "memory";

// The library's message without the lead-in naming the stream ('Cannot read image file "memory". ').
std::string_view LibraryReason(std::string_view message) {
  const std::string quoted = "\"" + std::string(kStreamName) + "\". ";
  const std::size_t at = message.find(quoted);
  return at == std::string_view::npos ? message : message.substr(at + quoted.size());
}

// The caller's bytes as the library's input stream; a read past their end throws, as a file's would.
class MemoryStream final : public Imf::IStream {
 public:
  explicit MemoryStream(std::span<const std::uint8_t> bytes) : Imf::IStream(kStreamName.data()), bytes_(bytes) {}
  bool read(char c[], int n) override {
    if (n < 0 || static_cast<std::uint64_t>(n) > bytes_.size() - std::min<std::uint64_t>(at_, bytes_.size()))
      throw Iex::InputExc("the file ends early");
    std::memcpy(c, bytes_.data() + at_, static_cast<std::size_t>(n));
    at_ += static_cast<std::uint64_t>(n);
    return at_ < bytes_.size();
  }
  std::uint64_t tellg() override { return at_; }
  void seekg(std::uint64_t position) override { at_ = position; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t at_ = 0;
};

// The library's size limits are process-wide settings: they follow ours, set under a lock before a read.
void FollowImageLimits() {
  static std::mutex lock;
  const ImageLimits limits = CurrentImageLimits();
  const auto side = [](std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, 0x7FFFFFFF)); };
  const std::lock_guard guard(lock);
  Imf::Header::setMaxImageSize(side(limits.maxWidth), side(limits.maxHeight));
  Imf::Header::setMaxTileSize(side(limits.maxWidth), side(limits.maxHeight));
}

// Which of the file's channels fill the four floats of a pixel; null where none does.
struct ChannelChoice {
  const char* names[4] = {};
  bool grey = false;  // Y alone, copied into G and B after the read
};

HRESULT ChooseChannels(const Imf::ChannelList& channels, ChannelChoice* choice) {
  for (auto it = channels.begin(); it != channels.end(); ++it)
    if (it.channel().xSampling != 1 || it.channel().ySampling != 1)
      return base::Fail(E_FAIL, Unsupported, "OpenEXR: channel %.32s is subsampled", it.name());
  const bool rgb = channels.findChannel("R") || channels.findChannel("G") || channels.findChannel("B");
  if (!rgb && (channels.findChannel("RY") || channels.findChannel("BY")))
    return base::Fail(E_FAIL, Unsupported, "OpenEXR: luminance-chroma images (RY, BY channels) are not read");
  if (!rgb && !channels.findChannel("Y"))
    return base::Fail(E_FAIL, Unsupported, "OpenEXR: the image has none of the channels R, G, B and Y");
  choice->grey = !rgb;
  const char* const rgbNames[3] = {"R", "G", "B"};
  for (int c = 0; c < 3; ++c) {
    const char* name = choice->grey ? (c == 0 ? "Y" : nullptr) : rgbNames[c];
    choice->names[c] = name != nullptr && channels.findChannel(name) ? name : nullptr;
  }
  choice->names[3] = channels.findChannel("A") ? "A" : nullptr;
  return S_OK;
}

HRESULT ReadPixels(Imf::InputFile& file, FloatImage* image) {
  const Imath::Box2i window = file.header().dataWindow();
  const std::int64_t width = std::int64_t{window.max.x} - window.min.x + 1;
  const std::int64_t height = std::int64_t{window.max.y} - window.min.y + 1;
  if (width <= 0 || height <= 0) return base::Fail(E_FAIL, BadData, "OpenEXR: the data window is empty");
  if (width > 0xFFFFFFFF || height > 0xFFFFFFFF)
    return base::Fail(E_FAIL, OverLimit, "OpenEXR: the data window is above the limits");
  ChannelChoice choice;
  if (const HRESULT hr = ChooseChannels(file.header().channels(), &choice); FAILED(hr)) return hr;
  if (!file.isComplete()) return base::Fail(E_FAIL, BadData, "OpenEXR: the file ends before its last pixels");
  const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  if (const HRESULT hr = AllocateFloatImage(image, w, h, "OpenEXR"); FAILED(hr)) return hr;
  Imf::FrameBuffer frame;
  constexpr std::size_t kPixelBytes = 4 * sizeof(float);
  for (int c = 0; c < 4; ++c) {
    if (choice.names[c] == nullptr) continue;
    frame.insert(choice.names[c],
                 Imf::Slice::Make(Imf::FLOAT, image->rgba.data() + c, window, kPixelBytes, kPixelBytes * w));
  }
  file.setFrameBuffer(frame);
  file.readPixels(window.min.y, window.max.y);
  if (choice.grey)
    for (std::size_t i = 0; i < image->rgba.size(); i += 4) image->rgba[i + 1] = image->rgba[i + 2] = image->rgba[i];
  return S_OK;
}

}  // namespace

bool HasOpenExrMagic(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

HRESULT ReadOpenExr(std::span<const std::uint8_t> bytes, FloatImage* image) {
  if (!HasOpenExrMagic(bytes))
    return base::Fail(E_FAIL, BadData, "OpenEXR: the file does not start with its magic number");
  FollowImageLimits();
  try {
    MemoryStream stream(bytes);
    Imf::InputFile file(stream, 0);  // in the calling thread: the tool runs its files side by side itself
    return ReadPixels(file, image);
  } catch (const std::bad_alloc&) {
    return base::Fail(E_OUTOFMEMORY, OutOfMemory, "OpenEXR: not enough memory for the image");
  } catch (const std::exception& error) {
    const std::string_view reason = LibraryReason(error.what());
    return base::Fail(E_FAIL, BadData, "OpenEXR: %.*s", static_cast<int>(reason.size()), reason.data());
  }
}

}  // namespace imageio
