/*
 * Asks for one material, reads it and writes its table, each step only if the one before
 * succeeded. The prompt is flushed before the read, so that it is visible while the input is
 * awaited.
 */
#include "dialogue.hpp"

#include <cerrno>
#include <ostream>
#include <string_view>

#include "data/material_reader.hpp"
#include "data/output.hpp"
#include "data/table_writer.hpp"

namespace permittivity {
namespace {

constexpr std::string_view prompt =
    "Enter real and imaginary part (eps' and eps'') of the complex dielectric permittivity  "
    "eps' - i*eps'':\n";

}  // namespace

int run_dialogue(std::istream& in, std::ostream& out, std::ostream& err, const Options& options) {
  errno = 0;
  out << prompt;
  if (!flushed(out, err)) {
    return exit_failure;
  }
  // Of the record settings only the decimal comma matters here.
  MaterialReader reader(in, options.records.decimal_comma ? ',' : '.');
  const Material material = reader.next(err);
  if (material.status != MaterialStatus::read) {
    return exit_failure;
  }
  return write_table(material.base, out, err, options) ? exit_ok : exit_failure;
}

}  // namespace permittivity
