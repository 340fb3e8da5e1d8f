// Resource names, the board bundles, the social picture download and crop, and the avatar rules.
#include "core/Backgammon.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/Logger.h"
#include "platform/backend/HttpClient.h"
#include "platform/engine/Wait.h"
#include "platform/render/Resources.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"

namespace {

// Resolves ids to pictures by three routes: built-in resources, a board's bundle and an HTTP
// download. Built-in ids are checked before the lookup, while the board loaders turn an exception
// from their helpers into one log line and an empty result. LoadAvatar joins the first and third
// routes: it shows a built-in avatar at once and, where the profile allows it, starts a download
// whose body is checked before decoding and cropped for display. AvatarRequests holds the number
// of the latest download per image, and a callback carrying another number is ignored.
std::string Joined(std::string_view path, std::string_view id, std::string_view suffix = {})
{
    std::string name(path);
    name += id;
    name += suffix;
    return name;
}

render::Sprite SpriteOf(std::string_view path, std::string_view id)
{
    if (!Backgammon::IsValidResourceId(id)) {
        return {};
    }
    return render::Resources::Shared().LoadSprite(Joined(path, id));
}

// Puts the first byte highest, so 0x01 0x2C gives 300. The result holds at most four bytes.
std::uint32_t BigEndian(const unsigned char* at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | at[i];
    }
    return value;
}

// Width and height from a PNG or JPEG header, so that an oversized picture is refused before it is
// decoded; none for anything else.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PictureSize(const std::string& body)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    const std::size_t size = body.size();
    static constexpr unsigned char PNG[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // The 24 bytes are the 8-byte signature, the first chunk's length and its "IHDR" name at 12,
    // then width at 16 and height at 20, four bytes each.
    if (size >= 24 && std::equal(std::begin(PNG), std::end(PNG), bytes) && body.compare(12, 4, "IHDR") == 0) {
        return std::pair{ BigEndian(bytes + 16, 4), BigEndian(bytes + 20, 4) };
    }
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        return std::nullopt;
    }
    // JPEG: walk the segments to the first start-of-frame marker.
    std::size_t at = 2;
    // Nine bytes must remain because a frame header's width ends at offset 8 from its marker; this
    // keeps every read in the loop inside the body.
    while (at + 9 <= size && bytes[at] == 0xFF) {
        const unsigned char marker = bytes[at + 1];
        const std::size_t length = BigEndian(bytes + at + 2, 2);
        // C4, C8 and CC lie in the same range but do not start a frame, so their contents must not
        // be read as dimensions.
        const bool startOfFrame
            = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // The header stores height before width, hence the swapped offsets: the pair is width
            // first, as for PNG.
            return std::pair{ BigEndian(bytes + at + 7, 2), BigEndian(bytes + at + 5, 2) };
        }
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2) {
            return std::nullopt;
        }
        // The extra 2 skips the marker, which the length leaves out: a segment at 2 with length 16
        // is followed by one at 20.
        at += 2 + length;
    }
    return std::nullopt;
}

// Runs the cheap tests first: status, byte count, then the dimensions in the header. A side of
// 4096 still passes and 4097 does not. Each refusal gives null, just as a failed request does, so
// the callback needs only one test.
std::shared_ptr<render::Texture> DecodePicture(const backend::WebResponse& response, const std::string& name)
{
    if (response.IsConnectionError() || response.IsProtocolError()) {
        return nullptr;
    }
    if (response.body.size() > Backgammon::MAX_PICTURE_BYTES) {
        Logger::LogWarning(
            "DownloadImage: picture refused, " + std::to_string(response.body.size()) + " bytes");
        return nullptr;
    }
    const auto size = PictureSize(response.body);
    if (!size || size->first == 0 || size->second == 0 || size->first > Backgammon::MAX_PICTURE_SIDE
        || size->second > Backgammon::MAX_PICTURE_SIDE) {
        Logger::LogWarning("DownloadImage: picture refused, not a picture of an accepted size");
        return nullptr;
    }
    return render::Texture::FromEncoded(response.body.data(), response.body.size(), name);
}

