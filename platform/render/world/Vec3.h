// A point or scale in the game world (x right, y up, z towards the viewer's back).
#pragma once

namespace render {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3 operator+(const Vec3& o) const { return { x + o.x, y + o.y, z + o.z }; }
    Vec3 operator-(const Vec3& o) const { return { x - o.x, y - o.y, z - o.z }; }
    Vec3 operator*(float f) const { return { x * f, y * f, z * f }; }
    bool operator==(const Vec3&) const = default;
};

} // namespace render
