#include <benchmark/benchmark.h>

#include <array>
#include <random>

#include "map/binary_map.h"
#include "map/text_map.h"

namespace {

// Time per field: six fields a line.
void count_fields(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations());
  state.counters["per_field"] = benchmark::Counter(
      6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One text map line of six components of ordinary size, the work done 150579 times a run.
void BM_TextMapLine(benchmark::State& state) {
  const cavmap::MapRecord record{0.3127514f,  -0.0418843f, 0.9765433f,
                                 -1.2000000f, 0.0000312f,  0.0f};
  char line[cavmap::text_map_line_size];
  for (auto _ : state) {
    benchmark::DoNotOptimize(record);
    cavmap::format_text_map_line(record, line);
    benchmark::DoNotOptimize(line);
    benchmark::ClobberMemory();
  }
  count_fields(state);
}
BENCHMARK(BM_TextMapLine);

// The same over records that vary in size and sign, so that branches are not learnt.
void BM_TextMapLineVaried(benchmark::State& state) {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> component(-2.0f, 2.0f);
  std::array<cavmap::MapRecord, 1024> records;
  for (auto& record : records) {
    record = {component(random), component(random), component(random),
              component(random), component(random), 0.0f};
  }
  char line[cavmap::text_map_line_size];
  std::size_t next = 0;
  for (auto _ : state) {
    cavmap::format_text_map_line(records[next], line);
    next = (next + 1) % records.size();
    benchmark::DoNotOptimize(line);
    benchmark::ClobberMemory();
  }
  count_fields(state);
}
BENCHMARK(BM_TextMapLineVaried);

// Single fields through the field writer, the path of lines that hold a value too large
// for its field or not finite.
void BM_TextMapField(benchmark::State& state) {
  std::mt19937 random(2);
  std::uniform_real_distribution<float> component(-2000.0f, 2000.0f);
  std::array<float, 1024> values;
  for (float& value : values) value = component(random);
  char field[13];
  std::size_t next = 0;
  for (auto _ : state) {
    cavmap::format_fixed_field(values[next], field);
    next = (next + 1) % values.size();
    benchmark::DoNotOptimize(field);
    benchmark::ClobberMemory();
  }
  state.counters["per_field"] = benchmark::Counter(
      1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TextMapField);

void BM_BinaryMapRecord(benchmark::State& state) {
  const cavmap::MapRecord record{0.3f, 0.4f, 1.0f, -1.2f, 0.9f, 0.0f};
  unsigned char bytes[cavmap::binary_map_record_size];
  for (auto _ : state) {
    benchmark::DoNotOptimize(record);
    cavmap::encode_binary_record(record, bytes);
    benchmark::DoNotOptimize(bytes);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BinaryMapRecord);

}  // namespace
