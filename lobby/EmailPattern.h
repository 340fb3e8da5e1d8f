// The support form's test of an e-mail address: the fixed pattern the form
// has always used, with \w matching letters of every script, digits and "_".
#pragma once

#include <string_view>

class EmailPattern {
public:
    static constexpr std::string_view PATTERN
        = R"(^(([\w-]+\.)+[\w-]+|([a-zA-Z]{1}|[\w-]{2,}))@((([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])){1}|([a-zA-Z]+[\w-]+\.)+[a-zA-Z]{2,4})$)";

    // Whether the whole UTF-8 text matches; text that is not UTF-8 does not.
    static bool Matches(std::string_view text);
};
