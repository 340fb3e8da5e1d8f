// The player's flag on one image.
#include "account/InfoLoader.h"

#include "account/UserInfoLoader.h"
#include "core/Backgammon.h"
#include "platform/ui/core/Image.h"

// Leaves the image as it is for an opponent, because the flag loaded here is the user's own.
void InfoLoader::Start()
{
    ui::Image* const image = flagImage.Get();
    if (isOpponent || image == nullptr) {
        return;
    }
    UserInfoLoader::ShowFlag(*image, Backgammon::loadUserFlag());
}
