// The system share sheet: the player's text (and a subject) handed to the
// apps that can send it, in a chooser titled "Share via". On the desktop the
// device layer copies the text to the clipboard and records the share; the
// text never passes through a shell.
#pragma once

#include <string>
#include <string_view>

class NativeShare {
public:
    static constexpr std::string_view ACTION_SEND = "android.intent.action.SEND";
    static constexpr std::string_view TEXT_TYPE = "text/plain";
    static constexpr std::string_view CHOOSER_TITLE = "Share via";

    static void ShareText(const std::string& text, const std::string& subject);
    static void ShareTextAndroid(const std::string& text, const std::string& subject);
};
