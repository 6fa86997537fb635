#pragma once
// Google Benchmark applies --benchmark_color and --benchmark_counters_tabular
// only to the console reporter it makes itself; a program that brings its own
// reporter (to print ratios after the table) reads the two flags here, before
// benchmark::Initialize takes them out of argv.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace hush::bench {

inline benchmark::ConsoleReporter::OutputOptions consoleOptions(int argc, char** argv) {
  std::string color = "auto";
  bool tabular = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--benchmark_color=", 0) == 0) color = a.substr(18);
    if (a == "--benchmark_counters_tabular" || a == "--benchmark_counters_tabular=true") tabular = true;
  }
  const bool colored = color == "auto" ? ::isatty(::fileno(stdout)) != 0
                                       : color == "true" || color == "yes" || color == "1" || color == "on";
  int options = benchmark::ConsoleReporter::OO_None;
  if (colored) options |= benchmark::ConsoleReporter::OO_Color;
  if (tabular) options |= benchmark::ConsoleReporter::OO_Tabular;
  return static_cast<benchmark::ConsoleReporter::OutputOptions>(options);
}

}  // namespace hush::bench
