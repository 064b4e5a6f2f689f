// Output that cannot be lost unnoticed: each flush is checked, and a failed
// one is reported with the system's reason.
#pragma once

#include <iosfwd>

namespace permittivity {

// Flushes `out`; when that fails, writes one line on `err`, but for a closed
// pipe, and returns false.
// A failed write leaves its reason in errno, so errno must be clear when the
// writes begin; it is cleared again after every good flush, so that it tells
// only about the writes that the next flush completes.
[[nodiscard]] bool flushed(std::ostream& out, std::ostream& err);

}  // namespace permittivity
