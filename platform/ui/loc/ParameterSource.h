// Something that answers named text parameters ("VERSION_NAME", "LEVEL") for
// localised texts: a global source registered with Localization, or a label's
// own parameter holder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

class ParameterSource {
public:
    virtual ~ParameterSource() = default;
    // None when the source does not know the name.
    virtual std::optional<std::string> GetParameterValue(std::string_view name) = 0;
};

} // namespace ui