// Takes both arguments by value so that the coroutine frame owns them across the wait, whatever
// happens to the lambda that launched it.
engine::Routine DownloadRoutine(std::string url, Backgammon::TextureCallback callback)
{
    // Shared with the completion, so an answer that arrives after the routine is gone still has
    // somewhere valid to be written.
    auto response = std::make_shared<std::optional<backend::WebResponse>>();
    if (Backgammon::httpGet) {
        Backgammon::httpGet(url, [response](const backend::WebResponse& done) { *response = done; });
    } else {
        *response = backend::WebResponse{};
    }
    // A named wait: a capturing lambda inside the co_await expression itself is destroyed twice
    // by the compiler we build with.
    engine::Wait answered = engine::WaitUntil([response] { return response->has_value(); });
    co_await answered;
    if (callback) {
        callback(DecodePicture(**response, "social-picture"));
    }
}

// The pending social-picture download per image (by object id): a later LoadAvatar on the image
// replaces or drops it, so that an older, slower download never replaces a newer picture.
std::unordered_map<int, std::uint64_t>& AvatarRequests()
{
    static std::unordered_map<int, std::uint64_t> requests;
    return requests;
}
// Goes up with each download and is not reset, so an old callback cannot match a later entry for
// the same image.
std::uint64_t nextAvatarRequest = 0;

void Show(const engine::Handle<ui::Image>& image, render::Sprite sprite)
{
    if (ui::Image* shown = image.Get()) {
        shown->SetOverrideSprite(std::move(sprite));
    }
}

} // namespace

Backgammon::AvatarCache Backgammon::userAvatar;
Backgammon::AvatarCache Backgammon::opponentAvatar;

std::string Backgammon::GetVersionName()
{
    return DatabaseEntities::Profile::VERSION_NAME;
}

// Slashes and dots are outside the accepted set, so an id such as "../x" cannot lead to another
// folder. Bytes of non-ASCII characters fail too, and the length is counted in bytes.
bool Backgammon::IsValidResourceId(std::string_view id)
{
    return !id.empty() && id.size() <= MAX_ID_LENGTH && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-';
    });
}

std::string Backgammon::NormalizeAvatarId(std::string_view avatarId)
{
    if (avatarId.empty()) {
        return std::string(DEFAULT_AVATAR);
    }
    if (avatarId.starts_with(AVATAR_PREFIX)) {
        return std::string(avatarId);
    }
    return std::string(AVATAR_PREFIX) + "_" + std::string(avatarId);
}

