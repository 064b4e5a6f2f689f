#include "input_file.hpp"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace permittivity {
namespace {

// On Windows the descriptor keeps its text mode: CR LF reads as LF, and
// Ctrl+Z ends the input typed at a console.
long read_some(int descriptor, char* chars, unsigned count) {
#ifdef _WIN32
  return _read(descriptor, chars, count);
#else
  return static_cast<long>(read(descriptor, chars, count));
#endif
}

}  // namespace

InputFile::InputFile(int descriptor) : std::istream(nullptr), buffer_(*this, descriptor) {
  rdbuf(&buffer_);
}

InputFile::Buffer::int_type InputFile::Buffer::underflow() {
  long count = 0;
  do {
    count = read_some(descriptor_, chars_.data(), static_cast<unsigned>(chars_.size()));
  } while (count < 0 && errno == EINTR);
  if (count <= 0) {
    if (count < 0) {
      const int reason = errno;
      stream_.setstate(std::ios_base::badbit);
      errno = reason;
    }
    return traits_type::eof();
  }
  setg(chars_.data(), chars_.data(), chars_.data() + count);
  return traits_type::to_int_type(chars_[0]);
}

}  // namespace permittivity
