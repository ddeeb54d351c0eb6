// The digest of the maps' record on the bundled sample's bytes, both ways side by side: the
// portable compression and the one on the processor's SHA instructions.
//
//   cmake --build <build> --target cavmap_bench
//   <build>/bench/cavmap_bench --benchmark_filter=Sha256
//
// Reports the time of one digest of the whole sample (727 KB) and the bytes per second. The
// hardware case is skipped on a processor without the SHA extensions.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "record/sha256.h"

namespace {

const std::string& sample_bytes() {
  static const std::string bytes = [] {
    std::ifstream in(CAVMAP_SAMPLE_TABLE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

void digest_sample(benchmark::State& state, cavmap::Sha256Kind kind) {
  const std::string& bytes = sample_bytes();
  if (bytes.empty()) {
    state.SkipWithError("the sample table could not be read");
    return;
  }
  if (kind == cavmap::Sha256Kind::hardware && !cavmap::sha256_instructions_available()) {
    state.SkipWithError("this processor has no SHA instructions");
    return;
  }
  for (auto _ : state) {
    cavmap::Sha256 sha(kind);
    sha.update(bytes);
    benchmark::DoNotOptimize(sha.finish());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}

void BM_Sha256Portable(benchmark::State& state) {
  digest_sample(state, cavmap::Sha256Kind::portable);
}
void BM_Sha256Hardware(benchmark::State& state) {
  digest_sample(state, cavmap::Sha256Kind::hardware);
}

BENCHMARK(BM_Sha256Portable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sha256Hardware)->Unit(benchmark::kMicrosecond);

}  // namespace
