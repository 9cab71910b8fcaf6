#pragma once

#include "tests/common/PrivateXServer.h"

#include <string>

namespace copperhaze::benchmarks
{

/** What a benchmark host process runs in: a home of its own (the user's presets and settings
    take no part, and what a case writes goes nowhere else; removed at the end) and an Xvfb
    display of its own, as a desktop host has one. Create it first in main, before anything
    connects to X. */
class BenchmarkHostEnvironment
{
public:
    BenchmarkHostEnvironment();
    ~BenchmarkHostEnvironment();

    /** Empty when both are ready, else what failed. */
    const std::string& getError() const noexcept { return error; }

private:
    std::string home, error;
    copperhaze::test::PrivateXServer server;
};

} // namespace copperhaze::benchmarks
