// Complex permittivity of a material against relative humidity, with its
// refractive index, from the permittivity typed at 0 % humidity.
#include <iostream>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "dialogue.hpp"
#include "input_file.hpp"
#include "wait_for_key.hpp"

int main(int argc, char* argv[]) {
  using permittivity::Request;
  const permittivity::CommandLine command_line =
      permittivity::read_command_line(std::vector<std::string_view>(argv + 1, argv + argc));
  int status = permittivity::exit_ok;
  switch (command_line.request) {
    case Request::help:
    case Request::version:
      return permittivity::answer(command_line, std::cout, std::cerr);
    case Request::unknown:
      status = permittivity::answer(command_line, std::cout, std::cerr);
      break;
    case Request::dialogue: {
      permittivity::InputFile standard_input(0);
      status = permittivity::run_dialogue(standard_input, std::cout, std::cerr);
      break;
    }
  }
  // A console window opened for the program, by a double-click or by a file
  // dropped on it, stays until the table or the message has been read.
  permittivity::wait_for_key();
  return status;
}
