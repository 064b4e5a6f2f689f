#include "data/record_reader.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "data/material_reader.hpp"
#include "physics/rounded_once.hpp"
#include "text/number_text.hpp"

namespace permittivity {
namespace {

// Longer lines are no measurement; reading stops there, so that a file
// without line ends cannot exhaust memory.
constexpr std::size_t max_line_length = std::size_t{64} * 1024;

// How far a refused header looks ahead for the line that starts the layout.
constexpr std::size_t max_lines_looked_ahead = 100;

// Of the fields a message lists, so that it stays a line.
constexpr std::size_t max_listed_fields = 10;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_blank_line(std::string_view line) {
  return line.find_first_not_of(" \t\v\f") == std::string_view::npos;
}

bool is_digits(std::string_view text) {
  return !text.empty() && skip_digits(text, 0) == text.size();
}

// Whether two words are the same without regard to the case of ASCII
// letters.
bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

// The words by which C libraries write a number that is not finite.
constexpr std::array<std::string_view, 3> special_numbers{"nan", "inf", "infinity"};

// Written as a number, whatever its value: digits with full stops or
// commas and an exponent (1e999, 1.234,5), or nan and inf as C libraries
// write them. A header holds none: a typo on line 1 is a bad line.
bool written_as_number(std::string_view field) {
  std::size_t pos = skip_sign(field, 0);
  const std::string_view word = field.substr(pos);
  if (std::any_of(special_numbers.begin(), special_numbers.end(),
                  [word](std::string_view special) { return same_letters(word, special); })) {
    return true;
  }
  std::size_t digits = 0;
  for (; pos < field.size() && (is_digit(field[pos]) || field[pos] == '.' || field[pos] == ',');
       ++pos) {
    digits += is_digit(field[pos]) ? 1U : 0U;
  }
  if (digits == 0) {
    return false;
  }
  if (pos < field.size() && (field[pos] == 'e' || field[pos] == 'E')) {
    pos = skip_sign(field, pos + 1);
    const std::size_t exponent = pos;
    pos = skip_digits(field, pos);
    if (pos == exponent) {
      return false;
    }
  }
  return pos == field.size();
}

// Where digits grouped by full stops in threes end (1.250, -12.500.000),
// or 0 where the text does not start so.
std::size_t thousands_end(std::string_view text) {
  const std::size_t start = skip_sign(text, 0);
  std::size_t pos = skip_digits(text, start);
  if (pos == start || pos - start > 3 || text[start] == '0') {
    return 0;
  }
  std::size_t groups = 0;
  while (pos + 4 <= text.size() && text[pos] == '.' && skip_digits(text, pos + 1) == pos + 4) {
    pos += 4;
    ++groups;
  }
  return groups == 0 ? 0 : pos;
}

std::string without_full_stops(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
  return text;
}

enum class SplitResult { ok, open_quote, text_after_quote };

// The fields of one line. A field that starts with " is quoted as RFC 4180
// quotes it ("" for one "); blanks around a field are not part of it.
class FieldSplitter {
 public:
  FieldSplitter(std::string_view line, char delimiter)
      : line_(line), delimiter_(delimiter), runs_(delimiter == blank_runs) {}

  // `quote_inside`: a field that does not start with " holds one, as a
  // header's e" may, and a data line's field never: it is what is left of
  // a quoted field cut by a line end.
  SplitResult split(std::vector<std::string>& fields, bool& quote_inside) {
    fields.clear();
    quote_inside = false;
    if (runs_) {
      skip_blanks();
    }
    while (!at_end()) {
      skip_padding();
      std::string field;
      if (!at_end() && line_[pos_] == '"') {
        const SplitResult result = quoted(field);
        if (result != SplitResult::ok) {
          return result;
        }
      } else {
        plain(field);
        quote_inside = quote_inside || field.find('"') != std::string::npos;
      }
      fields.push_back(std::move(field));
      if (at_end()) {
        break;
      }
      ++pos_;  // the separator
      if (runs_) {
        skip_blanks();
      } else if (at_end()) {
        fields.emplace_back();  // after a last separator, an empty field
      }
    }
    return SplitResult::ok;
  }

 private:
  [[nodiscard]] bool at_end() const { return pos_ == line_.size(); }
  [[nodiscard]] bool at_separator() const {
    return runs_ ? is_blank(line_[pos_]) : line_[pos_] == delimiter_;
  }
  void skip_blanks() {
    while (!at_end() && is_blank(line_[pos_])) {
      ++pos_;
    }
  }
  void skip_padding() {
    while (!at_end() && is_blank(line_[pos_]) && !at_separator()) {
      ++pos_;
    }
  }

  SplitResult quoted(std::string& field) {
    for (++pos_;; ++pos_) {
      if (at_end()) {
        return SplitResult::open_quote;
      }
      const bool doubled = line_[pos_] == '"' && pos_ + 1 < line_.size() && line_[pos_ + 1] == '"';
      if (line_[pos_] == '"' && !doubled) {
        break;
      }
      pos_ += doubled ? 1 : 0;
      field.push_back(line_[pos_]);
    }
    ++pos_;  // the closing quote
    skip_padding();
    return at_end() || at_separator() ? SplitResult::ok : SplitResult::text_after_quote;
  }

