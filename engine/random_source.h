// SPDX-License-Identifier: GPL-3.0-or-later
// The one pseudo-random stream of a run, behind an interface so tests can script it.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

class TRandomSource {
public:
    virtual ~TRandomSource() = default;
    // Uniform whole number from 0 to n - 1. Requires n >= 1.
    virtual int RandomInt(int n) = 0;
    // Uniform real number in [0, 1).
    virtual double RandomReal() = 0;
    // Seeds the stream from the clock; called once per run.
    virtual void SeedRandom() = 0;
};

// Mersenne Twister with our own reductions, so a seed gives the same deals
// with every standard library.
class TStdRandom final : public TRandomSource {
public:
    explicit TStdRandom(std::uint32_t seed = 0) : Generator(seed) {}
    int RandomInt(int n) override;
    double RandomReal() override;
    void SeedRandom() override;
    void Seed(std::uint32_t seed) { Generator.seed(seed); }

private:
    std::mt19937 Generator;
};

// Fixed answers for tests: each kind of draw cycles through its own list.
class TScriptedRandom final : public TRandomSource {
public:
    TScriptedRandom(std::vector<int> ints, std::vector<double> reals);
    // An answer below 0 means n + answer, so -1 always gives n - 1.
    int RandomInt(int n) override;
    double RandomReal() override;
    void SeedRandom() override {}

    int IntDraws = 0;
    int RealDraws = 0;

private:
    std::vector<int> Ints;
    std::vector<double> Reals;
};
