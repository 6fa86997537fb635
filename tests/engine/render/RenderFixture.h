/*
 * Tests derive from the fixture, fill the world through the add helpers, then call frame, which
 * steps the world and hands back a picture for luminance and pixel to sample. The helpers return
 * references to the new components, so a test can change a material, a light or an enabled flag
 * between two frames and compare the pictures.
 */
#pragma once
// A world with an offscreen renderer and helpers to build small scenes and
// read back pixels.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace hush::test {

class RenderFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  void SetUp() override {
    render::RenderSystem::Options o;
    o.width = kWidth;
    o.height = kHeight;
    o.offscreen = true;
    system = &world.addSystem<render::RenderSystem>(o);
    world.setScreen({kWidth, kHeight, 96});
  }

  Camera& addCamera(const Vec3& position, const Vec3& euler = {0, 0, 0}) {
    SceneObject& o = world.createObject("Camera");
    o.transform().setPosition(position);
    o.transform().setEulerAngles(euler);
    Camera& c = o.addComponent<Camera>();
    c.main = true;
    return c;
  }

  // The scale is local, so under a scaled parent the box's size is also multiplied by the
  // parent's.
  MeshRenderer& addBox(const std::string& name, const Vec3& position, const Vec3& scale, const Color& color,
                       SceneObject* parent = nullptr) {
    SceneObject& o = world.createObject(name, parent);
    o.transform().setPosition(position);
    o.transform().setLocalScale(scale);
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.primitive = primitives::Shape::Box;
    r.material.baseColor = color;
    return r;
  }

  RenderSettings& addSettings(const Color& ambient) {
    RenderSettings& s = world.createObject("Settings").addComponent<RenderSettings>();
    s.ambientColor = ambient;
    return s;
  }

  // Scene changes show only after this step, which also moves time on by 1/60 s.
  std::shared_ptr<Image> frame() {
    world.step(1 / 60.f);
    return system->capture();
  }

  // Weighs the stored sRGB bytes without converting them to linear light: white gives 1, pure
  // green 0.7152.
  static float luminance(const Image& img, int x, int y) {
    const std::uint8_t* p = img.at(x, y);
    return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f;
  }
  static Color pixel(const Image& img, int x, int y) {
    const std::uint8_t* p = img.at(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }

  World world;
  // Owned by the world; null until SetUp has run.
  render::RenderSystem* system = nullptr;
};

}  // namespace hush::test
