/*
 * Turns records into delimited text rows, gathered in one buffer and passed on to a BlockOutput in
 * blocks. The header goes out first and at once; each record then adds one row per humidity, and
 * the buffer is written when it is large enough, when a terminal is watching or when the caller
 * flushes. Where the output limits the size of a write, the offsets at which rows and materials
 * end are kept beside the buffer, and flushing cuts only there. A failed write is remembered, and
 * nothing is written after it.
 */
#include "data/data_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <complex>
#include <iterator>
#include <ostream>

#include "physics/humidity_model.hpp"
#include "physics/rounded_once.hpp"
#include "text/number_text.hpp"

namespace permittivity {
namespace {

// Written to the stream in pieces of this size, not row by row.
constexpr std::size_t buffer_size = std::size_t{64} * 1024;

}  // namespace

DataWriter::DataWriter(BlockOutput& out, std::ostream& err, DataFormat format,
                       const RowSettings& settings)
    : out_(out),
      err_(err),
      settings_(settings),
      separator_(format == DataFormat::tsv ? '\t'
                 : settings.decimal_comma  ? ';'
                                           : ','),
      decimal_separator_(settings.decimal_separator()),
      quoted_when_{separator_, '"', '\r', '\n'},
      largest_piece_(out.largest_piece()) {
  // Formatted once here because each material repeats them; rows() pairs these texts with the
  // humidities by index, so the two lists must keep the same order and length.
  std::transform(settings.humidities.begin(), settings.humidities.end(),
                 std::back_inserter(humidity_texts_), [this](double humidity) {
                   return NumberText(humidity, shortest_digits, decimal_separator_);
                 });
}

void DataWriter::separate() {
  if (row_started_) {
    buffer_.push_back(separator_);
  }
  row_started_ = true;
}

void DataWriter::text_field(std::string_view text) {
  separate();
  std::string escaped;
  if (settings_.escaped_text_fields) {
    escaped = printable_text(text);
    text = escaped;
  }
  // Tested after the escaping, so the quotes depend on the text really written: with a comma as
  // separator, a,b becomes "a,b".
  if (text.find_first_of(quoted_when_) == std::string_view::npos) {
    buffer_.append(text);
    return;
  }
  buffer_.push_back('"');
  for (const char c : text) {
    buffer_.append(c == '"' ? 2 : 1, c);
  }
  buffer_.push_back('"');
}

void DataWriter::number_field(double value, int digits) {
  separate();
  buffer_.append(NumberText(value, digits, decimal_separator_).view());
}

void DataWriter::end_row() {
  buffer_.push_back('\n');
  row_started_ = false;
  if (largest_piece_ != 0) {
    row_ends_.push_back(buffer_.size());
  }
}

// The end of the piece that starts at `start`: the most whole materials that
// fit, else the most whole rows, else the one row, longer than a piece.
std::size_t DataWriter::piece_end(std::size_t start) const {
  // With pieces of 4096 bytes, start 0 and materials ending at 1500, 3000 and 4500, the piece ends
  // at 3000. An end exactly at the limit still fits.
  const std::size_t limit = start + largest_piece_;
  for (const std::vector<std::size_t>* ends : {&material_ends_, &row_ends_}) {
    const auto after = std::upper_bound(ends->begin(), ends->end(), limit);
    if (after != ends->begin() && *std::prev(after) > start) {
      return *std::prev(after);
    }
  }
  // An end past start exists because flush() asks only while start is inside the buffer, and the
  // buffer then ends with a finished row.
  return *std::upper_bound(row_ends_.begin(), row_ends_.end(), start);
}

bool DataWriter::header(const std::vector<std::string>& carried_names) {
  if (settings_.byte_order_mark) {
    buffer_.append("\xef\xbb\xbf");
  }
  text_field("file");
  text_field("line");
  for (const std::string& name : carried_names) {
    text_field(name);
  }
  for (const std::string_view name :
       {"eps1_0", "eps2_0", "rh", "eps1", "eps2", "tan_delta", "n", "k"}) {
    text_field(name);
  }
  end_row();
  return flush();
}

bool DataWriter::rows(std::string_view file, const Record& record) {
  // The fields before the humidity are the same in every row of a material.
  const std::size_t row_start = buffer_.size();
  std::array<char, 24> line_chars{};
  auto* const line_end =
      std::to_chars(line_chars.data(), line_chars.data() + line_chars.size(), record.line).ptr;
  text_field(file);
  text_field({line_chars.data(), static_cast<std::size_t>(line_end - line_chars.data())});
  for (const std::string& carried : record.carried) {
    text_field(carried);
  }
  const int digits = settings_.digits;
  number_field(record.base.real(), digits);
  number_field(record.base.imag(), digits);
  // Taken out of the buffer again, so that the loop can put it before each humidity's fields
  // without formatting the numbers anew.
  prefix_.assign(buffer_.data() + row_start, buffer_.size() - row_start);
  buffer_.resize(row_start);
  for (std::size_t i = 0; i < settings_.humidities.size(); ++i) {
    const std::complex<double> eps = permittivity_at_humidity(record.base, settings_.humidities[i]);
    const std::complex<double> n = refractive_index(eps);
    // The rest of the row is made where it stands and appended at once.
    std::array<char, 6 * (1 + max_number_text_length)> rest{};
    char* out = rest.data();
    const auto field = [this, &out](std::string_view text) {
      *out++ = separator_;
      out = std::copy(text.begin(), text.end(), out);
    };
    field(humidity_texts_[i].view());
    // The loss tangent is a plain floating-point division: a real part of 0 gives inf or nan, not
    // an error.
    for (const double value :
         {eps.real(), eps.imag(), eps.imag() / eps.real(), n.real(), n.imag()}) {
      field(NumberText(value, digits, decimal_separator_).view());
    }
    buffer_.append(prefix_);
    buffer_.append(rest.data(), static_cast<std::size_t>(out - rest.data()));
    end_row();
  }
  if (largest_piece_ != 0) {
    material_ends_.push_back(buffer_.size());
  }
  // Below 64 KiB the rows just wait, and the result tells only whether an earlier write failed.
  return buffer_.size() < buffer_size && !out_.at_terminal() ? !lost_ : flush();
}

bool DataWriter::flush() {
  for (std::size_t start = 0; !lost_ && start < buffer_.size();) {
    const std::size_t end = largest_piece_ == 0 ? buffer_.size() : piece_end(start);
    lost_ = !out_.write(std::string_view(buffer_).substr(start, end - start), err_);
    start = end;
  }
  // The recorded ends are offsets into this buffer, so all three are emptied together, even after
  // a failed write.
  buffer_.clear();
  row_ends_.clear();
  material_ends_.clear();
  return !lost_;
}

}  // namespace permittivity
