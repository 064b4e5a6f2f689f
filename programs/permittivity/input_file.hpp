// A file descriptor read as an input stream that tells a failed read from
// the end of the input, which std::cin does not: a read that fails makes the
// stream bad and leaves its reason in errno (a directory, a closed
// descriptor, a terminal that went away). The end stays the end, as stdio's
// end-of-file indicator does: one Ctrl+D at a terminal ends the input.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <istream>
#include <streambuf>
#include <utility>

namespace permittivity {

class InputFile : public std::istream {
 public:
  // Reads a descriptor that stays open, such as standard input.
  explicit InputFile(int descriptor);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile(InputFile&&) = delete;
  InputFile& operator=(InputFile&&) = delete;

  // Opens the file at `path` for reading, as bytes.
  explicit InputFile(const char* path);
  // The errno of a failed open, or 0.
  [[nodiscard]] int open_error() const { return open_error_; }
  [[nodiscard]] int descriptor() const { return buffer_.descriptor(); }

  // Called before each read that may wait for more input (from a pipe or a
  // terminal, not from a regular file): the rows made so far are then
  // written, so that they keep up with a slow input.
  void before_waiting(std::function<void()> call) { buffer_.before_waiting(std::move(call)); }

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer(InputFile& stream, int descriptor);
    [[nodiscard]] int descriptor() const { return descriptor_; }
    void before_waiting(std::function<void()> call) { before_waiting_ = std::move(call); }

   protected:
    int_type underflow() override;

   private:
    InputFile& stream_;
    int descriptor_;
    bool ended_ = false;
    bool may_wait_;
    std::function<void()> before_waiting_;
    std::array<char, std::size_t{64} * 1024> chars_{};
  };

  Buffer buffer_;
  bool owned_ = false;
  int open_error_ = 0;
};

}  // namespace permittivity
