// Where the game's pictures come from: flags, avatars, emoji and dice art built in and found by
// name, each stake table's art from its downloaded bundle, a player's social-network picture
// fetched over HTTP, and the top canvases that dialogs are shown on. Ids that other players
// choose (avatar, country, emoji, dice skin) are checked before they become resource names: a
// bad one counts as a missing resource.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Handle.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/core/Canvas.h"

namespace backend {
struct WebResponse;
}
namespace DatabaseEntities {
class Profile;
}
namespace ui {
class Image;
class Label;
} // namespace ui

class Backgammon {
public:
    static constexpr std::string_view DEFAULT_AVATAR = "avatar_00";
    static constexpr std::string_view AVATAR_PREFIX = "avatar";
    static constexpr std::string_view FLAG_PATH = "Images/flags/flags_iso/128/";
    static constexpr std::string_view AVATAR_PATH = "Images/avatar/";
    static constexpr std::string_view EMOJI_PATH = "Images/emoji/";
    static constexpr std::string_view DICE_ICON_PATH = "Images/dice/";
    static constexpr std::string_view DICE_TEXTURE_PATH = "Images/dice_textures/";
    static constexpr std::string_view DICE_TEXTURE_NAME = "/texture";
    static constexpr std::string_view BOARD_ASSET_PATH = "assets/backgammon_resources/";
    // The board art of a bundle, in the order loadBoardSprites returns it.
    static constexpr std::array<std::string_view, 8> BOARD_SPRITE_NAMES
        = { "black-piece", "black-piece-top-1", "black-piece-top-2", "white-piece", "white-piece-top-1",
              "white-piece-top-2", "icon", "board" };
    using BoardSprites = std::array<render::Sprite, BOARD_SPRITE_NAMES.size()>;

    // Ids other players choose: letters, digits, "_" and "-", at most this long.
    static constexpr std::size_t MAX_ID_LENGTH = 32;
    // The social picture is asked for at this size and cropped to at most this square.
    static constexpr int SOCIAL_PICTURE_SIDE = 256;
    // A downloaded picture is refused, undecoded, above these sizes.
    static constexpr std::size_t MAX_PICTURE_BYTES = 2 * 1024 * 1024;
    static constexpr int MAX_PICTURE_SIDE = 4096;

    // A board's entry in the account's asset list: its text (shown on the debug label) and the
    // loaded bundle, which gives a sprite by asset path (empty when absent); no bundle when the
    // download has not finished.
    struct BoardAsset {
        std::string text;
        std::function<render::Sprite(std::string_view assetPath)> bundle;
    };

    // One side's cached match-panel picture (the own panel and the opponent's).
    struct AvatarCache {
        bool loading = false;
        std::string avatarId;
        render::Sprite picture;
    };
    static AvatarCache userAvatar;
    static AvatarCache opponentAvatar;

    // What the loader reads of the account singleton and the app's settings; the account fills
    // them in. Unset: no country, no board assets, no token, and every download fails.
    static inline std::function<std::string()> userCountryCode;
    static inline std::function<std::optional<BoardAsset>(std::string_view boardId)> getAssetByBoardId;
    static inline std::function<std::string()> facebookGlobalAccessToken;
    using HttpCompletion = std::function<void(const backend::WebResponse&)>;
    static inline std::function<void(const std::string& url, HttpCompletion done)> httpGet;
    // Address of the social network's picture service, e.g. "https://pictures.example" (a setting).
    static inline std::string socialPictureHost;
    // The OAuth web client id of the app's Google sign-in (a setting).
    static inline std::string googleWebClientId;

    static std::string GetVersionName();
    static std::string GoogleWebClientId() { return googleWebClientId; }

    // The resource-id rule above.
    static bool IsValidResourceId(std::string_view id);
    // "" becomes avatar_00, "07" becomes avatar_07, "avatar_05" stays.
    static std::string NormalizeAvatarId(std::string_view avatarId);

    // Built-in resources; an empty sprite or null texture when absent or the id is refused.
    static render::Sprite loadFlag(std::string_view countryCode);
    static render::Sprite loadUserFlag();
    static render::Sprite loadAvatar(std::string_view avatarId);
    static render::Sprite LoadEmoji(std::string_view emojiId);
    static render::Sprite LoadDiceIcon(std::string_view diceId);
    static std::shared_ptr<render::Texture> LoadDiceTexture(std::string_view diceId);

    static std::string AssetBoardPath(std::string_view boardId);
    // The board's "icon" from its bundle; an empty sprite (and one logged line) on any failure.
    static render::Sprite LoadBoardIcon(std::string_view boardId, engine::Handle<ui::Label> logText = {});
    // The eight sprites of the board's bundle, or none (and one logged line) on any failure.
    static std::optional<BoardSprites> loadBoardSprites(std::string_view boardId);

    // Fetches the address as a picture on the shared routine launcher and calls back on the main
    // thread with it, or with null after a connection error, an error status or a refused body.
    using TextureCallback = std::function<void(std::shared_ptr<render::Texture>)>;
    static engine::RoutineHandle DownloadImage(std::string url, TextureCallback callback);
    // The picture a download turns into: the square of side min(256, width, height) at the
    // texture's lower-left corner, pivoted there.
    static render::Sprite SocialPictureSprite(std::shared_ptr<render::Texture> texture);
    // The social picture address of a social id (percent-encoded as one path segment).
    static std::string SocialPictureUrl(std::string_view socialId);

    // Shows a player's picture on the image as its override sprite.
    enum class Panel { Other, User, Opponent };
    static void LoadAvatar(const DatabaseEntities::Profile* profile, engine::Handle<ui::Image> image,
        Panel panel = Panel::Other, std::string_view overrideAvatar = {});
    static void ResetOpponentAvatar();

    // The popup canvas of that name, made on top of everything when missing.
    static ui::Canvas& CreateCanvasIfNotFound(std::string_view canvasName, ui::Persistence keepOnLoad);
};
