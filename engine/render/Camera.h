#pragma once
// A view into the scene. Its object's transform places it: it looks along
// its forward (+Z) axis with its up (+Y) axis up.
//
// The main camera (the player's, which the game steers and aims with) is the
// first active, enabled camera in scene order whose `main` flag is set, or,
// when none is, the first active, enabled camera. The renderer draws from the
// view camera: of the active, enabled cameras the one of highest `depth`,
// the main camera among equals. So a menu or cut-scene camera of higher depth
// takes over the view while it is on without becoming the player's camera,
// and the player's camera has the view again once it is switched off.

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/math/Ray.h"

namespace hush {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.05f;
  float farClip = 100.0f;
  bool main = false;
  int depth = 0;                                  // the highest active one draws the view
  Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};  // sRGB

  static Camera* mainCamera(const World& world);
  static Camera* viewCamera(const World& world);

  ~Camera() override;
  void onEnable() override;
  void onDisable() override;

  // Width over height of the screen it draws to.
  float aspect() const;
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;

  // Viewport points are (x, y) in 0..1 from the bottom-left of the view;
  // (0.5, 0.5) is its centre. z is ignored. The ray starts on the near plane.
  Ray viewportPointToRay(const Vec3& viewportPoint) const;
  // Screen points are pixels from the bottom-left.
  Ray screenPointToRay(const Vec3& screenPoint) const;
  // (x, y) in viewport units, z the distance in front of the camera.
  Vec3 worldToViewportPoint(const Vec3& world) const;
  Vec3 worldToScreenPoint(const Vec3& world) const;
};

}  // namespace hush
