// A file descriptor read as an input stream that tells a failed read from
// the end of the input, which std::cin does not: a read that fails makes the
// stream bad and leaves its reason in errno (a directory, a closed
// descriptor, a terminal that went away).
#pragma once

#include <array>
#include <istream>
#include <streambuf>

namespace permittivity {

class InputFile : public std::istream {
 public:
  explicit InputFile(int descriptor);

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer(InputFile& stream, int descriptor) : stream_(stream), descriptor_(descriptor) {}

   protected:
    int_type underflow() override;

   private:
    InputFile& stream_;
    int descriptor_;
    std::array<char, 4096> chars_{};
  };

  Buffer buffer_;
};

}  // namespace permittivity
