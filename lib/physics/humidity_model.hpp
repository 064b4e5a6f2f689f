// Humidity model of the complex permittivity and the refractive index that
// follows from it. A permittivity is held as eps' + i*eps'' and shown to the
// user as eps' - i*eps''; a refractive index likewise as n' + i*n''.
#pragma once

#include <complex>
#include <cstddef>

namespace permittivity {

// The permittivity at `humidity_percent` % relative humidity, from the value
// at 0 % (`base`): each part is corrected by its own cubic in the humidity.
// Whole percents, as the table has them, are exact doubles.
[[nodiscard]] std::complex<double> permittivity_at_humidity(std::complex<double> base,
                                                            double humidity_percent);

// The complex refractive index n = sqrt(eps), the principal root, each part
// of a finite permittivity's root correctly rounded: the double nearest to
// the exact value, the same on every platform. Infinities and NaN give C's
// csqrt's special values (C11 Annex G).
[[nodiscard]] std::complex<double> refractive_index(std::complex<double> eps);

// refractive_index of eps'[i] + i eps''[i] for each i below count, as
// root_real[i] + i root_imaginary[i]: the same bits, faster on many values,
// as it computes two at a time.
void refractive_indices(const double* real, const double* imaginary, double* root_real,
                        double* root_imaginary, std::size_t count);

}  // namespace permittivity