  void plain(std::string& field) {
    const std::size_t start = pos_;
    while (!at_end() && !at_separator()) {
      ++pos_;
    }
    std::size_t end = pos_;
    while (end > start && is_blank(line_[end - 1])) {
      --end;
    }
    field.assign(line_.substr(start, end - start));
  }

  std::string_view line_;
  char delimiter_;
  bool runs_;
  std::size_t pos_ = 0;
};

SplitResult split_fields(std::string_view line, char delimiter, std::vector<std::string>& fields,
                         bool& quote_inside) {
  return FieldSplitter(line, delimiter).split(fields, quote_inside);
}

// Whether every blank-separated word of `line` that holds a comma is a
// number with a decimal comma (2,5 0,1, or A 2,5 0,1).
bool commas_in_numbers(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = start;
    while (end < line.size() && !is_blank(line[end])) {
      ++end;
    }
    const std::string_view word = line.substr(start, end - start);
    if (word.find(',') != std::string_view::npos && !has_decimal_comma(word)) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

// The separator of a line, as its first line shows it. With decimal
// commas, a comma separates fields where it is not part of a number: in
// Probe,eps',eps'' and A,"2,5","0,1" but not in A 2,5 0,1.
char found_delimiter(std::string_view line, bool decimal_comma) {
  if (line.find('\t') != std::string_view::npos) {
    return '\t';
  }
  if (line.find(';') != std::string_view::npos) {
    return ';';
  }
  if (line.find(',') != std::string_view::npos &&
      (!decimal_comma || line.find('"') != std::string_view::npos || !commas_in_numbers(line))) {
    return ',';
  }
  return blank_runs;
}

// A name as it is matched: ASCII letters in lower case, without blanks and
// _, the primes ′ ″ ’ written ' and '' (and " as ''), capital Greek letters
// as small ones.
std::string name_key(std::string_view name) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 7> same{{
      {"\"", "''"},
      {"\xe2\x80\xb2", "'"},     // ′
      {"\xe2\x80\xb3", "''"},    // ″
      {"\xe2\x80\x99", "'"},     // ’
      {"\xce\x95", "\xce\xb5"},  // Ε
      {"\xce\x94", "\xce\xb4"},  // Δ
      {"\xe2\x80\x98", "'"},     // ‘
  }};
  std::string key;
  for (std::size_t i = 0; i < name.size();) {
    const auto* const found = std::find_if(same.begin(), same.end(), [&](const auto& pair) {
      return name.substr(i, pair.first.size()) == pair.first;
    });
    if (found != same.end()) {
      key += found->second;
      i += found->first.size();
    } else {
      if (!is_blank(name[i]) && name[i] != '_') {
        key.push_back(ascii_lower(name[i]));
      }
      ++i;
    }
  }
  return key;
}

enum class NameKind { real, loss, tangent };

struct KnownName {
  std::string_view name;
  NameKind kind;
  bool own = false;  // the program's own output, which reads back
};

// The names by which a header shows eps', eps'' and the loss tangent, as
// name_key matches them, a unit in brackets or parentheses aside.
constexpr std::array<KnownName, 79> known_names{{
    {"eps1_0", NameKind::real, true},
    {"eps2_0", NameKind::loss, true},
    // eps'
    {"eps'", NameKind::real},
    {"eps1", NameKind::real},
    {"e'", NameKind::real},
    {"e1", NameKind::real},
    {"er'", NameKind::real},
    {"epsr'", NameKind::real},
    {"epsilon'", NameKind::real},
    {"epsilonr'", NameKind::real},
    {"epsilon1", NameKind::real},
    {"\xce\xb5'", NameKind::real},   // ε'
    {"\xce\xb5r'", NameKind::real},  // εr'
    {"\xce\xb5"
     "1",
     NameKind::real},  // ε1
    {"Dk", NameKind::real},
    {"dielectric constant", NameKind::real},
    {"relative permittivity", NameKind::real},
    {"Re(eps)", NameKind::real},
    {"Re(epsr)", NameKind::real},
    {"Re(e)", NameKind::real},
    {"Re(er)", NameKind::real},
    {"Re(epsilon)", NameKind::real},
    {"Re(\xce\xb5)", NameKind::real},
    {"Re(\xce\xb5r)", NameKind::real},
    {"eps real", NameKind::real},
    {"eps_re", NameKind::real},
    {"real(eps)", NameKind::real},
    {"Permittivity (real)", NameKind::real},
    {"real permittivity", NameKind::real},
    {"permittivity real", NameKind::real},
    // eps''
    {"eps''", NameKind::loss},
    {"eps2", NameKind::loss},
    {"e''", NameKind::loss},
    {"e2", NameKind::loss},
    {"er''", NameKind::loss},
    {"epsr''", NameKind::loss},
    {"epsilon''", NameKind::loss},
    {"epsilonr''", NameKind::loss},
    {"epsilon2", NameKind::loss},
    {"\xce\xb5''", NameKind::loss},
    {"\xce\xb5r''", NameKind::loss},
    {"\xce\xb5"
     "2",
     NameKind::loss},
    {"loss factor", NameKind::loss},
    {"dielectric loss factor", NameKind::loss},
    {"Im(eps)", NameKind::loss},
    {"Im(epsr)", NameKind::loss},
    {"Im(e)", NameKind::loss},
    {"Im(er)", NameKind::loss},
    {"Im(epsilon)", NameKind::loss},
    {"Im(\xce\xb5)", NameKind::loss},
    {"Im(\xce\xb5r)", NameKind::loss},
    {"eps imag", NameKind::loss},
    {"eps_im", NameKind::loss},
    {"imag(eps)", NameKind::loss},
    {"Permittivity (imag)", NameKind::loss},
    {"Permittivity (imaginary)", NameKind::loss},
    {"imag permittivity", NameKind::loss},
    {"imaginary permittivity", NameKind::loss},
    {"permittivity imag", NameKind::loss},
    // tan d
    {"tan d", NameKind::tangent},
    {"tan_delta", NameKind::tangent},
    {"tan \xce\xb4", NameKind::tangent},  // tan δ
    {"tan(d)", NameKind::tangent},
    {"tan(delta)", NameKind::tangent},
    {"tan(\xce\xb4)", NameKind::tangent},
    {"tg d", NameKind::tangent},
    {"tg \xce\xb4", NameKind::tangent},
    {"tan", NameKind::tangent},
    {"Df", NameKind::tangent},
    {"D", NameKind::tangent},
    {"loss tangent", NameKind::tangent},
    {"dielectric loss tangent", NameKind::tangent},
    {"dissipation factor", NameKind::tangent},
    {"tand", NameKind::tangent},
    {"tan delta", NameKind::tangent},
    {"tan_d", NameKind::tangent},
    {"losstan", NameKind::tangent},
    {"tgd", NameKind::tangent},
    {"tg(\xce\xb4)", NameKind::tangent},
}};

struct KnownKey {
  std::string key;
  NameKind kind;
  bool own;
};

const std::vector<KnownKey>& known_keys() {
  static const std::vector<KnownKey> keys = [] {
    std::vector<KnownKey> made;
    made.reserve(known_names.size());
    for (const KnownName& known : known_names) {
      made.push_back({name_key(known.name), known.kind, known.own});
    }
    return made;
  }();
  return keys;
}

const KnownKey* known_name(std::string_view header_name) {
  std::string key = name_key(header_name);
  for (;;) {
    const auto& keys = known_keys();
    const auto found = std::find_if(keys.begin(), keys.end(),
                                    [&key](const KnownKey& known) { return known.key == key; });
    if (found != keys.end()) {
      return &*found;
    }
    // A unit aside: eps' [-], Dk (1 GHz).
    if (key.empty() || (key.back() != ']' && key.back() != ')')) {
      return nullptr;
    }
    const std::size_t open = key.rfind(key.back() == ']' ? '[' : '(');
    if (open == std::string::npos || open == 0) {
      return nullptr;
    }
    key.erase(open);
  }
}

// The fields of a header by what their names say.
struct NamedFields {
  std::vector<std::size_t> own_real, own_loss, real, loss, tangent;
};

NamedFields named_fields(const std::vector<std::string>& header) {
  NamedFields named;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const KnownKey* known = known_name(header[i]);
    if (known == nullptr) {
      continue;
    }
    (known->kind == NameKind::real   ? named.real
     : known->kind == NameKind::loss ? named.loss
                                     : named.tangent)
        .push_back(i);
    if (known->own) {
      (known->kind == NameKind::real ? named.own_real : named.own_loss).push_back(i);
    }
  }
  return named;
}

std::string count_text(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

// The names of some fields, for a message.
std::string listed(const std::vector<std::string>& fields, const std::vector<std::size_t>& which) {
  if (which.empty()) {
    return "none";
  }
  std::string text;
  for (std::size_t i = 0; i < which.size() && i < max_listed_fields; ++i) {
    text += (i == 0 ? "" : ", ") + printable_excerpt(fields[which[i]]);
  }
  return which.size() > max_listed_fields ? text + ", ..." : text;
}

std::vector<std::size_t> all_fields(std::size_t count) {
  std::vector<std::size_t> every(count);
  for (std::size_t i = 0; i < count; ++i) {
    every[i] = i;
  }
  return every;
}

constexpr std::string_view name_them =
    "say which with --columns=NAME,NAME, or --columns=NAME,tan:NAME for a loss tangent";

// The names of the program's own columns, which a carried field cannot take.
constexpr std::array<std::string_view, 10> own_names{"file", "line", "eps1_0",    "eps2_0", "rh",
                                                     "eps1", "eps2", "tan_delta", "n",      "k"};

std::string lower_case(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lower);
  return lower;
}

// Names that stay apart from the program's own and from each other without
// regard to case (as SQL and Windows see them): a taken name gets the
// prefix input_, and where that is taken too, a number after it. In linear
// time: each name's numbers go on from where they stopped.
std::vector<std::string> unique_names(std::vector<std::string> names) {
  std::unordered_set<std::string> taken;
  for (const std::string_view own : own_names) {
    taken.emplace(own);
  }
  std::unordered_map<std::string, std::size_t> tries;
  for (std::string& name : names) {
    std::string lower = lower_case(name);
    if (taken.insert(lower).second) {
      continue;
    }
    std::size_t& tried = tries[lower];
    const auto candidate = [&name, &tried] {
      return "input_" + name + (tried == 0 ? std::string() : '_' + std::to_string(tried + 1));
    };
    while (!taken.insert(lower_case(candidate())).second) {
      ++tried;
    }
    name = candidate();
    ++tried;
  }
  return names;
}

// Whether a comma between two fields could be a decimal comma (2,5).
bool comma_could_be_decimal(const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    const std::string_view integer = fields[i];
    if (is_digits(integer.substr(!integer.empty() && integer[0] == '-' ? 1 : 0)) &&
        is_digits(fields[i + 1])) {
      return true;
    }
  }
  return false;
}