render::Sprite Backgammon::loadFlag(std::string_view countryCode)
{
    // Country codes arrive in either case ("us" is the default); the flags are named in capitals.
    std::string code(countryCode);
    std::transform(code.begin(), code.end(), code.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    return SpriteOf(FLAG_PATH, code);
}

render::Sprite Backgammon::loadUserFlag()
{
    // Without a provider the code is empty, which the id check refuses, so the result is an empty
    // sprite.
    return loadFlag(userCountryCode ? userCountryCode() : std::string());
}

render::Sprite Backgammon::loadAvatar(std::string_view avatarId)
{
    // An empty id is let through because it becomes avatar_00. SpriteOf checks the normalized name
    // again, so an id without the prefix can have at most 25 characters: "avatar_" adds 7, which
    // makes 32.
    if (!avatarId.empty() && !IsValidResourceId(avatarId)) {
        return {};
    }
    return SpriteOf(AVATAR_PATH, NormalizeAvatarId(avatarId));
}

render::Sprite Backgammon::LoadEmoji(std::string_view emojiId)
{
    return SpriteOf(EMOJI_PATH, emojiId);
}

render::Sprite Backgammon::LoadDiceIcon(std::string_view diceId)
{
    return SpriteOf(DICE_ICON_PATH, diceId);
}

std::shared_ptr<render::Texture> Backgammon::LoadDiceTexture(std::string_view diceId)
{
    // The id names a folder and the file name is fixed: "red_1" gives
    // "Images/dice_textures/red_1/texture".
    const std::string path = Joined(DICE_TEXTURE_PATH, diceId, DICE_TEXTURE_NAME);
    Logger::Log("DiceTexturePath: " + path);
    if (!IsValidResourceId(diceId)) {
        return nullptr;
    }
    return render::Resources::Shared().LoadTexture(path);
}

std::string Backgammon::AssetBoardPath(std::string_view boardId)
{
    return Joined(BOARD_ASSET_PATH, boardId);
}

namespace {

// The board's loaded bundle; throws with the reason when there is none.
Backgammon::BoardAsset FindBoardAsset(std::string_view boardId)
{
    if (!Backgammon::IsValidResourceId(boardId)) {
        throw std::invalid_argument("not a board id");
    }
    // An unset provider ends in the same exception as an unknown board; both public loaders catch
    // it and log its text.
    std::optional<Backgammon::BoardAsset> asset
        = Backgammon::getAssetByBoardId ? Backgammon::getAssetByBoardId(boardId) : std::nullopt;
    if (!asset) {
        throw std::runtime_error("no asset entry");
    }
    if (!asset->bundle) {
        throw std::runtime_error("no bundle loaded");
    }
    return *asset;
}

// Throws on an empty sprite instead of returning it, which is what makes loadBoardSprites all or
// nothing.
render::Sprite BundleSprite(
    const Backgammon::BoardAsset& asset, std::string_view boardId, std::string_view name)
{
    render::Sprite sprite
        = asset.bundle(Backgammon::AssetBoardPath(boardId) + "/" + std::string(name) + ".png");
    if (!sprite) {
        throw std::runtime_error("no sprite " + std::string(name));
    }
    return sprite;
}

} // namespace

render::Sprite Backgammon::LoadBoardIcon(std::string_view boardId, engine::Handle<ui::Label> logText)
{
    try {
        const BoardAsset asset = FindBoardAsset(boardId);
        // Set before the sprite is looked up, so the label shows the asset's text even when the
        // icon is missing.
        if (ui::Label* label = logText.Get()) {
            label->SetText("Asset: " + std::string(boardId) + ", " + asset.text);
        }
        return BundleSprite(asset, boardId, "icon");
    } catch (const std::exception& error) {
        Logger::LogError("loadBoardIconError: " + std::string(boardId) + ", " + error.what());
        return {};
    }
}

std::optional<Backgammon::BoardSprites> Backgammon::loadBoardSprites(std::string_view boardId)
{
    try {
        const BoardAsset asset = FindBoardAsset(boardId);
        BoardSprites sprites;
        // The index ties each sprite to its name's position, so reordering BOARD_SPRITE_NAMES
        // changes what callers find at each place. The first missing sprite ends the loop and the
        // partly filled array is dropped.
        for (std::size_t i = 0; i < BOARD_SPRITE_NAMES.size(); ++i) {
            sprites[i] = BundleSprite(asset, boardId, BOARD_SPRITE_NAMES[i]);
        }
        return sprites;
    } catch (const std::exception& error) {
        Logger::LogError(std::string("loadBoardIconError: ") + error.what());
        return std::nullopt;
    }
}

engine::RoutineHandle Backgammon::DownloadImage(std::string url, TextureCallback callback)
{
    return Events::LaunchRoutine(
        [url = std::move(url), callback = std::move(callback)] { return DownloadRoutine(url, callback); });
}

render::Sprite Backgammon::SocialPictureSprite(std::shared_ptr<render::Texture> texture)
{
    if (!texture) {
        return {};
    }
    // A 300 by 400 texture gives side 256 and a region starting at x 0, y 144; a 200 by 300 one
    // gives side 200 and y 100. Smaller pictures are not enlarged here.
    const int side = std::min({ SOCIAL_PICTURE_SIDE, texture->Width(), texture->Height() });
    const render::Rect region{ 0, static_cast<float>(texture->Height() - side), static_cast<float>(side),
        static_cast<float>(side) };
    // Pivot 0, 1 is the region's lower-left corner.
    return render::Sprite::FromRegion(std::move(texture), region, { 0.0f, 1.0f });
}

std::string Backgammon::SocialPictureUrl(std::string_view socialId)
{
    // Both the id and the token are escaped, since a "/", "&" or "=" inside either would change
    // the structure of the address.
    const std::string token = facebookGlobalAccessToken ? facebookGlobalAccessToken() : std::string();
    return socialPictureHost + "/" + backend::HttpClient::Escape(std::string(socialId))
        + "/picture?type=square&height=256&width=256&access_token=" + backend::HttpClient::Escape(token);
}

void Backgammon::LoadAvatar(const DatabaseEntities::Profile* profile, engine::Handle<ui::Image> image,
    Panel panel, std::string_view overrideAvatar)
{
    if (!image) {
        return;
    }
    const int imageId = image->Object().InstanceId();
    // Comes before every later return, so a call that ends with a built-in avatar also cancels a
    // pending download. The transfer itself goes on; its callback finds no matching number and
    // does nothing.
    AvatarRequests().erase(imageId);
    if (profile == nullptr) {
        Show(image, loadAvatar(overrideAvatar));
        return;
    }
    // An override wins over the profile's avatar. The copy is needed because the download callback
    // uses it after the view and the profile may be gone.
    const std::string own(overrideAvatar.empty() ? std::string_view(profile->AvatarId) : overrideAvatar);
    const std::string& fb = profile->fb;
    Logger::Log("FB: " + fb);
    if (fb.size() < 3) {
        Show(image, loadAvatar(own));
        return;
    }
    if (panel != Panel::Other) {
        // The match panels keep the default picture (see AvatarCache).
        Logger::Log("FB: LoadingAvatar: " + fb);
        Show(image, loadAvatar(DEFAULT_AVATAR));
        return;
    }
    const std::size_t colon = fb.find(':');
    const std::string_view state
        = colon == std::string::npos ? std::string_view() : std::string_view(fb).substr(colon + 1);
    // For "1234:on:x" the state is "on:x" and its part before the next colon is "on", so the
    // download goes ahead with "1234". Text without a colon has an empty state and shows the
    // built-in avatar.
    if (state.substr(0, state.find(':')) != "on") {
        Show(image, loadAvatar(own));
        return;
    }
    Show(image, loadAvatar(DEFAULT_AVATAR));
    const std::uint64_t request = ++nextAvatarRequest;
    // Must be stored before the download starts: a callback that found no entry would discard its
    // picture.
    AvatarRequests()[imageId] = request;
    DownloadImage(SocialPictureUrl(fb.substr(0, colon)),
        [image, own, imageId, request](std::shared_ptr<render::Texture> texture) {
            auto& requests = AvatarRequests();
            const auto latest = requests.find(imageId);
            if (latest == requests.end() || latest->second != request) {
                return;
            }
            // Erased before the image is tested, so an image destroyed during the download leaves
            // no entry behind.
            requests.erase(latest);
            if (!image) {
                return;
            }
            // Replaces the default avatar shown during the wait with the player's own built-in
            // one.
            if (!texture) {
                Logger::LogError("FB: PictureError");
                Show(image, loadAvatar(own));
                return;
            }
            Show(image, SocialPictureSprite(std::move(texture)));
        });
}

void Backgammon::ResetOpponentAvatar()
{
    // Clears the loading flag, id and picture together, and leaves userAvatar as it is.
    opponentAvatar = AvatarCache{};
}

ui::Canvas& Backgammon::CreateCanvasIfNotFound(std::string_view canvasName, ui::Persistence keepOnLoad)
{
    return ui::Canvas::CreateIfNotFound(canvasName, ui::Canvas::TOP_SORT_ORDER, keepOnLoad);
}
