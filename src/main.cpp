// Complex permittivity of a material against relative humidity, with its
// refractive index, from the permittivity typed at 0 % humidity.
#include <iostream>

#include "dialogue.hpp"
#include "wait_for_key.hpp"

int main() {
  const int status = permittivity::run_dialogue(std::cin, std::cout, std::cerr);
  permittivity::wait_for_key();
  return status;
}
