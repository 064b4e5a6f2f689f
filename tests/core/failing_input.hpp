// An input stream for tests of reading that fails part-way.
#pragma once

#include <cerrno>
#include <istream>
#include <streambuf>
#include <string>
#include <utility>

namespace permittivity {

// Gives `text`, then fails as a device that went away does: the stream goes
// bad with the reason in errno, as InputFile does.
class FailingInput : public std::istream {
 public:
  explicit FailingInput(std::string text) : std::istream(nullptr), buffer_(*this, std::move(text)) {
    rdbuf(&buffer_);
  }

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer(FailingInput& stream, std::string text) : stream_(stream), text_(std::move(text)) {}

   protected:
    int_type underflow() override {
      if (given_) {
        stream_.setstate(std::ios_base::badbit);
        errno = EIO;
        return traits_type::eof();
      }
      given_ = true;
      setg(text_.data(), text_.data(), text_.data() + text_.size());
      return traits_type::to_int_type(text_[0]);
    }

   private:
    FailingInput& stream_;
    std::string text_;
    bool given_ = false;
  };

  Buffer buffer_;
};

}  // namespace permittivity
