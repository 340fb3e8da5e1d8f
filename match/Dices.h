// One side's pair of dice on the board: the primary and secondary die with their shadows, each
// die's face ("Body") and its two highlight rings ("ring_one", "ring_two"), and the side's skin,
// a strip of the six faces.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/render/Sprite.h"
#include "platform/render/world/SpriteRenderer.h"

class Dices : public engine::Component {
public:
    static constexpr int FACE_PIXELS = 128;

    enum class Die { Secondary, Primary };
    // Shows the number on the die's face; the number stays the die's face until changed.
    void ShowNumber(Die die, int number);
    int Number(Die die) const { return numbers[Index(die)]; }
    // Shows a face for a moment without changing the die's number (while the dice tumble).
    void ShowFace(Die die, int number);
    void SetSkin(std::shared_ptr<render::Texture> texture);
    const std::shared_ptr<render::Texture>& Skin() const { return skin; }
    render::Sprite FaceSprite(int number) const;
    engine::SceneObject* Ring(Die die, int ring) const;
    engine::SceneObject* Body(Die die) const;
    // Finds the faces and rings under the two dice (also when the component wakes).
    void FindParts();

    engine::Handle<engine::SceneObject> primaryDice;
    engine::Handle<engine::SceneObject> primaryShadow;
    engine::Handle<engine::SceneObject> secondaryDice;
    engine::Handle<engine::SceneObject> secondaryShadow;
    std::string diceRollOpponent = "dice_roll_opponent";
    std::string diceRollHost = "dice_roll_host";
    engine::Handle<render::SpriteRenderer> primaryDiceBody;
    engine::Handle<render::SpriteRenderer> secondaryDiceBody;
    engine::Handle<engine::SceneObject> primaryDiceRingOne;
    engine::Handle<engine::SceneObject> primaryDiceRingTwo;
    engine::Handle<engine::SceneObject> secondaryDiceRingOne;
    engine::Handle<engine::SceneObject> secondaryDiceRingTwo;

protected:
    void Wake() override;

private:
    static std::size_t Index(Die die) { return die == Die::Primary ? 1 : 0; }

    std::shared_ptr<render::Texture> skin;
    std::array<int, 2> numbers{ 1, 1 };
};
