/*
 * Turns the program's arguments into a CommandLine, and answers the requests that need no run.
 * read_command_line gives getopt_long a copy of the words, take_value stores each value it hands
 * back, and completed settles what depends on several options at once. The first mistake ends the
 * reading with a usage_error and its complaint, as help and version end it with their own request.
 * The digits travel beside the Options until the format is known. getopt_long keeps its state in
 * globals (optind, optarg, optopt, opterr), so two threads must not read command lines at the same
 * time.
 */
#include "command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <string_view>

#include "data/output.hpp"
#include "exit_status.hpp"
#include "text/humidity_list.hpp"

namespace permittivity {
namespace {

#ifdef _WIN32
// A constant instead of further #ifdefs: the code for /? is compiled on every platform and chosen
// by an ordinary condition.
constexpr bool on_windows = true;
#else
constexpr bool on_windows = false;
#endif

// The help is cut in two around the one line that differs by platform. Its limits and defaults are
// plain text, such as 1 to 17 digits and the exit statuses, so a change of max_digits,
// table_digits or exit_status.hpp has to be repeated here.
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
    "                    table (the default): a table for a person at a console;\n"
    "                      of the first material typed, or of every line of\n"
    "                      each FILE\n"
    "                    tsv, csv: data for programs: one header row, then one\n"
    "                      row per line of each input and humidity\n"
    "  -d, --digits=N    significant digits of each number, 1 to 17, or all for\n"
    "                      the shortest that reads back as the same double\n"
    "                      (default: 6 in the table, all in tsv and csv)\n"
    "      --humidity=LIST\n"
    "                    the relative humidities in percent, 0 to 100, as\n"
    "                      FROM:TO:STEP (100:0:-10), a list (35,65,75.3) or both\n"
    "                      (0:50:10,75.3); default: 0:100:10\n"
    "  -c, --columns=A,B the fields of eps' and eps'', by number from 1 or by\n"
    "                      the header's names; B as tan:B for a loss tangent\n"
    "                      (eps'' = eps' * tan d), as -B to negate it; default:\n"
    "                      as the header names them, or without one the two\n"
    "                      fields of a line of two, or its only two numbers\n"
    "  -t, --delimiter=C the character between fields (tab for a tab, space for\n"
    "                      runs of blanks); default: on the first line, a tab,\n"
    "                      else ;, else a comma, else blanks\n"
    "      --decimal-comma[=SIDE]\n"
    "                    numbers such as 2,5 and 1.234,5: read so, and written\n"
    "                      so (csv with ; between fields); =in only read, =out\n"
    "                      only written; between commas they are quoted (\"2,5\")\n"
    "      --decimal-point\n"
    "                    full stops are decimals: 1.250 between ; is 1.25\n"
    "      --skip=N      the first N lines of every FILE are no part of it\n"
    "      --comment=CHARS\n"
    "                    the characters that start a comment line (default:\n"
    "                      # and !), or none\n"
    "      --byte-order-mark\n"
    "                    start tsv and csv with UTF-8's byte-order mark, by which\n"
    "                      Excel reads them as UTF-8\n"
    "\n"
    "Each line of a FILE is one material; empty lines, rows of empty fields and\n"
    "lines that start with # or ! are skipped. A first line without a number is\n"
    "a header: its names say which fields are eps' and eps'' (such as eps', eps1,\n"
    "e', Er', Re(eps), Permittivity (real); eps'', eps2, e'', Er'', Im(eps)), or\n"
    "eps' and a loss tangent (Dk and Df, eps' and tan d); a header that does not\n"
    "say so is refused. A units row under it is skipped. Every other field (a\n"
    "name, a frequency) is carried into the material's rows. A line that cannot\n"
    "be read is reported and skipped; eps'' below 0 is taken as it is, with a\n"
    "warning. Between ;, 1.250 may be 1250 in thousands: say which.\n"
    "\n"
    "Columns of tsv and csv:\n"
    "  file, line     where the material was read (- for standard input)\n"
    "  ...            the carried fields, under their header's names or\n"
    "                   field1, field2, ... by position\n"
    "  eps1_0, eps2_0 eps' and eps'' at 0 % relative humidity, as read\n"
    "  rh             the relative humidity in percent\n"
    "  eps1, eps2     eps' and eps'' at that humidity\n"
    "  tan_delta      the loss tangent eps2 / eps1\n"
    "  n, k           n' and n'' of the refractive index n' - i*n''\n"
    "\n"
    "pandas' read_csv(..., float_precision=\"round_trip\"), Python's float, numpy\n"
    "and gnuplot read every double back as it was; R's read.delim, readr and\n"
    "fread are now and then 1 ulp off, pandas' default parser often. Spreadsheets\n"
    "keep 15 significant digits: give --digits=15 for them. A carried field such\n"
    "as =1+1 reaches a spreadsheet as it is, as a formula.\n"
    "\n"
    "Examples:\n"
    "  echo 2.5 0.1 | permittivity\n"
    "  permittivity --format=tsv samples.txt > samples.tsv\n"
    "  permittivity -f csv --digits=4 --humidity=35,65,75.3 samples.txt\n"
    "  permittivity -f csv --columns=3,4 analyser.csv   (name,frequency,eps',eps'')\n"
    "  permittivity -f csv laminates.csv   (Sample,Dk,Df: eps'' = Dk * Df)\n"
    "  permittivity -f csv --decimal-comma messungen.csv   (Probe;2,5;0,1)\n"
    "  permittivity -f csv --skip=3 vna.txt   (three lines before the header)\n"
    "\n"
    "Exit status:\n"
    "  0  every table or row was written\n"
    "  1  an input or a line could not be read, or the output could not be written\n"
    "  2  the command line was not understood\n";

constexpr std::string_view see_help = "; see 'permittivity --help'";

// Long options without a letter. They start at 256, above every character code, so that none can
// equal a short option's letter or the ':' and '?' that getopt_long returns for errors.
enum LongOnly : int {
  version_option = 256,
  humidity_option,
  decimal_comma_option,
  decimal_point_option,
  skip_option,
  comment_option,
  byte_order_mark_option,
};

// The leading colon makes getopt_long return ':' for a missing value, which it would otherwise
// report as '?' like an unknown option. A colon after a letter means that the option takes a
// value.
constexpr std::string_view short_options = ":hf:d:c:t:";
// Twelve options and the entry of nulls by which getopt_long finds the end; the size counts both.
// The null third member makes getopt_long return the fourth, which is the letter where a short
// form exists, so both forms reach the same case in take_value.
const std::array<option, 13> long_options{{
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, version_option},
    {"format", required_argument, nullptr, 'f'},
    {"digits", required_argument, nullptr, 'd'},
    {"humidity", required_argument, nullptr, humidity_option},
    {"columns", required_argument, nullptr, 'c'},
    {"delimiter", required_argument, nullptr, 't'},
    {"decimal-comma", optional_argument, nullptr, decimal_comma_option},
    {"decimal-point", no_argument, nullptr, decimal_point_option},
    {"skip", required_argument, nullptr, skip_option},
    {"comment", required_argument, nullptr, comment_option},
    {"byte-order-mark", no_argument, nullptr, byte_order_mark_option},
    {nullptr, 0, nullptr, 0},
}};

// Takes the text only if all of it is one number from low to high: "12" gives 12, while "12x"
// leaves a rest and "+5" is no number to from_chars. The sign is tested apart because "-0" would
// otherwise pass as 0. A number too large for int comes back as an error, not as a wrapped value.
std::optional<int> whole_number(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text.front() == '-' || error != std::errc{} ||
      end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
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
        // Kept apart from options.digits because the default depends on the format, which a later
        // option may still change; completed joins the two.
        digits = shortest_digits;
      } else if (const auto n = whole_number(value, 1, max_digits)) {
        digits = *n;
      } else {
        return "--digits: " + quoted(value) + " is not a number of digits; expected 1 to 17 or all";
      }
      return std::nullopt;
    case 'c':
      // Passed on as it is: unlike the refusal of a humidity list, a complaint from here gets no
      // option name put before it.
      return read_column_choice(value, options.records.columns);
    case 't':
      return read_delimiter(value, options.records.delimiter);
    case decimal_comma_option:
      // Read and written, or on one side only: =out for input with full
      // stops, =in for output with them.
      if (!value.empty() && value != "in" && value != "out") {
        return "--decimal-comma: " + quoted(value) +
               " is not a side; expected --decimal-comma alone (read and written), "
               "--decimal-comma=in or --decimal-comma=out";
      }
      // Alone, the option sets comma for reading and writing; =in sets it for reading only; =out
      // sets it for writing and marks the input as having full stops. decimal_point is only ever
      // switched on here, never off, so an earlier --decimal-point is still there for completed to
      // find in conflict.
      options.records.decimal_comma = value != "out";
      options.records.decimal_point = options.records.decimal_point || value == "out";
      options.decimal_comma = value != "in";
      return std::nullopt;
    case decimal_point_option:
      options.records.decimal_point = true;
      return std::nullopt;
    case skip_option:
      // The number is read as an int, which sets the upper limit; the lower limit of 0 keeps a
      // negative value from turning into a huge count in the cast.
      if (const auto lines = whole_number(value, 0, std::numeric_limits<int>::max())) {
        options.records.skip = static_cast<std::size_t>(*lines);
        return std::nullopt;
      }
      return "--skip: " + quoted(value) + " is not a number of lines; expected 0 or more";
    case comment_option:
      if (value == "none") {
        options.records.comment_marks.clear();
        return std::nullopt;
      }
      // Letters, digits, signs, the full stop, the comma, quotation marks and blanks are not in
      // this set, so a line that starts with a number such as 2.5, -0.1 or .5 cannot be declared a
      // comment.
      if (!value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
            return std::string_view("!#%&*/:;<=>?@\\^`|~$").find(c) != std::string_view::npos;
          })) {
        options.records.comment_marks = value;
        return std::nullopt;
      }
      return "--comment: " + quoted(value) +
             " is not what starts a comment line; expected none or characters such as # ! % ;";
    case byte_order_mark_option:
      options.byte_order_mark = true;
      return std::nullopt;
    // read_command_line deals with help, version and the two error codes itself, so only the
    // humidity option gets here. A new option needs a case of its own above, or its value would be
    // read as a humidity list.
    default: {  // humidity_option
      HumidityList list = read_humidity_list(value);
      if (!list.refusal.empty()) {
        return "--humidity: " + list.refusal;
      }
      options.humidities = std::move(list.humidities);
      return std::nullopt;
    }
  }
}

