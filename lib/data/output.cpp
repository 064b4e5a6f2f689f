#include "data/output.hpp"

#include <cerrno>
#include <ostream>
#include <system_error>

namespace permittivity {

bool flushed(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) {
    errno = 0;
    return true;
  }
  return output_lost(err, errno);
}

bool output_lost(std::ostream& err, int reason, std::string_view detail) {
  // A reader that has gone (`| head`) wants no more: that is no error to
  // tell, where SIGPIPE, ignored, has not ended the program already.
  if (reason == EPIPE) {
    return false;
  }
  err << "permittivity: cannot write the output: "
      << (reason != 0 ? std::generic_category().message(reason) : "the output stream failed")
      << detail << '\n';
  return false;
}

}  // namespace permittivity
