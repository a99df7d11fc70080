#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

// Makes new inputs from a corpus: byte changes, insertions and deletions,
// repeated runs of bytes, tokens the fronts parse, and splices of two
// inputs. Seeded, so that a run can be repeated.
class Mutator
{
public:
    Mutator(unsigned long long seed, std::vector<std::string> corpus);

    std::string next();

private:
    std::size_t below(std::size_t n);
    void mutateOnce(std::string& input);

    std::mt19937_64 random_;
    std::vector<std::string> corpus_;
};

} // namespace fuzz
