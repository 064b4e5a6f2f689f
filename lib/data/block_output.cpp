#include "data/block_output.hpp"

#include <cerrno>
#include <ostream>

#include "data/output.hpp"

namespace permittivity {

bool StreamOutput::write(std::string_view block, std::ostream& err) {
  errno = 0;  // what an earlier call left there (ERANGE, say) is no write error
  out_.write(block.data(), static_cast<std::streamsize>(block.size()));
  return flushed(out_, err);
}

}  // namespace permittivity
