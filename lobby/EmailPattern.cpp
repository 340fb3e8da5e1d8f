// The e-mail pattern on PCRE2 in UTF mode with Unicode character classes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "lobby/EmailPattern.h"

#include <pcre2.h>

#include <memory>
#include <stdexcept>

namespace {

// Tests text against the fixed e-mail pattern, compiled once and then shared, with these deleters
// freeing the PCRE2 objects.
struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

const pcre2_code& Compiled()
{
    // The static is initialised on the first call only, even with several threads. If the compile
    // throws, the next call tries again.
    static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // PCRE2_UTF makes the library read UTF-8 characters, and PCRE2_UCP lets \w match letters
        // beyond ASCII.
        pcre2_code* made = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(EmailPattern::PATTERN.data()),
            EmailPattern::PATTERN.size(), PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
        if (made == nullptr) {
            throw std::logic_error("the e-mail pattern does not compile");
        }
        return std::unique_ptr<pcre2_code, CodeDeleter>(made);
    }();
    return *code;
}

} // namespace

bool EmailPattern::Matches(std::string_view text)
{
    const pcre2_code& code = Compiled();
    // Match data is written during a match, so each call makes its own while the compiled pattern
    // is only read.
    const std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
        pcre2_match_data_create_from_pattern(&code, nullptr));
    // An invalid UTF-8 subject gives a negative error code: no match.
    const int result = pcre2_match(
        &code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data.get(), nullptr);
    return result >= 0;
}