// A header's field that looks like the end of a name cut at a blank, as
// Permittivity (real) is between blanks.
bool split_off(const std::string& field) {
  return !field.empty() && (field[0] == '(' || field[0] == '[');
}

// A UTF-16 text without a byte-order mark, by its first characters: one
// byte of each pair 0. Its little-endian form, or none.
std::optional<bool> utf16_without_mark(std::string_view start) {
  const std::size_t pairs = std::min<std::size_t>(start.size(), 16) / 2;
  bool little = pairs > 0;
  bool big = pairs > 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    const bool first_zero = start[2 * i] == '\0';
    const bool second_zero = start[2 * i + 1] == '\0';
    little = little && !first_zero && second_zero;
    big = big && first_zero && !second_zero;
  }
  if (little || big) {
    return little;
  }
  return std::nullopt;
}

}  // namespace

// A field's character: one byte that cannot be part of a number or a quote,
// or tab and space by name.
std::optional<std::string> read_delimiter(std::string_view text, std::optional<char>& delimiter) {
  if (text == "tab" || text == "\\t") {
    delimiter = '\t';
  } else if (text == "space") {
    delimiter = blank_runs;
  } else if (text.size() != 1 || text == "\"" || text == "#" || text == "." ||
             static_cast<unsigned char>(text[0]) >= 0x80 ||
             std::string_view("0123456789+-eE\r\n").find(text[0]) != std::string_view::npos) {
    return "--delimiter: \"" + printable_excerpt(text) +
           "\" is not a delimiter; expected one character such as , or ; or |, tab or space";
  } else {
    delimiter = text[0];
  }
  return std::nullopt;
}

