/*
 * Turns the program's arguments into a CommandLine, and writes the answer to those that ask for
 * help or the version or cannot be understood. read_command_line lets getopt_long split the words,
 * hands an option's value to take_value, and words refusals itself, for long options through
 * long_option_complaint. The first help, version or mistake ends the reading. getopt_long keeps
 * its place in global variables, so two threads must not read at once. answer then gives the exit
 * status.
 */
#include "command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <optional>
#include <ostream>
#include <string_view>

#include "exit_status.hpp"
#include "output.hpp"

namespace permittivity {
namespace {

#ifdef _WIN32
constexpr bool on_windows = true;
#else
constexpr bool on_windows = false;
#endif

// The ranges and defaults in this text are written out by hand: a limit or default changed in the
// code has to be changed here too.
constexpr std::string_view usage_before_help_option =
    "Usage: permittivity [OPTION]... [FILE]...\n"
    "\n"
    "Reads the complex permittivity eps' - i*eps'' of a material at 0 % relative\n"
    "humidity, as two decimal numbers eps' and eps'', and writes the permittivity\n"
    "corrected for relative humidity, with the complex refractive index n' - i*n''\n"
    "(the principal square root) for each humidity. Reads each FILE in turn, or\n"
    "standard input without one or for -; asks for the values only when it reads\n"
    "standard input without a FILE in the table format.\n"
    "\n"
    "Options:\n";
constexpr std::string_view help_option = on_windows
                                             ? "  -h, --help, /?    show this help and exit\n"
                                             : "  -h, --help        show this help and exit\n";
constexpr std::string_view usage_after_help_option =
    "      --version     show the version and exit\n"
    "  -f, --format=FORMAT\n"
    "                    table (the default): the first material of each input,\n"
    "                      as a table for a person at a console\n"
    "                    tsv, csv: every material of every input, as data for\n"
    "                      programs: one header row, then one row per material\n"
    "                      and humidity\n"
    "  -d, --digits=N    significant digits of each number, 1 to 17, or all for\n"
    "                      the shortest that reads back as the same double\n"
    "                      (default: 6 in the table, all in tsv and csv)\n"
    "      --humidity=LIST\n"
    "                    the relative humidities, whole percents from 0 to 100,\n"
    "                      as FROM:TO:STEP or as a list (default: 0:100:10)\n"
    "\n"
    "Examples:\n"
    "  echo 2.5 0.1 | permittivity\n"
    "  permittivity --format=tsv samples.txt > samples.tsv\n"
    "  permittivity -f csv --digits=4 --humidity=35,65,80 samples.txt\n"
    "\n"
    "Exit status:\n"
    "  0  every table or row was written\n"
    "  1  an input or a value could not be read, or the output could not be written\n"
    "  2  the command line was not understood\n";

constexpr std::string_view see_help = "; see 'permittivity --help'";

// Starting at 256 keeps these above the value of a character, so that read_command_line cannot
// mistake them for 'h', 'f', 'd', ':' or '?'.
enum LongOnly : int { version_option = 256, humidity_option };

// The leading colon makes getopt_long return ':' for a missing value, which it would otherwise
// report as '?', like an unknown option.
constexpr std::string_view short_options = ":hf:d:";
const std::array<option, 6> long_options{{
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, version_option},
    {"format", required_argument, nullptr, 'f'},
    {"digits", required_argument, nullptr, 'd'},
    {"humidity", required_argument, nullptr, humidity_option},
    {nullptr, 0, nullptr, 0},
}};

// Reads text as a whole number from low to high, or gives nothing. from_chars takes no leading
// space or plus sign but does take a minus, so '-' is refused by itself: otherwise -0 would pass
// as 0. Comparing `end` refuses trailing characters, as in 5x, and an overflow comes back in
// `error`.
std::optional<int> whole_number(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text.front() == '-' || error != std::errc{} ||
      end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// Reads FROM:TO:STEP when the text holds a colon, else a comma-separated list. A list keeps its
// order and its duplicates; one bad item refuses the whole text.
std::optional<std::vector<int>> humidity_list(std::string_view text) {
  constexpr int lowest = 0;
  constexpr int highest = 100;
  std::vector<int> humidities;
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    const std::size_t second = text.find(':', colon + 1);
    if (second == std::string_view::npos) {
      return std::nullopt;
    }
    const auto from = whole_number(text.substr(0, colon), lowest, highest);
    const auto to = whole_number(text.substr(colon + 1, second - colon - 1), lowest, highest);
    // Takes all that follows the second colon, so a third one, as in 0:100:5:1, makes the step
    // unreadable. The step starts at 1, since with 0 the loop below would not end.
    const auto step = whole_number(text.substr(second + 1), 1, highest);
    if (!from || !to || !step || *from > *to) {
      return std::nullopt;
    }
    // TO is included only if a step lands on it: 0:100:30 gives 0, 30, 60 and 90.
    for (int humidity = *from; humidity <= *to; humidity += *step) {
      humidities.push_back(humidity);
    }
    return humidities;
  }
  for (std::size_t start = 0;;) {
    // When no comma is left, find gives npos, the largest size_t, and min turns that into the end
    // of the text.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const auto humidity = whole_number(text.substr(start, comma - start), lowest, highest);
    if (!humidity) {
      return std::nullopt;
    }
    humidities.push_back(*humidity);
    if (comma == text.size()) {
      return humidities;
    }
    // After a trailing comma, start equals the text's size: the next item is empty and
    // whole_number refuses it, just as it does the gap in 35,,80.
    start = comma + 1;
  }
}

std::string quoted(std::string_view text) { return '"' + printable_excerpt(text) + '"'; }

// Takes the value of one option into `options`; returns what is wrong with
// it, or nothing.
std::optional<std::string> take_value(int option, std::string_view value, Options& options,
                                      std::optional<int>& digits) {
  switch (option) {
    case 'f':
      if (value == "table") {
        options.format = Format::table;
      } else if (value == "tsv") {
        options.format = Format::tsv;
      } else if (value == "csv") {
        options.format = Format::csv;
      } else {
        return "--format: " + quoted(value) + " is not a format; expected table, tsv or csv";
      }
      return std::nullopt;
    case 'd':
      if (value == "all") {
        digits = shortest_digits;
      } else if (const auto n = whole_number(value, 1, max_digits)) {
        digits = *n;
      } else {
        return "--digits: " + quoted(value) + " is not a number of digits; expected 1 to 17 or all";
      }
      return std::nullopt;
    // Whatever other option reaches take_value is read as humidities, so a new option with a value
    // needs a case of its own above.
    default:  // humidity_option
      if (auto humidities = humidity_list(value)) {
        options.humidities = std::move(*humidities);
        return std::nullopt;
      }
      return "--humidity: " + quoted(value) +
             " is not a list of humidities; expected whole percents from 0 to 100, as "
             "FROM:TO:STEP (0:100:5) or as a list (35,65,80)";
  }
}

// What is wrong with a long option that getopt_long refused, from the word
// itself, so that every C library says the same: an abbreviation of several
// options, a value given to one that takes none, or one missing.
std::string long_option_complaint(std::string_view word) {
  // The name is what stands between the two dashes and the '='. For --digits=4, find gives 8, and
  // the 8 - 2 = 6 characters from position 2 are the name digits. Without '=', npos - 2 is still
  // longer than the word, and substr stops at its end.
  const std::string_view name = word.substr(2, word.find('=') - 2);
  std::vector<const option*> candidates;
  for (const option& candidate : long_options) {
    if (candidate.name == nullptr) {
      continue;
    }
    const std::string_view candidate_name = candidate.name;
    if (candidate_name == name) {
      candidates.assign(1, &candidate);
      break;
    }
    // Abbreviations count as they do for getopt_long: --h fits help and humidity and is ambiguous,
    // --hu fits humidity alone.
    if (candidate_name.substr(0, name.size()) == name) {
      candidates.push_back(&candidate);
    }
  }
  if (candidates.empty()) {
    return "unknown option " + quoted(word);
  }
  if (candidates.size() > 1) {
    std::string names;
    for (const option* candidate : candidates) {
      names += (names.empty() ? "--" : ", --") + std::string(candidate->name);
    }
    return "option '--" + printable_excerpt(name) + "' is ambiguous: " + names;
  }
  if (candidates.front()->has_arg == no_argument) {
    return "option '--" + std::string(candidates.front()->name) + "' takes no value";
  }
  return "option " + quoted(word) + " needs a value";
}

CommandLine answered(Request request, std::string complaint = {}) {
  CommandLine command_line;
  command_line.request = request;
  command_line.complaint = std::move(complaint);
  return command_line;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments) {
  // Looked for before getopt_long runs, which would take /? for a file name; it wins wherever it
  // stands, even after a faulty option.
  if (on_windows && std::find(arguments.begin(), arguments.end(), "/?") != arguments.end()) {
    return answered(Request::help);
  }
  // getopt_long takes a C argument vector, which it reorders.
  std::vector<std::string> words{"permittivity"};
  // The pointers in argv point into these strings, so `words` must not grow once they are taken.
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  std::transform(words.begin(), words.end(), std::back_inserter(argv),
                 [](std::string& word) { return word.data(); });
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  // The word getopt_long has just read, which it reorders into place.
  const auto last_word = [&argv] {
    return std::string(argv[static_cast<std::size_t>(optind - 1)]);
  };

  CommandLine command_line;
  std::optional<int> digits;
  opterr = 0;  // the messages are the program's own
  optind = 0;  // start afresh: glibc and MinGW-w64 both read 0 so
  for (;;) {
    const int option = getopt_long(  // NOLINT(concurrency-mt-unsafe): one thread reads it
        argc, argv.data(), short_options.data(), long_options.data(), nullptr);
    if (option == -1) {
      break;
    }
    if (option == 'h' || option == version_option) {
      return answered(option == 'h' ? Request::help : Request::version);
    }
    std::optional<std::string> complaint;
    if ((option == ':' || option == '?') && last_word().rfind("--", 0) == 0) {
      complaint = long_option_complaint(last_word()) + std::string(see_help);
    } else if (option == ':') {
      complaint = "option " + quoted(last_word()) + " needs a value" + std::string(see_help);
    } else if (option == '?') {
      complaint = "unknown option " +
                  quoted(optopt != 0 ? std::string{'-', static_cast<char>(optopt)} : last_word()) +
                  std::string(see_help);
    } else {
      complaint = take_value(option, optarg, command_line.options, digits);
    }
    if (complaint) {
      return answered(Request::usage_error, std::move(*complaint));
    }
  }
  // getopt_long has moved the words that are not options to the end, in their order: a.txt -f csv
  // b.txt leaves a.txt and b.txt here.
  for (int i = optind; i < argc; ++i) {
    command_line.options.files.emplace_back(argv[static_cast<std::size_t>(i)]);
  }
  // Settled only after the last option, so that the default follows the final format, and a
  // --digits given before or after --format still wins.
  command_line.options.digits = digits.value_or(
      command_line.options.format == Format::table ? table_digits : shortest_digits);
  return command_line;
}

// Request::run writes nothing here and comes back as exit_ok if the flush succeeds. A usage error
// returns exit_usage at once, without going through flushed.
int answer(const CommandLine& command_line, std::ostream& out, std::ostream& err) {
  errno = 0;
  switch (command_line.request) {
    case Request::help:
      out << usage_before_help_option << help_option << usage_after_help_option;
      break;
    case Request::version:
      out << "permittivity " PERMITTIVITY_VERSION "\n";
      break;
    case Request::usage_error:
      err << "permittivity: " << command_line.complaint << '\n';
      return exit_usage;
    case Request::run:
      break;
  }
  return flushed(out, err) ? exit_ok : exit_failure;
}

}  // namespace permittivity
