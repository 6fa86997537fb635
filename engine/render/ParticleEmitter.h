#pragma once
// A small emitter of camera-facing billboards (muzzle flashes, sparks, dust).
// Play() emits a burst of `burstCount` particles and keeps emitting `rate`
// per second for `duration` seconds (forever while `loop`). Particles move
// at `speed` within a cone of `spreadAngle` degrees about the object's
// forward axis, and fade and grow from the start to the end values.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/level/Image.h"
#include "engine/math/Math.h"

namespace hush {

class ParticleEmitter : public Component {
 public:
  int burstCount = 10;
  float rate = 0.0f;
  float duration = 0.1f;
  bool loop = false;
  bool playOnEnable = false;
  float lifetime = 0.12f;
  float speed = 2.0f;
  float spreadAngle = 25.0f;
  float startSize = 0.12f;
  float endSize = 0.3f;
  Color startColor{1.0f, 0.8f, 0.4f, 1.0f};  // sRGB
  Color endColor{1.0f, 0.3f, 0.05f, 0.0f};
  bool additive = true;
  std::shared_ptr<Image> texture;  // null: a soft round spot
  int maxParticles = 256;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }

  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
  };
  const std::vector<Particle>& particles() const { return particles_; }
  // Advances the simulation; the world calls it every frame.
  void simulate(float dt);

 protected:
  void onEnable() override;
  void onDisable() override;
  void onFrame() override { simulate(deltaTime()); }

 private:
  void emit(int count);
  std::vector<Particle> particles_;
  bool playing_ = false;
  float playTime_ = 0.0f;
  float emitDebt_ = 0.0f;
};

}  // namespace hush