std::optional<std::string> read_column_choice(std::string_view text,
                                              std::vector<std::string>& columns) {
  const std::string wrong =
      "--columns: \"" + printable_excerpt(text) +
      "\" is not two columns; expected the fields of eps' and eps'', by number from 1 or by the "
      "header's names, such as --columns=3,4 or --columns=\"e',e''\"; the second as tan:B for "
      "a loss tangent (--columns=\"Dk,tan:Df\"), as -B to negate it";
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) {
    return wrong;
  }
  std::vector<std::string> chosen;
  std::array<std::string, 2> keys;
  for (const std::string_view part : {text.substr(0, comma), text.substr(comma + 1)}) {
    const std::size_t first = part.find_first_not_of(" \t");
    const std::string column(first == std::string_view::npos
                                 ? std::string_view()
                                 : part.substr(first, part.find_last_not_of(" \t") + 1 - first));
    std::string_view field = column;
    if (!chosen.empty()) {  // the loss: [-][tan:]B
      field.remove_prefix(field.substr(0, 1) == "-" ? 1 : 0);
      field.remove_prefix(field.substr(0, 4) == "tan:" ? 4 : 0);
    }
    if (field.empty()) {
      return wrong;
    }
    if (is_digits(field)) {
      const std::size_t start = std::min(field.find_first_not_of('0'), field.size());
      if (field.size() - start > 7 || field.size() == start ||
          std::stoul(std::string(field.substr(start))) > 1000000) {
        return wrong;
      }
      keys[chosen.size()] = '#' + std::string(field.substr(start));
    } else {
      keys[chosen.size()] = name_key(field);
    }
    chosen.push_back(column);
  }
  if (keys[0] == keys[1]) {
    return "--columns: \"" + printable_excerpt(text) +
           "\" names one field twice; eps' and eps'' are two fields";
  }
  columns = std::move(chosen);
  return std::nullopt;
}

