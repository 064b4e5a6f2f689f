#include "program.hpp"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "utf16.hpp"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "data/conversion.hpp"
#include "data/output.hpp"
#include "data/record_reader.hpp"
#include "dialogue.hpp"
#include "exit_status.hpp"
#include "input_file.hpp"

namespace permittivity {
namespace {

constexpr int standard_input = 0;
constexpr std::string_view standard_input_name = "(standard input)";

// An input as messages and tables name it.
std::string shown_name(const std::string& name) {
  return name == "-" ? std::string(standard_input_name) : printable_text(name);
}

#ifdef _WIN32
// A file on a disk as Windows tells it apart: its volume, its index on the
// volume, and its size.
struct DiskFile {
  ULONGLONG volume = 0;
  std::array<BYTE, 16> index{};
  LONGLONG size = 0;
};

std::optional<DiskFile> disk_file(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      GetFileType(handle) != FILE_TYPE_DISK) {
    return std::nullopt;
  }
  DiskFile file;
  FILE_STANDARD_INFO standard{};
  FILE_ID_INFO identity{};
  BY_HANDLE_FILE_INFORMATION older{};
  if (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) == 0 ||
      standard.Directory != 0) {
    return std::nullopt;
  }
  file.size = standard.EndOfFile.QuadPart;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &identity, sizeof identity) != 0) {
    file.volume = identity.VolumeSerialNumber;
    std::copy(std::begin(identity.FileId.Identifier), std::end(identity.FileId.Identifier),
              file.index.begin());
  } else if (GetFileInformationByHandle(handle, &older) != 0) {  // before Windows 8
    file.volume = older.dwVolumeSerialNumber;
    const std::array<DWORD, 2> index{older.nFileIndexLow, older.nFileIndexHigh};
    std::memcpy(file.index.data(), index.data(), sizeof index);
  } else {
    return std::nullopt;
  }
  return file;
}

std::optional<DiskFile> disk_file(const std::string& name) {
  if (name == "-") {
    return disk_file(GetStdHandle(STD_INPUT_HANDLE));
  }
  // Opened to be looked at only, shared with every other use of the file.
  const HANDLE handle = CreateFileW(utf16_from_utf8(name).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  auto file = disk_file(handle);
  CloseHandle(handle);
  return file;
}

// Wine gives no volume (0) for a handle that it made of a file descriptor
// inherited from a POSIX parent; the index then tells the file alone.
bool same_volume(ULONGLONG one, ULONGLONG other) { return one == other || one == 0 || other == 0; }
#endif

// Whether the input `name` (- for standard input) is the regular file that
// standard output writes, as in `permittivity -f tsv a.txt > a.txt`, `>>`
// or `1<>`: reading it would read the program's own rows, or nothing where
// the shell emptied it first, and writing would change a file the program
// was told to read. It is asked of every input before any byte is written.
std::optional<std::string> same_file_as_output(const std::string& name) {
#ifdef _WIN32
  const auto input = disk_file(name);
  const auto output = disk_file(GetStdHandle(STD_OUTPUT_HANDLE));
  if (!input || !output || !same_volume(input->volume, output->volume) ||
      input->index != output->index) {
    return std::nullopt;
  }
  const bool empty = input->size == 0;
#else
  struct stat input {};
  struct stat output {};
  const int found = name == "-" ? fstat(standard_input, &input) : stat(name.c_str(), &input);
  if (found != 0 || fstat(STDOUT_FILENO, &output) != 0 || !S_ISREG(input.st_mode) ||
      input.st_dev != output.st_dev || input.st_ino != output.st_ino) {
    return std::nullopt;
  }
  const bool empty = input.st_size == 0;
#endif
  return empty ? "input file is output file, emptied before it could be read"
               : "input file is output file";
}

// Whether standard output is open: closed (>&-), the first file opened
// would take its descriptor and be written as the output.
bool output_is_open() {
#ifdef _WIN32
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  return output != nullptr && output != INVALID_HANDLE_VALUE;
#else
  struct stat output {};
  return fstat(STDOUT_FILENO, &output) == 0 || errno != EBADF;
#endif
}

// Standard input, however often the command line names it: one descriptor,
// one read-ahead, one line count and one layout, so that each - reads on
// where the one before it stopped, as `cat - -` does.
struct StandardInput {
  explicit StandardInput(const Options& options) : reader(file, options.records) {}
  InputFile file{standard_input};
  RecordReader reader;
};

// The materials of one input file; the rows keep up with a slow input: what
// is made is written before the program waits for more.
InputResult read(Conversion& conversion, InputFile& file, RecordReader& reader,
                 std::string_view data_name, const std::string& shown_name) {
  file.before_waiting([&conversion] { conversion.write_rows_made(); });
  const InputResult result = conversion.read(reader, data_name, shown_name);
  file.before_waiting(nullptr);
  return result;
}

}  // namespace

int run(const Options& options, std::ostream& out, std::ostream& err) {
  StreamOutput rows(out);
  return run(options, out, err, rows);
}

int run(const Options& options, std::ostream& out, std::ostream& err, BlockOutput& rows) {
  if (!output_is_open()) {
    output_lost(err, EBADF);
    return exit_failure;
  }
  const std::vector<std::string> names =
      options.files.empty() ? std::vector<std::string>{"-"} : options.files;
  bool output_is_an_input = false;
  for (const std::string& name : names) {
    if (const auto same = same_file_as_output(name)) {
      err << "permittivity: " << shown_name(name) << ": " << *same << '\n';
      output_is_an_input = true;
    }
  }
  if (output_is_an_input) {
    return exit_failure;
  }
  if (options.format == Format::table && options.files.empty()) {
    InputFile in(standard_input);
    return run_dialogue(in, out, err, options);
  }
  Options settings = options;
  settings.escaped_text_fields = rows.at_terminal();
  Conversion inputs(settings.format, settings, out, err, rows);
  int status = exit_ok;
  std::optional<StandardInput> standard_in;
  for (const std::string& name : names) {
    InputResult result = InputResult::failed;
    const std::string shown = shown_name(name);
    if (name != "-") {
      InputFile file(name.c_str());
      if (file.open_error() != 0) {
        inputs.say(shown, {0, std::generic_category().message(file.open_error())});
      } else {
        RecordReader reader(file, settings.records);
        result = read(inputs, file, reader, name, shown);
      }
    } else {
      if (!standard_in) {
        standard_in.emplace(options);
      }
      result = read(inputs, standard_in->file, standard_in->reader, "-", shown);
    }
    if (result == InputResult::output_lost) {
      return exit_failure;
    }
    if (result == InputResult::failed) {
      status = exit_failure;
    }
  }
  return inputs.finish() ? status : exit_failure;
}

}  // namespace permittivity