// What is wrong with a long option that getopt_long refused, from the word
// itself, so that every C library says the same: an abbreviation of several
// options, a value given to one that takes none, or one missing.
std::string long_option_complaint(std::string_view word) {
  // The word must start with "--", which the caller checks. For "--dig=4" the '=' is at 5, which
  // leaves the 3 characters "dig". Without '=', npos less 2 is still far more than the word's
  // length, and substr stops at its end.
  const std::string_view name = word.substr(2, word.find('=') - 2);
  std::vector<const option*> candidates;
  for (const option& candidate : long_options) {
    if (candidate.name == nullptr) {
      continue;
    }
    const std::string_view candidate_name = candidate.name;
    // A full name settles it, even if longer names start the same way; candidates found before it
    // are dropped.
    if (candidate_name == name) {
      candidates.assign(1, &candidate);
      break;
    }
    if (candidate_name.substr(0, name.size()) == name) {
      candidates.push_back(&candidate);
    }
  }
  if (candidates.empty()) {
    return "unknown option " + quoted(word);
  }
  // For --h the table yields two names, in its own order: "option '--h' is ambiguous: --help,
  // --humidity".
  if (candidates.size() > 1) {
    std::string names;
    for (const option* candidate : candidates) {
      names += (names.empty() ? "--" : ", --") + std::string(candidate->name);
    }
    return "option '--" + printable_excerpt(name) + "' is ambiguous: " + names;
  }
  // With a single candidate the name was understood, so the fault is in the value: one was given
  // where none is taken, as in --help=x, or a required one is missing. An optional value cannot be
  // refused by getopt_long.
  if (candidates.front()->has_arg == no_argument) {
    return "option '--" + std::string(candidates.front()->name) + "' takes no value";
  }
  return "option " + quoted(word) + " needs a value";
}

