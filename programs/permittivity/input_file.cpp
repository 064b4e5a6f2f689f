#include "input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>

#include "utf16.hpp"
#else
#include <unistd.h>
#endif

namespace permittivity {
namespace {

// On Windows standard input keeps its text mode: CR LF reads as LF, and
// Ctrl+Z ends the input typed at a console. Files are read as they are.
long read_some(int descriptor, char* chars, unsigned count) {
#ifdef _WIN32
  return _read(descriptor, chars, count);
#else
  return static_cast<long>(read(descriptor, chars, count));
#endif
}

int open_for_reading(const char* path) {
#ifdef _WIN32
  // The name is UTF-8; Windows opens it by its UTF-16 form, every character
  // as it is, which the ANSI functions would replace by a look-alike or "?".
  return _wopen(utf16_from_utf8(path).c_str(), _O_RDONLY | _O_BINARY);
#else
  return open(path, O_RDONLY | O_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg)
#endif
}

void close_descriptor(int descriptor) {
#ifdef _WIN32
  _close(descriptor);
#else
  close(descriptor);
#endif
}

// A regular file has its bytes at once; anything else may keep a reader
// waiting.
bool may_wait(int descriptor) {
  struct stat status {};
  return descriptor >= 0 && (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode));
}

}  // namespace

InputFile::Buffer::Buffer(InputFile& stream, int descriptor)
    : stream_(stream), descriptor_(descriptor), may_wait_(may_wait(descriptor)) {}

InputFile::InputFile(int descriptor) : std::istream(nullptr), buffer_(*this, descriptor) {
  rdbuf(&buffer_);
}

InputFile::InputFile(const char* path)
    : std::istream(nullptr), buffer_(*this, open_for_reading(path)), owned_(true) {
  rdbuf(&buffer_);
  if (buffer_.descriptor() < 0) {
    open_error_ = errno;
    setstate(std::ios_base::badbit);
  }
}

InputFile::~InputFile() {
  if (owned_ && buffer_.descriptor() >= 0) {
    close_descriptor(buffer_.descriptor());
  }
}

InputFile::Buffer::int_type InputFile::Buffer::underflow() {
  if (ended_ || descriptor_ < 0) {
    return traits_type::eof();
  }
  if (may_wait_ && before_waiting_) {
    before_waiting_();
  }
  long count = 0;
  do {
    count = read_some(descriptor_, chars_.data(), static_cast<unsigned>(chars_.size()));
  } while (count < 0 && errno == EINTR);
  if (count <= 0) {
    ended_ = true;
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
