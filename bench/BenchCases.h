// The measured cases, shared by the Google Benchmark runs and the instruction counts under callgrind.
#pragma once

#include <string>
#include <vector>

// One measured operation, set up once and then repeated.
struct BenchCase {
    std::string name;
    // Prepares what the case needs (SDL, surfaces, a built maze); called once.
    void (*setUp)(int arg);
    // The operation measured, called repeatedly.
    void (*run)(int arg);
    int arg;
    // Library calls the case must make, whose share of its instructions is reported apart.
    std::vector<std::string> floorFunctions;
};

const std::vector<BenchCase>& BenchCases();

// Runs a case that is already set up the given number of times. Callgrind collects inside this
// function only, so set-up is left out of the instruction counts.
void BenchMeasuredRepeat(const BenchCase& benchCase, int times);
