/*
 * Writes materials as separated rows, gathered in one buffer that goes to the BlockOutput a block
 * at a time. header comes first, then rows for each material; flush must be called after the last
 * one, or what is still buffered is lost. After a false return the rows of the failed block are
 * gone from the buffer.
 */
#include "data_writer.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <ostream>

#include "humidity_model.hpp"
#include "number_text.hpp"

namespace permittivity {
namespace {

// Written to the stream in pieces of this size, not row by row.
constexpr std::size_t buffer_size = std::size_t{64} * 1024;

// The view points into `chars` and holds until that is written again. 24 characters are enough for
// a 64-bit integer with its sign, so the result needs no check.
template <typename Integer>
std::string_view integer_text(std::array<char, 24>& chars, Integer value) {
  const auto result = std::to_chars(chars.data(), chars.data() + chars.size(), value);
  return {chars.data(), static_cast<std::size_t>(result.ptr - chars.data())};
}

}  // namespace

DataWriter::DataWriter(BlockOutput& out, std::ostream& err, const Options& options)
    : out_(out),
      err_(err),
      options_(options),
      separator_(options.format == Format::csv ? ',' : '\t') {}

void DataWriter::field(std::string_view text) {
  if (row_started_) {
    buffer_.push_back(separator_);
  }
  buffer_.append(text);
  row_started_ = true;
}

void DataWriter::end_row() {
  buffer_.push_back('\n');
  row_started_ = false;
}

bool DataWriter::header() {
  for (const std::string_view name :
       {"material", "eps'(0)", "eps''(0)", "rel.humidity[%]", "eps'", "eps''", "n'", "n''"}) {
    field(name);
  }
  end_row();
  return flush();
}

bool DataWriter::rows(std::size_t material, std::complex<double> base) {
  std::array<char, 24> material_chars{};
  std::array<char, 24> humidity_chars{};
  const std::string_view material_text = integer_text(material_chars, material);
  const NumberText base_real(base.real(), options_.digits);
  const NumberText base_loss(base.imag(), options_.digits);
  for (const int humidity : options_.humidities) {
    const std::complex<double> eps = permittivity_at_humidity(base, humidity);
    const std::complex<double> n = refractive_index(eps);
    field(material_text);
    field(base_real.view());
    field(base_loss.view());
    field(integer_text(humidity_chars, humidity));
    field(NumberText(eps.real(), options_.digits).view());
    field(NumberText(eps.imag(), options_.digits).view());
    field(NumberText(n.real(), options_.digits).view());
    field(NumberText(n.imag(), options_.digits).view());
    end_row();
  }
  // Tested only after a whole material, so that a block ends with its last row; the buffer may
  // therefore outgrow buffer_size.
  return buffer_.size() < buffer_size || flush();
}

// Clears the buffer even when the write fails, so a block is not sent twice; an empty buffer
// counts as written.
bool DataWriter::flush() {
  const bool written = buffer_.empty() || out_.write(buffer_, err_);
  buffer_.clear();
  return written;
}

}  // namespace permittivity