RecordReader::RecordReader(std::istream& in, RecordSettings settings)
    : in_(in), settings_(std::move(settings)), delimiter_(settings_.delimiter) {}

RecordReader::LineStatus RecordReader::next_line(std::string& line, RecordProblem& problem) {
  using traits = std::istream::traits_type;
  std::streambuf& source = *in_.rdbuf();
  line.clear();
  // A stream whose reading failed is bad, with the reason in errno.
  const auto read_failed = [this, &problem] {
    if (in_.bad()) {
      problem = {0, std::generic_category().message(errno)};
    }
    return in_.bad();
  };
  int byte = source.sgetc();
  if (byte == traits::eof()) {
    return read_failed() ? LineStatus::failed : LineStatus::end;
  }
  ++line_;
  bool too_long = false;
  while (byte != traits::eof() && byte != '\n' && byte != '\r') {
    if (line.size() < max_line_length) {
      line.push_back(traits::to_char_type(byte));
    } else {
      too_long = true;
    }
    byte = source.snextc();
  }
  // LF, CR LF and an old Mac's CR alone each end a line. The LF is taken
  // without a look beyond it, which could wait for the next line of a slow
  // input before this line's material is written.
  if (byte == '\r') {
    source.sbumpc();
    byte = source.sgetc();
  }
  if (byte == '\n') {
    source.sbumpc();
  } else if (byte == traits::eof() && read_failed()) {
    return LineStatus::failed;
  }
  if (std::exchange(at_start_, false)) {
    // A byte-order mark counts only as the very first bytes: UTF-8's is
    // skipped (Notepad writes one), UTF-16's tells text this cannot read,
    // and so does UTF-16 without one, by its 0 bytes.
    constexpr std::string_view utf8_mark = "\xef\xbb\xbf";
    const std::string_view start(line);
    const std::optional<bool> utf16 = start.substr(0, 2) == "\xff\xfe" ? std::optional(true)
                                      : start.substr(0, 2) == "\xfe\xff"
                                          ? std::optional(false)
                                          : utf16_without_mark(start);
    if (utf16) {
      problem = {0, utf16_complaint(*utf16)};
      return LineStatus::failed;
    }
    if (start.substr(0, utf8_mark.size()) == utf8_mark) {
      line.erase(0, utf8_mark.size());
    }
  }
  if (too_long) {
    problem = {line_, "the line is longer than " + std::to_string(max_line_length) + " characters"};
    return LineStatus::too_long;
  }
  return LineStatus::line;
}

RecordStatus RecordReader::next(Record& record, RecordProblem& problem) {
  std::string line;
  std::vector<std::string> fields;
  std::optional<RecordStatus> status;
  while (!refused_ && !status) {
    status = line_outcome(line, fields, record, problem);
  }
  if (status == RecordStatus::input_refused) {
    refused_ = true;
  } else if (status == RecordStatus::bad_line && !settled_) {
    // No line has given a material yet: the next is read as a first line,
    // so that a typo or a line of a preamble costs only that line.
    unsettle();
  }
  return status.value_or(RecordStatus::end);
}

// What the next line gives; nothing for a line that is no material.
std::optional<RecordStatus> RecordReader::line_outcome(std::string& line,
                                                       std::vector<std::string>& fields,
                                                       Record& record, RecordProblem& problem) {
  const LineStatus line_status = next_line(line, problem);
  if (line_status == LineStatus::end) {
    return ended(problem);
  }
  if (line_status == LineStatus::failed) {
    return RecordStatus::input_refused;
  }
  if (line_ <= settings_.skip) {
    return std::nullopt;
  }
  if (line_status == LineStatus::too_long) {
    return RecordStatus::bad_line;
  }
  if (is_blank_line(line) || is_comment(line)) {
    return std::nullopt;
  }
  if (!delimiter_ && !take_delimiter(line, problem)) {
    return RecordStatus::input_refused;
  }
  bool quote_inside = false;
  const SplitResult split = split_fields(line, *delimiter_, fields, quote_inside);
  if (split != SplitResult::ok) {
    problem = {line_, split == SplitResult::open_quote
                          ? "a quoted field has no closing quote"
                          : "a quoted field goes on after its closing quote"};
    return RecordStatus::bad_line;
  }
  if (std::all_of(fields.begin(), fields.end(),
                  [](const std::string& field) { return field.empty(); })) {
    return std::nullopt;  // a spreadsheet's empty row: ;;;;
  }
  const std::optional<RecordStatus> layout = laid_out(fields, quote_inside, problem);
  if (layout == RecordStatus::record) {
    return material(fields, record, problem);
  }
  return layout;
}

// Whether a line is a comment, counted where it follows the header.
bool RecordReader::is_comment(const std::string& line) {
  if (settings_.comment_marks.find(line[0]) == std::string::npos) {
    return false;
  }
  if (!header_.empty() && comments_after_header_++ == 0) {
    comment_mark_ = line[0];
  }
  return true;
}

