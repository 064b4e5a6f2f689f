// Output that cannot be lost unnoticed: each flush is checked, and a failed
// one is reported with the system's reason.
#pragma once

#include <iosfwd>
#include <string_view>

namespace permittivity {

// Flushes `out`; when that fails, writes one line on `err`, but for a closed
// pipe, and returns false.
// A failed write leaves its reason in errno, so errno must be clear when the
// writes begin; it is cleared again after every good flush, so that it tells
// only about the writes that the next flush completes.
[[nodiscard]] bool flushed(std::ostream& out, std::ostream& err);

// Says in one line on `err` that the output was lost, for the errno
// `reason` (0: none was given) and with `detail` after it, but for a closed
// pipe, whose reader wants no more. Returns false, for the write that failed.
bool output_lost(std::ostream& err, int reason, std::string_view detail = {});

}  // namespace permittivity
