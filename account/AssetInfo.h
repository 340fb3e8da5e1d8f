// One asset bundle of the current manifest (a board's art), as the bundle
// update of the start-up fills it in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/render/Sprite.h"

struct AssetInfo {
    // The board id: the bundle file name before its first "_".
    std::string name;
    // The text between the first and the second "_" of the file name.
    std::string hash;
    std::string url;
    // The loaded bundle, once its request succeeded: a sprite by asset path (empty when absent).
    std::function<render::Sprite(std::string_view assetPath)> assetBundle;
    // Bytes, from the size request; 0 until known.
    std::int64_t contentLength = 0;
    // The stored hash of this board equals hash: nothing to download.
    bool skipDownload = false;
};
