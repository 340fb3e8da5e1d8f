// The dice of human matches: uniform from the cryptographic source (bytes at or
// above 252 are drawn again, so no face is favoured), or scripted in tests.
#pragma once

#include <array>
#include <cstddef>
#include <functional>

namespace server {

class DiceSource {
public:
    // A face from 1 to 6.
    using Draw = std::function<int()>;

    explicit DiceSource(Draw draw = {});

    int Die();

private:
    int CryptoDie();

    Draw draw;
    std::array<unsigned char, 64> buffer{};
    std::size_t next = buffer.size();
};

} // namespace server
