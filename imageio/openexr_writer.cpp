/*
 * Encodes a FloatImage as an in-memory OpenEXR file with four float channels R, G, B and A, each
 * read straight from the interleaved rgba buffer. The header's data and display windows both cover
 * the whole image, and every scanline goes to a string stream before the bytes are copied into
 * *file. Any library exception becomes the returned message.
 */
#include "imageio/openexr_writer.h"

#include <exception>

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfStdIO.h>

namespace imageio {

std::string EncodeOpenExr(const FloatImage& image, std::vector<std::uint8_t>* file) {
  try {
    const Imath::Box2i window({0, 0}, {static_cast<int>(image.width) - 1, static_cast<int>(image.height) - 1});
    Imf::Header header(window, window);
    header.compression() = Imf::ZIP_COMPRESSION;
    Imf::FrameBuffer frame;
    constexpr const char* kChannels[] = {"R", "G", "B", "A"};
    constexpr std::size_t kPixelBytes = 4 * sizeof(float);
    for (int c = 0; c < 4; ++c) {
      header.channels().insert(kChannels[c], Imf::Channel(Imf::FLOAT));
      // Channel c's slice starts c floats into each pixel and steps one pixel (16 bytes) per x and
      // one row per y; for width 100 that is 1600 bytes.
      frame.insert(kChannels[c],
                   Imf::Slice::Make(Imf::FLOAT, image.rgba.data() + c, window, kPixelBytes, kPixelBytes * image.width));
    }
    Imf::StdOSStream stream;
    {
      Imf::OutputFile out(stream, header, 0);  // in the calling thread: the tool runs its files side by side itself
      out.setFrameBuffer(frame);
      out.writePixels(static_cast<int>(image.height));
    }
    // The inner scope has already destroyed the OutputFile, so the stream holds the finished file
    // before it is read.
    const std::string bytes = stream.str();
    file->assign(bytes.begin(), bytes.end());
    return {};
  } catch (const std::exception& error) {
    return std::string("OpenEXR: ") + error.what();
  }
}

}  // namespace imageio
