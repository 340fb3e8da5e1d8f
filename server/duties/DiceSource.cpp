// Bytes come from OpenSSL in small batches; the caller serialises the calls.
#include "server/duties/DiceSource.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace server {

namespace {
// The largest multiple of 6 a byte can hold: 252 = 42 * 6.
constexpr unsigned UNBIASED_LIMIT = 252;
constexpr int FACES = 6;
} // namespace

DiceSource::DiceSource(Draw drawIn)
    : draw(std::move(drawIn))
{
}

int DiceSource::Die()
{
    if (draw) {
        const int face = draw();
        if (face < 1 || face > FACES) {
            throw std::logic_error("a scripted die outside 1 to 6");
        }
        return face;
    }
    return CryptoDie();
}

int DiceSource::CryptoDie()
{
    while (true) {
        if (next == buffer.size()) {
            if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) {
                throw std::runtime_error("no random bytes for the dice");
            }
            next = 0;
        }
        const unsigned byte = buffer[next++];
        if (byte < UNBIASED_LIMIT) {
            return static_cast<int>(byte % FACES) + 1;
        }
    }
}

} // namespace server
