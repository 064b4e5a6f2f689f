// An output that takes `capacity` bytes, then fails like a full disk: with
// ENOSPC in errno, or, given 0, with errno left as it was, as a stream can
// fail without a reason from the system.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <streambuf>
#include <string>

namespace permittivity {

class FullDiskBuffer : public std::streambuf {
 public:
  explicit FullDiskBuffer(std::size_t capacity, int error = ENOSPC)
      : capacity_(capacity), error_(error) {}
  [[nodiscard]] const std::string& written() const { return written_; }

 protected:
  std::streamsize xsputn(const char* chars, std::streamsize count) override {
    const auto taken = std::min(static_cast<std::size_t>(count), capacity_ - written_.size());
    written_.append(chars, taken);
    if (taken < static_cast<std::size_t>(count) && error_ != 0) {
      errno = error_;
    }
    return static_cast<std::streamsize>(taken);
  }
  int_type overflow(int_type ch) override {
    const char c = traits_type::to_char_type(ch);
    return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
  }

 private:
  std::size_t capacity_;
  int error_;
  std::string written_;
};

}  // namespace permittivity
