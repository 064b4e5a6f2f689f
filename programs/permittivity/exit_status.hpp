// The program's exit statuses.
#pragma once

namespace permittivity {

inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;  // a value could not be read, or the output not written
inline constexpr int exit_usage = 2;    // the command line was not understood

}  // namespace permittivity
