#include <cstdlib>

#include "wait_for_key.hpp"

namespace permittivity {

void wait_for_key() {
  // The command interpreter's own "pause" prompts and waits for one key; the
  // command is fixed, and whether it succeeds changes nothing.
  static_cast<void>(std::system("pause"));  // NOLINT(cert-env33-c,concurrency-mt-unsafe)
}

}  // namespace permittivity
