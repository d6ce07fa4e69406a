/*
 * Writes a BGRA image as an 8-bit RGBA PNG through libpng into a temporary file beside the target,
 * then renames it into place, removing the temporary on failure. PngWriteSession owns the FILE and
 * the libpng structures. Every return path releases them through its destructor, including the
 * path reached by longjmp from libpng's error callback back to the setjmp in WriteToFile. Errors
 * come back as strings, empty on success.
 */
#include "tools/rgba_png_writer.h"

#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

#include <png.h>

namespace {

// The file and libpng's structures of one write; they live outside the frame libpng jumps from.
struct PngWriteSession {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  // The message the error callback stored before jumping; the setjmp branch returns it.
  std::string libraryError;

  ~PngWriteSession() {
    // info is passed only when it was created; png_destroy_write_struct frees both structures.
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (file != nullptr) std::fclose(file);
  }
};

[[noreturn]] void PngWriteError(png_structp png, png_const_charp message) {
  static_cast<PngWriteSession*>(png_get_error_ptr(png))->libraryError = message;
  // A libpng error handler must not return. The jump lands at the setjmp in WriteToFile, whose
  // frame still holds the session.
  std::longjmp(png_jmpbuf(png), 1);
}
// Warnings are dropped; only errors fail the write.
void PngWriteWarning(png_structp, png_const_charp) {}

void WriteRows(PngWriteSession& s, std::uint32_t width, std::uint32_t height, const std::uint8_t* bgra,
               std::uint32_t pitch) {
  png_init_io(s.png, s.file);
  png_set_IHDR(s.png, s.info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(s.png, s.info);
  // The transform is set after png_write_info and before the first row, so blue and red are
  // swapped in every row as it is written.
  png_set_bgr(s.png);  // our pixels hold blue first
  // Rows are pitch bytes apart, which may be more than width × 4. y is widened before the
  // multiply.
  for (std::uint32_t y = 0; y < height; ++y) png_write_row(s.png, bgra + std::size_t{y} * pitch);
  png_write_end(s.png, s.info);
}

std::string WriteToFile(const std::string& path, std::uint32_t width, std::uint32_t height, const std::uint8_t* bgra,
                        std::uint32_t pitch) {
  PngWriteSession session;
  session.file = std::fopen(path.c_str(), "wb");
  if (session.file == nullptr) return std::strerror(errno);
  session.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, PngWriteError, PngWriteWarning);
  if (session.png != nullptr) session.info = png_create_info_struct(session.png);
  // This is reached when either create call failed. png alone may be non-null here, and the
  // destructor frees it.
  if (session.info == nullptr) return "Not enough memory is available to complete this operation.";
  // setjmp runs in this frame, which outlives WriteRows, so the jump back is valid. session's
  // destructor then frees libpng and closes the file.
  if (setjmp(png_jmpbuf(session.png)) != 0) return session.libraryError;
  WriteRows(session, width, height, bgra, pitch);
  // The file is closed here so that an fclose error, such as a failed final flush, is reported.
  // std::exchange nulls the pointer so the destructor does not close it again.
  const int closed = std::fclose(std::exchange(session.file, nullptr));
  return closed == 0 ? std::string() : std::string(std::strerror(errno));
}

}  // namespace

std::string WriteRgbaPng(const std::string& path, std::uint32_t width, std::uint32_t height, const std::uint8_t* bgra,
                         std::uint32_t pitch) {
  // The temporary is the path plus ".part" and the process id, for example "out.png.part1234". It
  // sits in the same directory, so rename replaces the target in one step.
  const std::string temporary = path + ".part" + std::to_string(getpid());
  std::string error = WriteToFile(temporary, width, height, bgra, pitch);
  // The rename happens only after a successful write and close.
  if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) error = std::strerror(errno);
  // On any failure the temporary is removed, and an error from that removal is ignored.
  if (!error.empty()) std::remove(temporary.c_str());
  return error;
}
