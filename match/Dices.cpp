// Faces, skins and rings of a pair of dice.
#include "match/Dices.h"

#include "platform/render/Resources.h"

namespace {

// Draws the faces of a side's two dice and hands out their rings and bodies. FindParts looks up
// the children once and keeps handles, so the die objects must be set before it runs. ShowNumber
// stores a number and draws it, ShowFace only draws, and SetSkin redraws the stored numbers.
engine::SceneObject* Find(const engine::Handle<engine::SceneObject>& die, const char* child)
{
    return die ? die->FindChild(child) : nullptr;
}

} // namespace

void Dices::Wake()
{
    FindParts();
}

void Dices::FindParts()
{
    engine::SceneObject* const primary = Find(primaryDice, "Body");
    engine::SceneObject* const secondary = Find(secondaryDice, "Body");
    primaryDiceBody = primary != nullptr ? primary->GetComponent<render::SpriteRenderer>() : nullptr;
    secondaryDiceBody = secondary != nullptr ? secondary->GetComponent<render::SpriteRenderer>() : nullptr;
    primaryDiceRingOne = Find(primaryDice, "ring_one");
    primaryDiceRingTwo = Find(primaryDice, "ring_two");
    secondaryDiceRingOne = Find(secondaryDice, "ring_one");
    secondaryDiceRingTwo = Find(secondaryDice, "ring_two");
}

render::Sprite Dices::FaceSprite(int number) const
{
    if (number < 1 || number > 6) {
        return {};
    }
    // A strip needs room for six faces, 768 pixels; face 4 starts at 3 * 128 = 384. A narrower or
    // missing skin uses the separate board pictures.
    if (skin && skin->Width() >= 6 * FACE_PIXELS) {
        const render::Rect face{ static_cast<float>((number - 1) * FACE_PIXELS), 0, FACE_PIXELS,
            FACE_PIXELS };
        return render::Sprite::FromRegion(skin, face, { 0.5f, 0.5f });
    }
    return render::Resources::Shared().LoadSprite("Images/board/dice_" + std::to_string(number));
}

void Dices::ShowNumber(Die die, int number)
{
    numbers[Index(die)] = number;
    ShowFace(die, number);
}

void Dices::ShowFace(Die die, int number)
{
    const engine::Handle<render::SpriteRenderer>& body
        = die == Die::Primary ? primaryDiceBody : secondaryDiceBody;
    if (render::SpriteRenderer* sprite = body.Get()) {
        // The size is read before the sprite changes and set again afterwards, so faces from
        // pictures of different sizes fill the same area.
        const render::Vec2 size = sprite->Size();
        sprite->SetSprite(FaceSprite(number));
        sprite->SetSize(size);
    }
}

void Dices::SetSkin(std::shared_ptr<render::Texture> texture)
{
    skin = std::move(texture);
    // Index 1 is the primary die and 0 the secondary, as in Index.
    ShowFace(Die::Primary, numbers[1]);
    ShowFace(Die::Secondary, numbers[0]);
}

engine::SceneObject* Dices::Ring(Die die, int ring) const
{
    if (die == Die::Primary) {
        return ring == 1 ? primaryDiceRingOne.Get() : primaryDiceRingTwo.Get();
    }
    return ring == 1 ? secondaryDiceRingOne.Get() : secondaryDiceRingTwo.Get();
}

engine::SceneObject* Dices::Body(Die die) const
{
    const engine::Handle<render::SpriteRenderer>& body
        = die == Die::Primary ? primaryDiceBody : secondaryDiceBody;
    return body ? &body->Object() : nullptr;
}
