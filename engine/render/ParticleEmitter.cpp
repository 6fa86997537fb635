/*
 * Keeps a list of live particles that grows by bursts and by a steady rate, and shrinks as they
 * reach their lifetime. Starting resets the clock and the emission debt, then emits the burst;
 * each simulation step moves and removes particles first and emits afterwards. Stopping ends only
 * the emission, so particles already in flight live out their time.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderLists.h"

namespace hush {

void ParticleEmitter::Play() {
  playing_ = true;
  playTime_ = 0.0f;
  emitDebt_ = 0.0f;
  emit(burstCount);
}

void ParticleEmitter::Stop() { playing_ = false; }

void ParticleEmitter::onEnable() {
  render::RenderLists::enlist(*this);
  if (playOnEnable) Play();
}

void ParticleEmitter::onDisable() { render::RenderLists::delist(*this); }

void ParticleEmitter::emit(int count) {
  Random& rng = world().random();
  const Transform& t = transform();
  // The angle is the cone's full width, so half of it goes to the tangent: 25 degrees gives
  // tan(12.5), about 0.22. The clamp keeps the half angle at 85 or less, well short of 90 where
  // the tangent blows up.
  const float spread = std::tan(0.5f * std::clamp(spreadAngle, 0.0f, 170.0f) * math::kDegToRad);
  // Particles over the cap are dropped, not saved for later.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    const Vec2 d = rng.insideUnitCircle() * spread;
    const Vec3 local = glm::normalize(Vec3(d.x, d.y, 1.0f));
    Particle p;
    p.position = t.position();
    p.velocity = t.rotation() * local * speed * rng.range(0.6f, 1.0f);
    p.lifetime = lifetime * rng.range(0.7f, 1.0f);
    particles_.push_back(p);
  }
}

void ParticleEmitter::simulate(float dt) {
  for (Particle& p : particles_) {
    p.age += dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  playTime_ += dt;
  // The step that reaches the duration emits nothing more.
  if (!loop && playTime_ >= duration) {
    playing_ = false;
    return;
  }
  // Carries the fraction of a particle between frames, so the rate holds at any frame rate. At 80
  // per second and dt 0.02 the debt is 1.6: one is emitted and 0.6 stays, and the next step's 2.2
  // emits two.
  emitDebt_ += rate * dt;
  const int n = static_cast<int>(emitDebt_);
  emitDebt_ -= static_cast<float>(n);
  if (n > 0) emit(n);
}

HUSH_REGISTER_TYPES(registerParticleEmitterTypes) {
  registry.component<ParticleEmitter>("ParticleEmitter")
      .field("burstCount", &ParticleEmitter::burstCount)
      .field("rate", &ParticleEmitter::rate)
      .field("duration", &ParticleEmitter::duration)
      .field("loop", &ParticleEmitter::loop)
      .field("playOnEnable", &ParticleEmitter::playOnEnable)
      .field("lifetime", &ParticleEmitter::lifetime)
      .field("speed", &ParticleEmitter::speed)
      .field("spreadAngle", &ParticleEmitter::spreadAngle)
      .field("startSize", &ParticleEmitter::startSize)
      .field("endSize", &ParticleEmitter::endSize)
      .field("startColor", &ParticleEmitter::startColor)
      .field("endColor", &ParticleEmitter::endColor)
      .field("additive", &ParticleEmitter::additive)
      .field("texture", &ParticleEmitter::texture)
      .field("maxParticles", &ParticleEmitter::maxParticles)
      .op("Play", &ParticleEmitter::Play)
      .op("Stop", &ParticleEmitter::Stop);
}

}  // namespace hush