// The end: an input with a header whose lines were all comments says so.
RecordStatus RecordReader::ended(RecordProblem& problem) {
  if (header_.empty() || materials_ != 0 || comments_after_header_ == 0) {
    return RecordStatus::end;
  }
  refused_ = true;
  problem = {0, "no material: " + count_text(comments_after_header_, "line", "lines") +
                    " after the header began with " + std::string(1, comment_mark_) +
                    "; if they are data, give --comment=none"};
  return RecordStatus::input_refused;
}

// The separator, as the first line shows it; false where that line could be
// read more than one way.
bool RecordReader::take_delimiter(const std::string& line, RecordProblem& problem) {
  delimiter_ = found_delimiter(line, settings_.decimal_comma);
  std::vector<std::string> words;
  bool quote_inside = false;
  if (*delimiter_ == ',' &&
      split_fields(line, blank_runs, words, quote_inside) == SplitResult::ok && !words.empty() &&
      std::all_of(words.begin(), words.end(), has_decimal_comma)) {
    problem = {line_, "\"" + printable_excerpt(line) + "\" may be " +
                          (words.size() == 1 ? "one number with a decimal comma"
                                             : "numbers with decimal commas between blanks") +
                          ", or fields between commas; say which with --decimal-comma or "
                          "--delimiter=,"};
    return false;
  }
  return true;
}

// The fields of eps' and eps'', from the first lines; nothing for a line
// that is no material (the header, a units row under it).
std::optional<RecordStatus> RecordReader::laid_out(std::vector<std::string>& fields,
                                                   bool quote_inside, RecordProblem& problem) {
  // Asked of the first lines only: the others are data.
  const auto any_number = [&fields] {
    return std::any_of(fields.begin(), fields.end(),
                       [](const std::string& field) { return written_as_number(field); });
  };
  if (field_count_ == 0) {
    // A separator after the last field of the first line and of those
    // after it adds no field.
    trailing_separator_ = *delimiter_ != blank_runs && fields.size() > 1 && fields.back().empty();
    if (trailing_separator_) {
      fields.pop_back();
    }
    field_count_ = fields.size();
    if (!any_number()) {
      const RecordStatus header = take_header(fields, problem);
      return header == RecordStatus::record ? std::nullopt : std::optional(header);
    }
    if (!settings_.columns.empty()) {
      const RecordStatus taken = take_columns(problem);
      if (taken != RecordStatus::record) {
        return taken;
      }
    }
  } else {
    if (trailing_separator_ && fields.size() == field_count_ + 1 && fields.back().empty()) {
      fields.pop_back();
    }
    if (std::exchange(after_header_, false) && !any_number()) {
      return std::nullopt;  // a units row: Hz;;; or ,-,-,
    }
    if (fields.size() != field_count_) {
      problem = {line_, count_text(fields.size(), "field", "fields") + ", but the first line has " +
                            std::to_string(field_count_)};
      return RecordStatus::bad_line;
    }
  }
  if (quote_inside) {
    problem = {line_,
               "a field holds a quote but does not start with one; a field with quotes is quoted "
               "whole, as \"a \"\"b\"\"\""};
    return RecordStatus::bad_line;
  }
  return eps_fields_ ? RecordStatus::record : choose_by_numbers(fields, problem);
}

// The first line of an input that holds no number: the names say which
// fields are eps' and eps'', or the input is refused.
RecordStatus RecordReader::take_header(const std::vector<std::string>& fields,
                                       RecordProblem& problem) {
  header_ = fields;
  after_header_ = true;
  if (!settings_.columns.empty()) {
    return take_columns(problem);
  }
  const NamedFields named = named_fields(header_);
  if (named.own_real.size() == 1 && named.own_loss.size() == 1) {
    settle({named.own_real[0], named.own_loss[0]});
  } else if (named.real.size() == 1 && named.loss.size() == 1) {
    settle({named.real[0], named.loss[0]});
  } else if (named.real.size() == 1 && named.loss.empty() && named.tangent.size() == 1) {
    settle({named.real[0], named.tangent[0], true});
  } else {
    const bool names_cut = *delimiter_ == blank_runs && !settings_.delimiter &&
                           std::any_of(header_.begin(), header_.end(), split_off);
    problem = {line_, "the header does not say which fields are eps' and eps'' (eps': " +
                          listed(header_, named.real) + "; eps'': " + listed(header_, named.loss) +
                          "; loss tangent: " + listed(header_, named.tangent) + "); " +
                          std::string(name_them) +
                          "; its fields: " + listed(header_, all_fields(header_.size())) +
                          (names_cut ? "; blanks separate them, so that no name holds one: for "
                                       "names such as Permittivity (real), separate the fields "
                                       "by tabs, ; or commas"
                                     : layout_below())};
    return RecordStatus::input_refused;
  }
  return RecordStatus::record;
}

