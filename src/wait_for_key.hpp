// The wait for a key press that ends every run, so that a console window
// opened just for the program stays on screen until the user has read it.
#pragma once

namespace permittivity {

void wait_for_key();

}  // namespace permittivity
