// Base of everything a weak Handle can point at: a token that lives exactly as
// long as the object, so handles can tell a destroyed object from a live one.
#pragma once

#include <memory>

namespace engine {

class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    std::weak_ptr<const void> LifeToken() const { return token; }

private:
    std::shared_ptr<const char> token = std::make_shared<const char>('\0');
};

} // namespace engine