RecordStatus RecordReader::take_columns(RecordProblem& problem) {
  const std::size_t first_line = line_;  // before a look ahead
  std::array<std::size_t, 2> chosen{};
  EpsFields eps{};
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    std::string_view column = settings_.columns[i];
    if (i == 1) {
      eps.negated = column.substr(0, 1) == "-";
      column.remove_prefix(eps.negated ? 1 : 0);
      eps.tangent = column.substr(0, 4) == "tan:";
      column.remove_prefix(eps.tangent ? 4 : 0);
    }
    std::string wrong;
    const std::optional<std::size_t> field = column_field(column, wrong);
    if (!field) {
      problem = {first_line, "--columns: " + wrong};
      return RecordStatus::input_refused;
    }
    chosen[i] = *field;
  }
  if (chosen[0] == chosen[1]) {
    problem = {line_, "--columns: \"" + printable_excerpt(settings_.columns[0]) + "\" and \"" +
                          printable_excerpt(settings_.columns[1]) +
                          "\" are the same field; eps' and eps'' are two fields"};
    return RecordStatus::input_refused;
  }
  eps.real = chosen[0];
  eps.loss = chosen[1];
  settle(eps);
  return RecordStatus::record;
}

// The field of one column of --columns, by number or by the header's name;
// or what is wrong.
std::optional<std::size_t> RecordReader::column_field(std::string_view column, std::string& wrong) {
  if (is_digits(column)) {
    const std::size_t field = std::stoul(std::string(column)) - 1;
    if (field < field_count_) {
      return field;
    }
    wrong = "field " + std::string(column) + ", but the line has " +
            count_text(field_count_, "field", "fields");
    return std::nullopt;
  }
  if (header_.empty()) {
    wrong = "\"" + printable_excerpt(column) + "\" is a name, but the first line is no header";
    return std::nullopt;
  }
  std::vector<std::size_t> found;
  const std::string key = name_key(column);
  for (std::size_t field = 0; field < header_.size(); ++field) {
    if (name_key(header_[field]) == key) {
      found.push_back(field);
    }
  }
  if (found.size() == 1) {
    return found[0];
  }
  wrong = (found.empty() ? "no field" : count_text(found.size(), "field", "fields")) + " named \"" +
          printable_excerpt(column) + "\" in the header" +
          (found.empty() ? layout_below() : std::string());
  return std::nullopt;
}

// Without a header, the first data line must be two fields, or hold exactly
// two numbers.
RecordStatus RecordReader::choose_by_numbers(const std::vector<std::string>& fields,
                                             RecordProblem& problem) {
  std::vector<std::size_t> numbers;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (written_as_number(fields[i])) {
      numbers.push_back(i);
    }
  }
  if (fields.size() == 2 || numbers.size() == 2) {
    // A layout to try; it holds once a line has given a material.
    eps_fields_ = fields.size() == 2 ? EpsFields{0, 1} : EpsFields{numbers[0], numbers[1]};
    carried_names_.clear();
    for (std::size_t i = 0; i < field_count_; ++i) {
      if (i != eps_fields_->real && i != eps_fields_->loss) {
        carried_names_.push_back("field" + std::to_string(i + 1));
      }
    }
    return RecordStatus::record;
  }
  if (numbers.size() < 2) {
    problem = {line_, numbers.empty() ? "no number in the line; expected eps' and eps''"
                                      : "1 number in the line; expected eps' and eps''"};
    return RecordStatus::bad_line;
  }
  std::string places;
  for (std::size_t i = 0; i < numbers.size() && i < max_listed_fields; ++i) {
    places += (i == 0 ? "" : ", ") + std::string("field ") + std::to_string(numbers[i] + 1) + ": " +
              printable_excerpt(fields[numbers[i]]);
  }
  problem = {line_, std::to_string(numbers.size()) + " numbers in the line (" + places +
                        (numbers.size() > max_listed_fields ? ", ..." : "") +
                        "); say which are eps' and eps'' with --columns=A,B by their field "
                        "numbers, or --columns=A,tan:B for a loss tangent"};
  if (*delimiter_ == ',' && !settings_.delimiter && comma_could_be_decimal(fields)) {
    problem.text +=
        "; the fields are taken as separated by commas: for numbers such as 2,5, quote them "
        "(\"2,5\") or separate the fields by ; or tabs, and give --decimal-comma";
  }
  return RecordStatus::input_refused;
}

