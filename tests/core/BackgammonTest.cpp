// The resource and avatar loader: built-in art by name with other players' ids confined, board
// art from a bundle, the social picture's address, download limits and crop, and which picture a
// player's panel shows.
#include "core/Backgammon.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "core/DatabaseEntities/Profile.h"
#include "core/Logger.h"
#include "core/RoutineStartHandler.h"
#include "platform/backend/HttpClient.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/render/Resources.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"

namespace {

// Encodes a blank picture of the given size as PNG in memory, to serve as the body of a download.
// The buffer is fixed at 4 MiB, so an encoded picture must fit in that; it is then trimmed to the
// bytes written.
std::string PictureBytes(int width, int height)
{
    const auto texture = render::Texture::Create(width, height, "picture");
    std::string bytes(4 * 1024 * 1024, '\0');
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    // The last argument 0 leaves the stream open, because its position is still needed to find the
    // length.
    EXPECT_EQ(IMG_SavePNG_RW(texture->Surface(), out, 0), 0);
    bytes.resize(static_cast<std::size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    return bytes;
}

// A sprite's texture carries the path it was loaded from, which lets tests compare art by name. An
// empty sprite gives empty text.
std::string ArtName(const render::Sprite& sprite)
{
    return sprite.texture ? sprite.texture->Name() : "";
}

// Replaces the loader's static hooks with local ones, so no test touches the network. A request
// only notes its address and keeps its completion; the test decides when and how each download
// ends by calling Answer, then reads what the image shows.
class BackgammonTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the driver declared further down already
    // has the engine ready for the scene objects made here.
    BackgammonTest()
    {
        engine::SceneObject& game = engine::SceneObject::Create("Game");
        game.MarkPersistent();
        game.AddComponent<RoutineStartHandler>();
        Backgammon::httpGet = [this](const std::string& url, Backgammon::HttpCompletion done) {
            requested.push_back(url);
            pending.push_back(std::move(done));
        };
        Backgammon::socialPictureHost = "https://pictures.test";
        Backgammon::facebookGlobalAccessToken = [] { return std::string("app|secret"); };
        image = &engine::SceneObject::Create("Avatar").AddComponent<ui::Image>();
    }
    ~BackgammonTest() override
    {
        // The hooks are static and the first one captures this fixture, so leaving them set would
        // let a later test call into a destroyed object.
        Backgammon::httpGet = nullptr;
        Backgammon::facebookGlobalAccessToken = nullptr;
        Backgammon::getAssetByBoardId = nullptr;
        Backgammon::userCountryCode = nullptr;
        Backgammon::socialPictureHost.clear();
    }

    // Answers the oldest download and runs the frame that hands it over.
    void Answer(long status, std::string body)
    {
        backend::WebResponse response;
        response.outcome = backend::WebResponse::Outcome::Completed;
        response.status = status;
        response.body = std::move(body);
        // The completion is copied and removed before it is called, so the list is already right
        // if it starts another download. At least one download must be waiting.
        const Backgammon::HttpCompletion done = pending.front();
        pending.erase(pending.begin());
        done(response);
        driver.RunFrames(2);
    }
    std::string Shown() const { return ArtName(image->OverrideSprite()); }

    engine::TestDriver driver;
    engine::LogCapture log;
    std::vector<std::string> requested;
    std::vector<Backgammon::HttpCompletion> pending;
    ui::Image* image = nullptr;
};

TEST_F(BackgammonTest, AvatarIdsAreNormalisedAndForeignIdsCannotLeaveTheArt)
{
    // Empty text means the default avatar, a bare number gets the prefix, and an id that already
    // has it is left alone.
    EXPECT_EQ(Backgammon::NormalizeAvatarId(""), "avatar_00");
    EXPECT_EQ(Backgammon::NormalizeAvatarId("12"), "avatar_12");
    EXPECT_EQ(Backgammon::NormalizeAvatarId("avatar_05"), "avatar_05");
    EXPECT_EQ(ArtName(Backgammon::loadAvatar("")), "Images/avatar/avatar_00");
    EXPECT_EQ(ArtName(Backgammon::loadAvatar("07")), "Images/avatar/avatar_07");
    EXPECT_EQ(ArtName(Backgammon::loadAvatar("avatar_05")), "Images/avatar/avatar_05");
    EXPECT_EQ(ArtName(Backgammon::loadFlag("TR")), "Images/flags/flags_iso/128/TR");
    EXPECT_EQ(ArtName(Backgammon::loadFlag("us")), "Images/flags/flags_iso/128/US") << "either case";
    EXPECT_EQ(ArtName(Backgammon::LoadDiceIcon("d-02")), "Images/dice/d-02");
    ASSERT_NE(Backgammon::LoadDiceTexture("d-03"), nullptr);
    // Ids come from other players and become part of a path. The list tries both kinds of slash,
    // parent folders behind a valid prefix, an overlong id and a zero byte; the explicit length 3
    // keeps that byte, as plain construction would stop after "a".
    for (const std::string& forged :
        std::vector<std::string>{ "../../../../etc/passwd", "avatar_/../../board/table", "..", "a/b", "a\\b",
            std::string("a\0b", 3), std::string(40, 'a') }) {
        EXPECT_FALSE(Backgammon::loadAvatar(forged)) << forged;
        EXPECT_FALSE(Backgammon::loadFlag(forged)) << forged;
        EXPECT_FALSE(Backgammon::LoadEmoji(forged)) << forged;
        EXPECT_FALSE(Backgammon::LoadDiceIcon(forged)) << forged;
        EXPECT_EQ(Backgammon::LoadDiceTexture(forged), nullptr) << forged;
    }
    // The id is well formed but no such art exists, and the loader gives an empty sprite instead
    // of the default avatar.
    EXPECT_FALSE(Backgammon::loadAvatar("99")) << "missing art is no picture";
    EXPECT_FALSE(Backgammon::loadUserFlag()) << "no account, no country";
    Backgammon::userCountryCode = [] { return std::string("DE"); };
    EXPECT_EQ(ArtName(Backgammon::loadUserFlag()), "Images/flags/flags_iso/128/DE");
    EXPECT_EQ(Backgammon::GetVersionName(), "3.9");
}

TEST_F(BackgammonTest, BoardArtComesWholeFromTheBundleOrNotAtAll)
{
    Logger::LOG_ENABLED = true;
    // No bundle source is set yet, so the result is empty and exactly one error is logged.
    EXPECT_FALSE(Backgammon::loadBoardSprites("b-01").has_value());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    std::vector<std::string> asked;
    // Captured by reference, so turning it on later completes the same bundle without setting the
    // hook again.
    bool complete = false;
    Backgammon::getAssetByBoardId = [&](std::string_view id) {
        return std::optional<Backgammon::BoardAsset>(Backgammon::BoardAsset{
            "bundle of " + std::string(id), [&](std::string_view path) -> render::Sprite {
                asked.emplace_back(path);
                const bool missing = !complete && path.ends_with("board.png");
                return missing ? render::Sprite{}
                               : render::Resources::Shared().LoadSprite("Images/board/table");
            } });
    };
    // One missing picture, "board.png", refuses the whole set, so a board is never drawn from
    // mixed or partial art.
    EXPECT_FALSE(Backgammon::loadBoardSprites("b-01").has_value()) << "no partial set";
    complete = true;
    const auto sprites = Backgammon::loadBoardSprites("b-01");
    ASSERT_TRUE(sprites.has_value());
    // The list is never cleared, so this is the first path asked for in the refused attempt.
    EXPECT_EQ(asked.front(), "assets/backgammon_resources/b-01/black-piece.png");
    auto& label = engine::SceneObject::Create("Debug").AddComponent<ui::Label>();
    EXPECT_TRUE(Backgammon::LoadBoardIcon("b-01", &label));
    EXPECT_EQ(asked.back(), "assets/backgammon_resources/b-01/icon.png");
    EXPECT_EQ(label.Text(), "Asset: b-01, bundle of b-01");
    // A board id is checked like an avatar id, although a bundle source is set and would answer.
    EXPECT_FALSE(Backgammon::LoadBoardIcon("../b-01"));
    EXPECT_TRUE(log.Contains("loadBoardIconError: ../b-01, "));
    Logger::LOG_ENABLED = false;
}

TEST_F(BackgammonTest, ThePanelShowsTheOwnAvatarTheDefaultOrTheSocialPicture)
{
    DatabaseEntities::Profile profile;
    profile.AvatarId = "03";
    struct Row {
        std::string fb;
        Backgammon::Panel panel;
        std::string shown;
        bool downloads;
    };
    // Only an id followed by ":on" asks for the social picture; without the mark or with ":off"
    // the own avatar is shown. With ":on" the User and Opponent panels stay on the default and
    // download nothing, while Other shows the default until the picture arrives.
    const std::vector<Row> rows = {
        { "", Backgammon::Panel::Other, "Images/avatar/avatar_03", false },
        { "12", Backgammon::Panel::Other, "Images/avatar/avatar_03", false },
        { "1234:off", Backgammon::Panel::Other, "Images/avatar/avatar_03", false },
        { "1234:on", Backgammon::Panel::User, "Images/avatar/avatar_00", false },
        { "1234:on", Backgammon::Panel::Opponent, "Images/avatar/avatar_00", false },
        { "1234:on", Backgammon::Panel::Other, "Images/avatar/avatar_00", true },
    };
    for (const Row& row : rows) {
        profile.fb = row.fb;
        // Cleared for each row so that the count belongs to this row alone; after the loop only
        // the last row's request is left.
        requested.clear();
        Backgammon::LoadAvatar(&profile, image, row.panel);
        EXPECT_EQ(Shown(), row.shown) << row.fb;
        EXPECT_EQ(requested.size(), row.downloads ? 1u : 0u) << row.fb;
    }
    // The bar in the token is escaped as %7C, since it may not stand unescaped in an address.
    EXPECT_EQ(requested.front(),
        "https://pictures.test/1234/picture?type=square&height=256&width=256&access_token=app%7Csecret");
    Answer(200, PictureBytes(400, 300));
    const render::Sprite& picture = image->OverrideSprite();
    // Rows count from the top, so a 256 square at the bottom of a picture 300 high starts at 300 -
    // 256 = 44.
    EXPECT_EQ(picture.region, (render::Rect{ 0, 44, 256, 256 })) << "the square at the lower-left corner";
    EXPECT_EQ(picture.pivot, (render::Vec2{ 0, 1 }));

    Backgammon::LoadAvatar(nullptr, image);
    EXPECT_EQ(Shown(), "Images/avatar/avatar_00");
    // The last argument names the avatar to show when there is no profile.
    Backgammon::LoadAvatar(nullptr, image, Backgammon::Panel::Other, "avatar_07");
    EXPECT_EQ(Shown(), "Images/avatar/avatar_07");
}

TEST_F(BackgammonTest, AFailedOrRefusedDownloadFallsBackAndALateOneChangesNothing)
{
    DatabaseEntities::Profile profile;
    profile.AvatarId = "05";
    profile.fb = "77:on";
    // An id that would change the address stays one path segment.
    profile.fb = "../me?x=1:on";
    Backgammon::LoadAvatar(&profile, image);
    // Zero is the position of the match, so the address must begin with this text. The slash,
    // question mark and equals sign are all escaped.
    EXPECT_EQ(requested.back().find("https://pictures.test/..%2Fme%3Fx%3D1/picture?"), 0u);
    Answer(404, "");
    // A failed download falls back to the player's own avatar, not to the default shown while
    // waiting.
    EXPECT_EQ(Shown(), "Images/avatar/avatar_05");

    std::string huge = PictureBytes(8, 8);
    // One byte over the limit. The added bytes are zeros after a complete PNG, so the picture's
    // start is still valid and its size is what stands out.
    huge.resize(Backgammon::MAX_PICTURE_BYTES + 1);
    // A header that claims a picture too large to decode.
    std::string giant = PictureBytes(8, 8);
    // Bytes 16 to 19 of a PNG hold the width, highest byte first. Setting the second to 1 turns 8
    // into 65536 + 8 = 65544.
    giant[16] = 0x00;
    giant[17] = 0x01;
    for (const std::string& body : { huge, giant, std::string("not a picture") }) {
        Backgammon::LoadAvatar(&profile, image);
        // All three arrive with status 200, so success of the request alone must not be enough to
        // show a picture.
        Answer(200, body);
        EXPECT_EQ(Shown(), "Images/avatar/avatar_05");
    }

    // A newer request wins over an older download that ends later.
    Backgammon::LoadAvatar(&profile, image);
    profile.fb = "";
    // This request needs no download, yet it still has to cancel the older one; otherwise the
    // answer below would replace the avatar.
    Backgammon::LoadAvatar(&profile, image);
    Answer(200, PictureBytes(100, 80));
    EXPECT_EQ(Shown(), "Images/avatar/avatar_05");

    // The image is gone before its picture arrives.
    profile.fb = "77:on";
    Backgammon::LoadAvatar(&profile, image);
    image->Object().Destroy();
    // Nothing is compared here: the completion must simply find the image gone and leave it alone.
    Answer(200, PictureBytes(100, 80));
}

TEST_F(BackgammonTest, PicturesAreCroppedToASquareOfAtMost256)
{
    // The side is the shorter edge, at most 256: 400 by 300 gives 256, while 100 by 80 gives 80
    // and is not enlarged.
    EXPECT_EQ(Backgammon::SocialPictureSprite(render::Texture::Create(400, 300, "a")).Size(),
        (render::Vec2{ 256, 256 }));
    EXPECT_EQ(Backgammon::SocialPictureSprite(render::Texture::Create(100, 80, "b")).Size(),
        (render::Vec2{ 80, 80 }));
    EXPECT_FALSE(Backgammon::SocialPictureSprite(nullptr));
}

TEST_F(BackgammonTest, ACanvasIsMadeOnceByName)
{
    ui::Canvas& first = Backgammon::CreateCanvasIfNotFound("AdsCanvas", ui::Persistence::KeepAcrossScenes);
    ui::Canvas& second = Backgammon::CreateCanvasIfNotFound("AdsCanvas", ui::Persistence::KeepAcrossScenes);
    // The second call finds the canvas by its name and returns the same object, so callers share
    // it and must not treat it as their own.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.SortOrder(), 9999);
    EXPECT_TRUE(first.Object().IsPersistent());
}

} // namespace