// Starts from a fresh CommandLine, so options read before the help, version or mistake are
// dropped.
CommandLine answered(Request request, std::string complaint = {}) {
  CommandLine command_line;
  command_line.request = request;
  command_line.complaint = std::move(complaint);
  return command_line;
}

// An option's value; none for an option that takes none.
std::string_view value_of(const char* text) { return text != nullptr ? text : ""; }

// The options once all are read: what they say together.
CommandLine completed(CommandLine command_line, std::optional<int> digits) {
  Options& options = command_line.options;
  // Tested only now because the two may come in either order. --decimal-comma with --decimal-point
  // sets both and is refused; --decimal-comma=out with --decimal-point sets only the second and
  // passes.
  if (options.records.decimal_comma && options.records.decimal_point) {
    return answered(Request::usage_error,
                    "--decimal-point and --decimal-comma: the input's numbers have one decimal "
                    "separator; give one of them (--decimal-comma=out writes decimal commas for "
                    "input with full stops)" +
                        std::string(see_help));
  }
  options.digits =
      digits.value_or(options.format == Format::table ? table_digits : shortest_digits);
  return command_line;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments) {
  // Looked for before getopt_long runs, so on Windows /? asks for help wherever it stands, even
  // after -- or as an option's value. Elsewhere it is an ordinary operand.
  if (on_windows && std::find(arguments.begin(), arguments.end(), "/?") != arguments.end()) {
    return answered(Request::help);
  }
  // getopt_long takes a C argument vector, which it reorders.
  std::vector<std::string> words{"permittivity"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // The pointers lead into the strings of `words`, which must neither grow nor go away while argv
  // is in use. The null pointer added next ends the vector as in main's argv, and argc does not
  // count it.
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
    // Order decides: --help before a bad option shows the help, after one it is never reached.
    if (option == 'h' || option == version_option) {
      return answered(option == 'h' ? Request::help : Request::version);
    }
    std::optional<std::string> complaint;
    if ((option == ':' || option == '?') && last_word().rfind("--", 0) == 0) {
      complaint = long_option_complaint(last_word()) + std::string(see_help);
    } else if (option == ':') {
      complaint = "option " + quoted(last_word()) + " needs a value" + std::string(see_help);
    } else if (option == '?') {
      // The braces build a string of two characters, the dash and the letter; in parentheses the
      // dash would be taken as a repeat count. optopt is 0 when there is no letter to name.
      complaint = "unknown option " +
                  quoted(optopt != 0 ? std::string{'-', static_cast<char>(optopt)} : last_word()) +
                  std::string(see_help);
    } else {
      // optarg is null for an option without a value, and a string_view must not be built from a
      // null pointer, hence value_of.
      complaint = take_value(option, value_of(optarg), command_line.options, digits);
    }
    if (complaint) {
      return answered(Request::usage_error, std::move(*complaint));
    }
  }
  // getopt_long has by now moved the operands behind the options in their old order, with optind
  // at the first: "a.txt -f csv b.txt" gives a.txt, then b.txt.
  for (int i = optind; i < argc; ++i) {
    command_line.options.files.emplace_back(argv[static_cast<std::size_t>(i)]);
  }
  return completed(std::move(command_line), digits);
}

int answer(const CommandLine& command_line, std::ostream& out, std::ostream& err) {
  // An errno left by an earlier call would otherwise still stand when the output is checked.
  errno = 0;
  switch (command_line.request) {
    case Request::help:
      out << usage_before_help_option << help_option << usage_after_help_option;
      break;
    case Request::version:
      // Joined by the compiler, so PERMITTIVITY_VERSION must be a string literal.
      out << "permittivity " PERMITTIVITY_VERSION "\n";
      break;
    case Request::usage_error:
      err << "permittivity: " << command_line.complaint << '\n';
      return exit_usage;
    case Request::run:
      break;
  }
  // Help or version text that cannot be written, as on a full disk, counts as a failure; a usage
  // error has already returned and leaves `out` untouched.
  return flushed(out, err) ? exit_ok : exit_failure;
}

}  // namespace permittivity
