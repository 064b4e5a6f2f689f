// Complex permittivity of a material against relative humidity, with its
// refractive index, from the permittivity at 0 % humidity.
#include <iostream>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "program.hpp"
#include "wait_for_key.hpp"

int main(int argc, char* argv[]) {
  using permittivity::Request;
  const permittivity::CommandLine command_line =
      permittivity::read_command_line(std::vector<std::string>(argv + 1, argv + argc));
  // Help, version and a usage error answer at once and never wait: whoever
  // typed them is at a prompt that stays.
  if (command_line.request != Request::run) {
    return permittivity::answer(command_line, std::cout, std::cerr);
  }
  const int status = permittivity::run(command_line.options, std::cout, std::cerr);
  // A console window opened for the table, by a double-click or by a file
  // dropped on the program, stays until the table or the message has been
  // read. The data formats are for programs, which press no keys.
  if (command_line.options.format == permittivity::Format::table) {
    permittivity::wait_for_key();
  }
  return status;
}
