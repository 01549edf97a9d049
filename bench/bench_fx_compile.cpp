// Preprocessing and parsing of a generated 500-line effect file by the winsim effect front end.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/generated_effect.h"
#include "fx/FrontEnd.h"

namespace {

// The reader answers only C:\effects\common.fxh, the header included from the generated text when
// that text is read as C:\effects\generated.fx; for every other path it returns false.
winsim::fx::ParseOptions Options() {
  winsim::fx::ParseOptions options;
  options.reader = [](const std::string& path, std::string& text) {
    if (path != "C:\\effects\\common.fxh") return false;
    text = "#pragma once\nstatic const float PI = 3.14159265;\n";
    return true;
  };
  return options;
}

// Lines are counted once, outside the loop, and the byte throughput counts only the main text, not
// the included header; a failed parse is reported but the loop keeps running.
void BM_PreprocessAndParse500Lines(benchmark::State& state) {
  const std::string text = GeneratedEffect("#include \"common.fxh\"\n");
  const winsim::fx::ParseOptions options = Options();
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  for (auto _ : state) {
    winsim::fx::ParseResult result =
        winsim::fx::ParseEffectText("C:\\effects\\generated.fx", text, options);
    if (!result.succeeded) state.SkipWithError("the generated effect has errors");
    // DoNotOptimize keeps the result alive, so the parse cannot be dropped as unused.
    benchmark::DoNotOptimize(result);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PreprocessAndParse500Lines)->Unit(benchmark::kMillisecond);

// Uses the same reader with default extra options; the gap between this and the parse benchmark
// above is the cost of parsing alone.
void BM_PreprocessOnly500Lines(benchmark::State& state) {
  const std::string text = GeneratedEffect("#include \"common.fxh\"\n");
  const winsim::fx::ParseOptions options = Options();
  for (auto _ : state) {
    winsim::fx::PreprocessResult result =
        winsim::fx::Preprocess("C:\\effects\\generated.fx", text, options.reader, {});
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_PreprocessOnly500Lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
