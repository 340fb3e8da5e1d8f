// The three find-game popups built in code with the game's art (the random
// search, the duel requester's and the duel receiver's), registered as
// templates of the popup toolkit and opened on the canvas "FindGameCanvas",
// which survives scene loads.
#pragma once

#include "platform/engine/Handle.h"

class FindGamePanel;

class FindGameDialogs {
public:
    // Makes the templates known to the popup toolkit; nothing without a UI system.
    static void RegisterTemplates();
    // The popup of that template on the find-game canvas, its object named
    // objectName; gone without a UI system.
    static engine::Handle<FindGamePanel> Open(const char* popupName, const char* objectName);
};
