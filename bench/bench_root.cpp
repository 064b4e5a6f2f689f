// refractive_index, alone and two at a time, against the plain complex square
// root of the standard library, on the same sets of inputs.
#include <benchmark/benchmark.h>

#include <complex>
#include <cstddef>
#include <vector>

#include "physics/humidity_model.hpp"
#include "physics/root_paths.hpp"
#include "root_inputs.hpp"

namespace {

using permittivity::root_inputs::Complex;

constexpr int inputs_per_set = 4096;

const std::vector<Complex>& input_set(int set) {
  static const std::vector<std::vector<Complex>> sets{
      permittivity::root_inputs::table_like(inputs_per_set),
      permittivity::root_inputs::random_magnitudes(inputs_per_set),
      permittivity::root_inputs::all_magnitudes_and_signs(inputs_per_set),
      permittivity::root_inputs::next_to_midpoints(inputs_per_set)};
  return sets[static_cast<std::size_t>(set)];
}

const char* const set_names[] = {"table-like", "all magnitudes", "any bit pattern",
                                 "next to midpoints"};

template <typename Root>
void run(benchmark::State& state, Root root) {
  const std::vector<Complex>& inputs = input_set(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(root(inputs[i]));
    // The next input, without a division in the loop.
    i = i + 1 == inputs.size() ? 0 : i + 1;
  }
  state.SetLabel(set_names[state.range(0)]);
  // The share of calls with a part whose rounding the exact test decided.
  int tested = 0;
  for (const Complex eps : inputs) {
    tested += permittivity::detail::refractive_index_by(
                  eps, permittivity::detail::RootPath::fast_where_proven)
                          .parts_tested > 0
                  ? 1
                  : 0;
  }
  state.counters["exact_share"] = static_cast<double>(tested) / static_cast<double>(inputs.size());
}

void refractive_index(benchmark::State& state) {
  run(state, [](Complex eps) { return permittivity::refractive_index(eps); });
}

// The same inputs two at a time, a set per iteration: per_value is the time
// of one root.
void refractive_indices(benchmark::State& state) {
  const std::vector<Complex>& inputs = input_set(static_cast<int>(state.range(0)));
  std::vector<double> real;
  std::vector<double> imaginary;
  for (const Complex eps : inputs) {
    real.push_back(eps.real());
    imaginary.push_back(eps.imag());
  }
  std::vector<double> root_real(inputs.size());
  std::vector<double> root_imaginary(inputs.size());
  for (auto _ : state) {
    permittivity::refractive_indices(real.data(), imaginary.data(), root_real.data(),
                                     root_imaginary.data(), inputs.size());
    benchmark::DoNotOptimize(root_real.data());
    benchmark::DoNotOptimize(root_imaginary.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(set_names[state.range(0)]);
  state.counters["per_value"] =
      benchmark::Counter(static_cast<double>(inputs.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void std_sqrt(benchmark::State& state) {
  run(state, [](Complex eps) { return std::sqrt(eps); });
}

BENCHMARK(refractive_index)->DenseRange(0, 3);
BENCHMARK(refractive_indices)->DenseRange(0, 3);
BENCHMARK(std_sqrt)->DenseRange(0, 3);

}  // namespace
