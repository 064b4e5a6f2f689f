// Runs the dialogue once for each line of standard input, as the program runs
// it for that line, and writes each output followed by "status N": one
// process for thousands of tables, where a process under an emulator is slow.
#include <iostream>
#include <sstream>
#include <string>

#include "dialogue.hpp"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::ostringstream out;
    std::ostringstream err;
    const int status = permittivity::run_dialogue(in, out, err);
    std::cout << out.str() << err.str() << "status " << status << '\n';
  }
  return std::cout.flush() ? 0 : 1;
}