// Where a refused first line seems to be a preamble's: the line below that
// looks like the header or the first line of data, and the --skip for it.
std::string RecordReader::layout_below() {
  std::string line;
  std::vector<std::string> fields;
  RecordProblem ignored;
  for (std::size_t looked = 0; looked < max_lines_looked_ahead; ++looked) {
    const LineStatus status = next_line(line, ignored);
    if (status == LineStatus::end || status == LineStatus::failed) {
      break;
    }
    if (status != LineStatus::line || is_blank_line(line) ||
        settings_.comment_marks.find(line[0]) != std::string::npos) {
      continue;
    }
    const char delimiter =
        settings_.delimiter.value_or(found_delimiter(line, settings_.decimal_comma));
    bool quote_inside = false;
    if (split_fields(line, delimiter, fields, quote_inside) != SplitResult::ok) {
      continue;
    }
    const auto numbers = std::count_if(fields.begin(), fields.end(), [](const std::string& field) {
      return written_as_number(field);
    });
    const std::string skip = ": give --skip=" + std::to_string(line_ - 1);
    if (numbers == 0) {
      const NamedFields named = named_fields(fields);
      const bool named_columns =
          settings_.columns.empty()
              ? named.real.size() == 1 && (named.loss.size() == 1 || named.tangent.size() == 1)
              : std::none_of(settings_.columns.begin(), settings_.columns.end(),
                             [&fields](const std::string& column) {
                               return std::none_of(fields.begin(), fields.end(),
                                                   [&column](const std::string& field) {
                                                     return name_key(field) == name_key(column);
                                                   });
                             });
      if (named_columns) {
        return "; line " + std::to_string(line_) + " looks like the header" + skip;
      }
    } else if (numbers == 2 && (delimiter != *delimiter_ || fields.size() != field_count_)) {
      return "; line " + std::to_string(line_) + " looks like the first line of data" + skip;
    }
  }
  return {};
}

void RecordReader::settle(EpsFields fields) {
  eps_fields_ = fields;
  settled_ = true;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < field_count_; ++i) {
    if (i == fields.real || i == fields.loss) {
      continue;
    }
    const bool named = i < header_.size() && !header_[i].empty();
    names.push_back(named ? header_[i] : "field" + std::to_string(i + 1));
  }
  carried_names_ = unique_names(std::move(names));
}

void RecordReader::unsettle() {
  delimiter_ = settings_.delimiter;
  field_count_ = 0;
  trailing_separator_ = false;
  eps_fields_.reset();
  carried_names_.clear();
}

RecordStatus RecordReader::material(std::vector<std::string>& fields, Record& record,
                                    RecordProblem& problem) {
  const EpsFields eps = *eps_fields_;
  std::array<double, 2> values{};
  for (const std::size_t which : {std::size_t{0}, std::size_t{1}}) {
    const std::optional<RecordStatus> wrong = value(fields[which == 0 ? eps.real : eps.loss],
                                                    which == 0    ? "eps'"
                                                    : eps.tangent ? "tan d"
                                                                  : "eps''",
                                                    values[which], problem);
    if (wrong) {
      return *wrong;
    }
  }
  // A loss tangent makes eps'' by one multiplication, rounded once.
  const double loss = eps.tangent ? values[0] * values[1] : values[1];
  record.line = line_;
  record.base = {values[0], eps.negated ? -loss : loss};
  record.carried.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != eps.real && i != eps.loss) {
      record.carried.push_back(std::move(fields[i]));
    }
  }
  settled_ = true;
  ++materials_;
  return RecordStatus::record;
}

// One number field's value; or what is wrong, which for a number that
// could be read two ways refuses the input.
std::optional<RecordStatus> RecordReader::value(const std::string& text, std::string_view name,
                                                double& value, RecordProblem& problem) const {
  const char separator = settings_.decimal_comma ? ',' : '.';
  const std::size_t grouped = thousands_end(text);
  const bool in_thousands =
      grouped != 0 && (grouped == text.size() || (settings_.decimal_comma && text[grouped] == ',' &&
                                                  skip_digits(text, grouped + 1) == text.size()));
  const NumberRead read = settings_.decimal_comma && in_thousands
                              ? read_number_text(without_full_stops(text), separator)
                              : read_number_text(text, separator);
  if (in_thousands && grouped == text.size() && !settings_.decimal_comma &&
      !settings_.decimal_point && *delimiter_ == ';') {
    problem = {line_,
               std::string(name) + " is \"" + printable_excerpt(text) + "\": " +
                   (read.status == NumberStatus::ok
                        ? std::string(NumberText(read.value, shortest_digits).view()) + ", or "
                        : std::string()) +
                   without_full_stops(text) +
                   " in thousands grouped by full stops; say which with --decimal-comma (1.250 "
                   "is 1250 and 1.234,5 is 1234.5) or --decimal-point (full stops are decimals)"};
    return RecordStatus::input_refused;
  }
  if (read.status != NumberStatus::ok) {
    problem = {line_, value_complaint(read, name, "the field is empty", separator)};
    return RecordStatus::bad_line;
  }
  value = read.value;
  return std::nullopt;
}

std::string RecordReader::negative_loss_warning(const Record& record) const {
  const EpsFields eps = *eps_fields_;
  return "eps'' is below 0 (" +
         std::string(
             NumberText(record.base.imag(), shortest_digits, settings_.decimal_comma ? ',' : '.')
                 .view()) +
         ") and is taken as it is, a gain medium's; if the field is Im(eps) = -eps'', negate it "
         "with --columns=" +
         std::to_string(eps.real + 1) + ',' + (eps.negated ? "" : "-") +
         (eps.tangent ? "tan:" : "") + std::to_string(eps.loss + 1);
}

}  // namespace permittivity
