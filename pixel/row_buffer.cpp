#include "pixel/row_buffer.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace pixel {

namespace {

// A row's memory starts with one ColorValue-sized header holding its capacity in entries, so a
// released row can be handed out again for any request it can hold (and the rows stay aligned as
// ColorValue arrays).
struct Header {
  std::uint64_t capacity;
  std::uint64_t unused;
};
static_assert(sizeof(Header) == sizeof(ColorValue));

constexpr std::uint64_t kMostEntries = (std::uint64_t(1) << 40) / sizeof(ColorValue);  // no real image needs more
constexpr std::size_t kKeptRows = 128;
constexpr std::uint64_t kKeptBytes = std::uint64_t(8) << 20;  // per thread

Header* HeaderOf(ColorValue* row) { return reinterpret_cast<Header*>(row) - 1; }
std::uint64_t BytesOf(const Header* h) { return (h->capacity + 1) * sizeof(ColorValue); }

// Set when the thread's keeping has ended: a row released later (by an object destroyed after it
// as the thread ends) is freed at once. A flag without a destructor stays readable to the end.
thread_local bool t_keepingEnded = false;

// The calling thread's released rows; freed when the thread ends.
class KeptRows {
 public:
  ~KeptRows() {
    for (std::size_t i = 0; i < count_; ++i) ::operator delete(rows_[i]);
    t_keepingEnded = true;
  }

  // The smallest kept row of at least n entries, taken out of the keeping; null if none.
  Header* Take(std::uint64_t n) {
    std::size_t best = count_;
    for (std::size_t i = 0; i < count_; ++i) {
      if (rows_[i]->capacity >= n && (best == count_ || rows_[i]->capacity < rows_[best]->capacity)) best = i;
    }
    if (best == count_) return nullptr;
    Header* row = rows_[best];
    rows_[best] = rows_[--count_];
    bytes_ -= BytesOf(row);
    return row;
  }

  // Keeps the row when there is room, else frees it.
  void Give(Header* row) {
    if (count_ == kKeptRows || bytes_ + BytesOf(row) > kKeptBytes) {
      ::operator delete(row);
      return;
    }
    rows_[count_++] = row;
    bytes_ += BytesOf(row);
  }

 private:
  Header* rows_[kKeptRows] = {};
  std::size_t count_ = 0;
  std::uint64_t bytes_ = 0;
};

thread_local KeptRows t_kept;

}  // namespace

void RowRelease::operator()(ColorValue* row) const noexcept {
  if (!row) return;
  if (t_keepingEnded) {
    ::operator delete(HeaderOf(row));
    return;
  }
  t_kept.Give(HeaderOf(row));
}

RowBuffer AllocRow(std::uint64_t n) {
  if (n > kMostEntries) return nullptr;
  Header* header = t_keepingEnded ? nullptr : t_kept.Take(n);
  if (!header) {
    header = static_cast<Header*>(::operator new(std::size_t(n + 1) * sizeof(ColorValue), std::nothrow));
    if (!header) return nullptr;
    header->capacity = n;
  }
  ColorValue* row = reinterpret_cast<ColorValue*>(header + 1);
  std::memset(static_cast<void*>(row), 0, std::size_t(n) * sizeof(ColorValue));
  return RowBuffer(row);
}

}  // namespace pixel
