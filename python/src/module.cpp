// The compiled part of the Python package: the core's refractive index, its
// humidity model and its run over measurement files, on numpy's float64
// buffers. The package's Python layer checks and broadcasts the arguments,
// so that the arrays here are always flat, C-ordered float64 of one length;
// `noconvert` refuses anything else rather than casting it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <complex>
#include <cstddef>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "data/block_output.hpp"
#include "data/conversion.hpp"
#include "data/record_reader.hpp"
#include "data/row_settings.hpp"
#include "physics/humidity_model.hpp"
#include "text/humidity_list.hpp"
#include "text/number_text.hpp"

namespace py = pybind11;

namespace {

using Doubles = py::array_t<double, py::array::c_style>;

// Below this many values a thread costs more than it saves.
constexpr std::size_t min_values_per_thread = 16384;

// The threads take the values a piece at a time, the next free one, so that
// they finish together even when the machine's other work holds up some of
// them (fixed shares wait for the slowest). A piece is a whole number of
// 4 KiB of each array, so that two threads share a cache line or a page of
// it at a piece's ends only, and at most 512 KiB: about 150 pieces for 10^7
// values, whose taking costs nothing beside their work.
constexpr std::size_t values_per_page = 4096 / sizeof(double);
constexpr std::size_t most_values_per_piece = 128 * values_per_page;

// Calls `work(begin, end)` over pieces of [0, count) on up to `threads`
// threads, the calling one among them, without the GIL.
template <typename Work>
void split(std::size_t count, int threads, const Work& work) {
  const std::size_t most = std::max<std::size_t>(1, count / min_values_per_thread);
  const std::size_t workers = std::min(static_cast<std::size_t>(std::max(threads, 1)), most);
  const py::gil_scoped_release unlocked;
  if (workers == 1) {
    work(0, count);
    return;
  }
  // Four pieces a thread at least, so that a slow one holds up the others by
  // a quarter of its share at most.
  static_assert(min_values_per_thread / 4 >= values_per_page, "a piece of one page at least");
  const std::size_t piece =
      std::min(count / (4 * workers) / values_per_page * values_per_page, most_values_per_piece);
  std::atomic<std::size_t> next{0};
  const auto take_pieces = [&] {
    for (std::size_t begin = next.fetch_add(piece, std::memory_order_relaxed); begin < count;
         begin = next.fetch_add(piece, std::memory_order_relaxed)) {
      work(begin, std::min(count, begin + piece));
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(workers - 1);
  try {
    while (helpers.size() + 1 < workers) {
      helpers.emplace_back(take_pieces);
    }
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one take every piece.
  }
  take_pieces();
  for (std::thread& helper : helpers) {
    helper.join();
  }
}

std::size_t common_size(std::initializer_list<const Doubles*> arrays) {
  const auto size = static_cast<std::size_t>((*arrays.begin())->size());
  for (const Doubles* array : arrays) {
    if (array->ndim() != 1 || static_cast<std::size_t>(array->size()) != size) {
      throw py::value_error("internal: flat arrays of one length expected");
    }
  }
  return size;
}

std::tuple<Doubles, Doubles> refractive_index(const Doubles& eps1, const Doubles& eps2,
                                              int threads) {
  const std::size_t size = common_size({&eps1, &eps2});
  Doubles n(static_cast<py::ssize_t>(size));
  Doubles k(static_cast<py::ssize_t>(size));
  const double* const real = eps1.data();
  const double* const loss = eps2.data();
  double* const n_out = n.mutable_data();
  double* const k_out = k.mutable_data();
  split(size, threads, [=](std::size_t begin, std::size_t end) {
    permittivity::refractive_indices(real + begin, loss + begin, n_out + begin, k_out + begin,
                                     end - begin);
  });
  return {n, k};
}

std::tuple<Doubles, Doubles> at_humidity(const Doubles& eps1, const Doubles& eps2,
                                         const Doubles& rh, int threads) {
  const std::size_t size = common_size({&eps1, &eps2, &rh});
  Doubles eps1_out(static_cast<py::ssize_t>(size));
  Doubles eps2_out(static_cast<py::ssize_t>(size));
  const double* const real = eps1.data();
  const double* const loss = eps2.data();
  const double* const humidity = rh.data();
  double* const real_out = eps1_out.mutable_data();
  double* const loss_out = eps2_out.mutable_data();
  split(size, threads, [=](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const std::complex<double> eps =
          permittivity::permittivity_at_humidity({real[i], loss[i]}, humidity[i]);
      real_out[i] = eps.real();
      loss_out[i] = eps.imag();
    }
  });
  return {eps1_out, eps2_out};
}

// The rows of a run, handed to a Python callable a block of whole materials
// at a time, so that a large file's text never stands in memory whole. What
// the callable raises ends the run, and is raised again after it.
class PythonOutput : public permittivity::BlockOutput {
 public:
  explicit PythonOutput(py::function take) : take_(std::move(take)) {}
  [[nodiscard]] bool write(std::string_view block, std::ostream& /*err*/) override {
    const py::gil_scoped_acquire locked;
    try {
      take_(py::bytes(block.data(), block.size()));
      return true;
    } catch (py::error_already_set& error) {
      error_.emplace(std::move(error));
      return false;
    }
  }
  // With the GIL.
  void raise_what_was_raised() {
    if (error_) {
      error_->restore();
      throw py::error_already_set();
    }
  }

 private:
  py::function take_;
  std::optional<py::error_already_set> error_;
};

struct Input {
  std::string data_name;   // for the rows' file column
  std::string shown_name;  // for messages
  std::string bytes;
};

// How the inputs are read: RecordSettings from the package's arguments.
struct ReadSettings {
  std::optional<std::string> columns;    // as --columns=A,B has them
  std::optional<std::string> delimiter;  // as --delimiter=C has it
  bool decimal_comma = false;
  bool decimal_point = false;
  std::size_t skip = 0;
};

permittivity::RecordSettings record_settings(const ReadSettings& read) {
  permittivity::RecordSettings settings;
  if (read.columns) {
    if (const auto wrong = permittivity::read_column_choice(*read.columns, settings.columns)) {
      throw py::value_error(*wrong);
    }
  }
  if (read.delimiter) {
    if (const auto wrong = permittivity::read_delimiter(*read.delimiter, settings.delimiter)) {
      throw py::value_error(*wrong);
    }
  }
  settings.decimal_comma = read.decimal_comma;
  settings.decimal_point = read.decimal_point;
  settings.skip = read.skip;
  return settings;
}

// What `permittivity -f csv -d all` writes for the inputs: the rows, to
// `take_rows`; returned, the messages, a line each, whether an input was
// refused as a whole, and whether every line was read.
std::tuple<py::bytes, bool, bool> convert(const std::vector<Input>& inputs,
                                          const ReadSettings& read,
                                          const std::vector<double>& humidities,
                                          const py::function& take_rows) {
  const permittivity::RecordSettings settings = record_settings(read);
  permittivity::RowSettings row_settings;
  row_settings.digits = permittivity::shortest_digits;
  row_settings.humidities = humidities;
  PythonOutput rows(take_rows);
  std::ostringstream out;
  std::ostringstream err;
  bool refused = false;
  bool all_read = false;
  {
    const py::gil_scoped_release unlocked;
    permittivity::Conversion conversion(permittivity::Format::csv, row_settings, out, err, rows);
    for (const Input& input : inputs) {
      std::istringstream in(input.bytes);
      permittivity::RecordReader reader(in, settings);
      refused = conversion.read(reader, input.data_name, input.shown_name) !=
                    permittivity::InputResult::done ||
                refused;
    }
    all_read = conversion.finish();
  }
  rows.raise_what_was_raised();
  return {py::bytes(err.str()), refused, all_read};
}

// The humidities of a text such as 0:100:5 or 32.8,75.3, as the program's
// --humidity reads it.
std::vector<double> humidity_list(std::string_view text) {
  permittivity::HumidityList list = permittivity::read_humidity_list(text);
  if (!list.refusal.empty()) {
    throw py::value_error("rh: " + list.refusal);
  }
  return std::move(list.humidities);
}

}  // namespace

PYBIND11_MODULE(_core, module) {
  module.doc() = "The compiled core of the permittivity package; use the package's functions.";
  module.def("refractive_index", &refractive_index, py::arg("eps1").noconvert(),
             py::arg("eps2").noconvert(), py::arg("threads"));
  module.def("at_humidity", &at_humidity, py::arg("eps1").noconvert(), py::arg("eps2").noconvert(),
             py::arg("rh").noconvert(), py::arg("threads"));
  py::class_<Input>(module, "Input")
      .def(py::init(
               [](const py::bytes& data_name, const py::bytes& shown_name, const py::bytes& bytes) {
                 return Input{data_name, shown_name, bytes};
               }),
           py::arg("data_name"), py::arg("shown_name"), py::arg("bytes"));
  py::class_<ReadSettings>(module, "ReadSettings")
      .def(py::init<>())
      .def_readwrite("columns", &ReadSettings::columns)
      .def_readwrite("delimiter", &ReadSettings::delimiter)
      .def_readwrite("decimal_comma", &ReadSettings::decimal_comma)
      .def_readwrite("decimal_point", &ReadSettings::decimal_point)
      .def_readwrite("skip", &ReadSettings::skip);
  module.def("convert", &convert, py::arg("inputs"), py::arg("settings"), py::arg("humidities"),
             py::arg("take_rows"));
  module.def("humidity_list", &humidity_list, py::arg("text"));
  module.def(
      "printable_text",
      [](const py::bytes& text) { return py::bytes(permittivity::printable_text(text)); },
      py::arg("text"));
  module.attr("__version__") = PERMITTIVITY_VERSION;
}
