#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "RenderFixture.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"

using namespace hush;
using hush::test::RenderFixture;

namespace {

class RenderSceneTest : public RenderFixture {
 protected:
  // A grey wall 4 m in front of the camera, a spot light on the camera.
  Light& wallWithFlashlight() {
    addCamera({0, 1.5f, 0});
    addBox("Wall", {0, 1.5f, 4}, {10, 6, 0.2f}, {0.8f, 0.8f, 0.8f});
    addSettings({0.02f, 0.02f, 0.02f});
    SceneObject& lamp = world.createObject("Flashlight", world.find("/Camera"));
    lamp.transform().setLocalPosition({0, 0, 0});
    Light& l = lamp.addComponent<Light>();
    l.type = LightType::Spot;
    l.spotAngle = 40;
    l.range = 15;
    l.intensity = 3;
    l.shadows = true;
    return l;
  }
};

TEST_F(RenderSceneTest, SpotLightLightsTheCentreOfItsConeAndNothingOutsideIt) {
  Light& l = wallWithFlashlight();
  auto lit = frame();
  l.setEnabled(false);
  auto dark = frame();
  const float litCentre = luminance(*lit, kWidth / 2, kHeight / 2);
  const float darkCentre = luminance(*dark, kWidth / 2, kHeight / 2);
  EXPECT_GT(litCentre, 0.4f);
  EXPECT_LT(darkCentre, 0.1f);
  // The corner lies outside a 40 degree cone: as dark as without the light.
  EXPECT_NEAR(luminance(*lit, 2, 2), luminance(*dark, 2, 2), 0.02f);
}

TEST_F(RenderSceneTest, ObjectBetweenSpotLightAndWallCastsAShadow) {
  Light& l = wallWithFlashlight();
  // The lamp sits off to the right, so a post in front of it shades part of
  // the wall that the camera can see beside the post.
  l.object().transform().setLocalPosition({0.8f, 0, 0});
  l.spotAngle = 60;
  auto open = frame();
  addBox("Post", {0.6f, 1.5f, 2.0f}, {0.2f, 3, 0.2f}, {0.8f, 0.8f, 0.8f});
  auto shaded = frame();
  int darker = 0;
  for (int x = 0; x < kWidth; ++x)
    if (luminance(*shaded, x, kHeight / 2) + 0.15f < luminance(*open, x, kHeight / 2)) ++darker;
  // More darkened columns than the post itself covers: the shadow beside it.
  const int postColumns =
      static_cast<int>(0.2f / (2.0f * 2.0f * std::tan(30.0f * math::kDegToRad) * kWidth / kHeight) * kWidth) + 2;
  EXPECT_GT(darker, postColumns);
}

// The shadow map of the frame before is kept while the light and its casters
// stay put, and drawn again as soon as anything it sees changes; either way
// the picture is the one a map drawn afresh gives.
TEST_F(RenderSceneTest, ShadowMapIsKeptOnlyWhileNothingItSeesChanges) {
  Light& l = wallWithFlashlight();
  l.object().transform().setLocalPosition({0.8f, 0, 0});
  l.spotAngle = 60;
  MeshRenderer& post = addBox("Post", {0.6f, 1.5f, 2.0f}, {0.2f, 3, 0.2f}, {0.8f, 0.8f, 0.8f});
  render::Renderer& renderer = system->renderer();
  const auto drawnAfresh = [&] {
    renderer.keepStillShadowMap = false;
    auto img = frame();
    EXPECT_FALSE(renderer.stats().shadowMapKept);
    renderer.keepStillShadowMap = true;
    return img;
  };
  auto first = frame();
  EXPECT_FALSE(renderer.stats().shadowMapKept);
  auto still = frame();
  EXPECT_TRUE(renderer.stats().shadowMapKept);
  EXPECT_EQ(still->pixels(), first->pixels());

  const auto movePost = [&] { post.transform().setPosition({0.4f, 1.5f, 2.0f}); };
  const auto turnLight = [&] { l.object().transform().setLocalEulerAngles({0, -3, 0}); };
  const auto moveLight = [&] { l.object().transform().setLocalPosition({0.9f, 0, 0}); };
  const auto addPost = [&] { addBox("Second Post", {-0.2f, 1.5f, 2.5f}, {0.2f, 3, 0.2f}, {1, 1, 1}); };
  const auto reshapePost = [&] { post.primitive = primitives::Shape::Sphere; };
  const auto removePost = [&] { post.setEnabled(false); };
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"a caster moves", movePost},
      {"the light turns", turnLight},
      {"the light moves", moveLight},
      {"a caster appears", addPost},
      {"a caster takes another mesh", reshapePost},
      {"a caster is switched off", removePost},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    const auto before = frame();
    EXPECT_TRUE(renderer.stats().shadowMapKept);
    change();
    const auto after = frame();
    EXPECT_FALSE(renderer.stats().shadowMapKept);
    EXPECT_NE(after->pixels(), before->pixels());
    EXPECT_EQ(after->pixels(), drawnAfresh()->pixels());
  }
}

TEST_F(RenderSceneTest, PointAndDirectionalLightsLightFacingSurfaces) {
  addCamera({0, 1.5f, 0});
  addBox("Wall", {0, 1.5f, 4}, {10, 6, 0.2f}, {0.8f, 0.8f, 0.8f}).material.specular = 0;
  addSettings({0, 0, 0});
  auto none = frame();
  SceneObject& p = world.createObject("Bulb");
  p.transform().setPosition({0, 1.5f, 3});
  Light& point = p.addComponent<Light>();
  point.range = 5;
  auto withPoint = frame();
  point.setEnabled(false);
  SceneObject& s = world.createObject("Sun");
  s.transform().setEulerAngles({0, 0, 0});  // shining along +Z, onto the wall's front
  Light& sun = s.addComponent<Light>();
  sun.type = LightType::Directional;
  auto withSun = frame();
  EXPECT_LT(luminance(*none, kWidth / 2, kHeight / 2), 0.02f);
  EXPECT_GT(luminance(*withPoint, kWidth / 2, kHeight / 2), 0.3f);
  EXPECT_GT(luminance(*withSun, kWidth / 2, kHeight / 2), 0.5f);
  // A point light falls off with distance; the sun does not.
  EXPECT_LT(luminance(*withPoint, 2, kHeight / 2), luminance(*withPoint, kWidth / 2, kHeight / 2));
  EXPECT_NEAR(luminance(*withSun, 2, kHeight / 2), luminance(*withSun, kWidth / 2, kHeight / 2), 0.03f);
}

// Which lights reach an object is measured to its turned and stretched box,
// not its bounding sphere: a bulb by the far end of a long, rotated wall
// still lights that end although the wall's centre lies well out of range.
TEST_F(RenderSceneTest, BulbNearTheEndOfALongRotatedWallLightsThatEnd) {
  addSettings({0, 0, 0});
  MeshRenderer& wall = addBox("Wall", {0, 1.5f, 0}, {20, 6, 0.2f}, {0.8f, 0.8f, 0.8f});
  wall.material.specular = 0;
  wall.transform().setEulerAngles({0, 30, 0});
  const Mat4 model = wall.transform().localToWorld();
  const Vec3 end = Vec3(model * Vec4(-0.45f, 0, 0, 1));
  const Vec3 out = -glm::normalize(Vec3(model[2]));  // the face towards the camera
  addCamera(end + out * 3.0f, {0, 30, 0});
  auto dark = frame();
  SceneObject& bulb = world.createObject("Bulb");
  bulb.transform().setPosition(end + out * 1.0f);
  Light& light = bulb.addComponent<Light>();
  light.range = 3;
  ASSERT_GT(glm::length(wall.transform().position() - bulb.transform().position()), 8.0f);
  auto lit = frame();
  EXPECT_LT(luminance(*dark, kWidth / 2, kHeight / 2), 0.02f);
  EXPECT_GT(luminance(*lit, kWidth / 2, kHeight / 2), 0.3f);
}

TEST_F(RenderSceneTest, OutlineSurroundsTheObjectAndItsChildrenOnlyWhileOn) {
  addCamera({0, 0, -5});
  RenderSettings& s = addSettings({1, 1, 1});
  s.ambientIntensity = 0.5f;
  MeshRenderer& box = addBox("Crate", {-0.6f, 0, 0}, {1, 1, 1}, {0.3f, 0.3f, 0.3f});
  addBox("Lid", {1.2f, 0, 0}, {1, 1, 1}, {0.3f, 0.3f, 0.3f}, &box.object());
  Outline& outline = box.object().addComponent<Outline>();
  outline.width = 60;  // about 7 pixels at this size
  outline.color = {0, 1, 0};
  outline.setEnabled(false);
  auto off = frame();
  outline.setEnabled(true);
  auto on = frame();

  auto greenCount = [&](const Image& img) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const Color c = pixel(img, x, y);
        if (c.g > 0.9f && c.r < 0.1f && c.b < 0.1f) ++n;
      }
    return n;
  };
  EXPECT_EQ(greenCount(*off), 0);
  EXPECT_GT(greenCount(*on), 100);
  // The faces themselves keep their colour; the outline is only around them.
  EXPECT_EQ(pixel(*on, kWidth / 2 - 15, kHeight / 2), pixel(*off, kWidth / 2 - 15, kHeight / 2));
  // Around the child (right) as well as the parent (left): green on both outer edges.
  auto greenInColumnRange = [&](const Image& img, int x0, int x1) {
    for (int x = x0; x < x1; ++x) {
      const Color c = pixel(img, x, kHeight / 2);
      if (c.g > 0.9f && c.r < 0.1f) return true;
    }
    return false;
  };
  EXPECT_TRUE(greenInColumnRange(*on, 0, kWidth / 2 - 10));
  EXPECT_TRUE(greenInColumnRange(*on, kWidth / 2 + 10, kWidth));
}

TEST_F(RenderSceneTest, FogFadesDistantSurfacesTowardsTheFogColour) {
  addCamera({0, 0, 0});
  MeshRenderer& wall = addBox("Far", {0, 0, 30}, {100, 100, 1}, {0, 0, 0});
  wall.material.emission = {1, 1, 1};
  RenderSettings& s = addSettings({0, 0, 0});
  s.fogColor = {0.2f, 0.3f, 0.4f};
  s.fogDensity = 0.2f;
  auto clear = frame();
  s.fog = true;
  auto fogged = frame();
  EXPECT_GT(luminance(*clear, kWidth / 2, kHeight / 2), 0.95f);
  const Color c = pixel(*fogged, kWidth / 2, kHeight / 2);
  EXPECT_NEAR(c.r, 0.2f, 0.03f);
  EXPECT_NEAR(c.g, 0.3f, 0.03f);
  EXPECT_NEAR(c.b, 0.4f, 0.03f);
}

TEST_F(RenderSceneTest, LightingIsLinearAndWrittenAsSrgb) {
  // An unlit emissive surface of sRGB 0.5 must come out as 0.5, not darker
  // or lighter: colours go to linear space and back exactly once.
  addCamera({0, 0, 0});
  MeshRenderer& wall = addBox("Wall", {0, 0, 3}, {20, 20, 1}, {0, 0, 0});
  wall.material.emission = {0.5f, 0.5f, 0.5f};
  addSettings({0, 0, 0});
  auto img = frame();
  EXPECT_NEAR(pixel(*img, kWidth / 2, kHeight / 2).r, 0.5f, 0.01f);
}

TEST_F(RenderSceneTest, MaterialTextureTintsTheSurfaceAndChangesAreUploaded) {
  addCamera({0, 0, 0});
  MeshRenderer& wall = addBox("Wall", {0, 0, 3}, {20, 20, 1}, {1, 1, 1});
  addSettings({1, 1, 1});
  auto tex = std::make_shared<Image>(2, 2);
  for (auto& b : tex->pixels()) b = 255;
  for (int i = 0; i < 4; ++i) tex->at(i % 2, i / 2)[1] = 0;  // magenta
  tex->markChanged();
  wall.material.texture = tex;
  auto first = frame();
  for (int i = 0; i < 4; ++i) {
    std::uint8_t* p = tex->at(i % 2, i / 2);
    p[0] = 0;
    p[1] = 255;
    p[2] = 0;
  }
  tex->markChanged();
  auto second = frame();
  const Color a = pixel(*first, kWidth / 2, kHeight / 2), b = pixel(*second, kWidth / 2, kHeight / 2);
  EXPECT_GT(a.r, 0.9f);
  EXPECT_LT(a.g, 0.1f);
  EXPECT_LT(b.r, 0.1f);
  EXPECT_GT(b.g, 0.9f);
}

// A texture seen from far off shows the mean of its texels, taken in linear
// light (black and white average to sRGB 0.735, not 0.5), and its smaller
// levels follow when the image changes.
TEST_F(RenderSceneTest, MinifiedTextureShowsTheLinearMeanOfItsTexelsAndFollowsChanges) {
  addCamera({0, 0, 0});
  MeshRenderer& wall = addBox("Wall", {0, 0, 3}, {20, 20, 1}, {1, 1, 1});
  addSettings({1, 1, 1});
  auto tex = std::make_shared<Image>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = tex->at(x, y);
      p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
      p[3] = 255;
    }
  tex->markChanged();
  wall.material.texture = tex;
  wall.material.tiling = {64, 64};
  auto checkered = frame();
  for (auto& b : tex->pixels()) b = 40;
  tex->markChanged();
  auto dark = frame();
  for (const auto& [x, y] : {std::pair{kWidth / 2, kHeight / 2}, std::pair{kWidth / 2 + 7, kHeight / 2 - 5}}) {
    EXPECT_NEAR(pixel(*checkered, x, y).r, 0.735f, 0.03f) << x << "," << y;
    EXPECT_NEAR(pixel(*dark, x, y).r, 40 / 255.0f, 0.02f) << x << "," << y;
  }
}

// Behind a full-screen opaque quad (the intro video) the 3D view is not
// drawn, save now and then so that its shaders get built; anything that
// lets it show through draws it every frame.
TEST_F(RenderSceneTest, ViewIsDrawnOnlyNowAndThenWhileAnOpaqueQuadCoversTheScreen) {
  addCamera({0, 0, 0});
  addBox("Wall", {0, 0, 3}, {20, 20, 1}, {1, 1, 1});
  addSettings({1, 1, 1});
  frame();
  auto holed = std::make_shared<Image>(2, 2);
  for (auto& b : holed->pixels()) b = 255;
  holed->at(1, 1)[3] = 0;
  struct Cover {
    const char* what;
    Vec2 size;
    float alpha;
    std::shared_ptr<Image> texture;
    bool hides;
  };
  const float w = kWidth, h = kHeight;
  const Cover covers[] = {
      {"opaque, the whole screen", {w, h}, 1.0f, nullptr, true},
      {"translucent", {w, h}, 0.99f, nullptr, false},
      {"short of the right edge", {w - 1, h}, 1.0f, nullptr, false},
      {"a texture with a transparent texel", {w, h}, 1.0f, holed, false},
  };
  for (const Cover& c : covers) {
    SCOPED_TRACE(c.what);
    ui::UiDrawList list;
    const Vec2 corners[4] = {{0, c.size.y}, {0, 0}, {c.size.x, 0}, {c.size.x, c.size.y}};
    const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    list.addQuad(corners, uvs, {1, 1, 1, c.alpha}, c.texture);
    int drawn = 0;
    for (int i = 0; i < 60; ++i) {
      system->renderer().render(world, kWidth, kHeight, {&list});
      drawn += system->renderer().stats().triangles > 0 ? 1 : 0;
    }
    if (c.hides) {
      EXPECT_GE(drawn, 1);
      EXPECT_LE(drawn, 3);
    } else {
      EXPECT_EQ(drawn, 60);
    }
  }
}

TEST_F(RenderSceneTest, ParticlesOfAPlayedEmitterBrightenTheViewUntilTheyDie) {
  addCamera({0, 0, 0});
  addSettings({0, 0, 0});
  SceneObject& muzzle = world.createObject("Muzzle");
  muzzle.transform().setPosition({0, 0, 1});
  ParticleEmitter& e = muzzle.addComponent<ParticleEmitter>();
  e.speed = 0;
  e.startSize = e.endSize = 0.5f;
  e.startColor = e.endColor = {1, 0.8f, 0.4f, 1};
  e.lifetime = 0.1f;
  auto before = frame();
  e.Play();
  EXPECT_EQ(static_cast<int>(e.particles().size()), e.burstCount);
  auto during = frame();
  for (int i = 0; i < 10; ++i) world.step(1 / 60.f);
  EXPECT_TRUE(e.particles().empty());
  auto after = frame();
  EXPECT_LT(luminance(*before, kWidth / 2, kHeight / 2), 0.01f);
  EXPECT_GT(luminance(*during, kWidth / 2, kHeight / 2), 0.5f);
  EXPECT_LT(luminance(*after, kWidth / 2, kHeight / 2), 0.01f);
}

TEST_F(RenderSceneTest, UiListIsDrawnOnTopWithClippingAndStraightAlpha) {
  addCamera({0, 0, 0});
  MeshRenderer& wall = addBox("Wall", {0, 0, 3}, {20, 20, 1}, {0, 0, 0});
  wall.material.emission = {0, 0, 1};
  addSettings({0, 0, 0});
  world.step(1 / 60.f);
  ui::UiDrawList list;
  const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  const Vec2 full[4] = {{0, 60}, {0, 0}, {80, 0}, {80, 60}};  // top-left quarter
  list.addQuad(full, uv, {1, 0, 0, 1}, nullptr);
  list.setClip(true, {100, 80, 20, 20});
  const Vec2 big[4] = {{90, 120}, {90, 70}, {160, 70}, {160, 120}};
  list.addQuad(big, uv, {1, 1, 1, 0.5f}, nullptr);
  system->renderer().render(world, kWidth, kHeight, {&list});
  auto img = system->capture();
  EXPECT_EQ(pixel(*img, 10, 10), (Color{1, 0, 0, 1}));  // top-left: red
  EXPECT_LT(pixel(*img, 10, kHeight - 10).r, 0.05f);    // bottom-left: wall
  const Color half = pixel(*img, 110, 90);              // inside clip: half white over blue
  EXPECT_NEAR(half.r, 0.5f, 0.02f);
  EXPECT_NEAR(half.b, 1.0f, 0.02f);
  EXPECT_LT(pixel(*img, 95, 75).r, 0.05f);  // outside the clip rectangle
}

TEST_F(RenderSceneTest, ScreenshotRunWritesTheConfiguredFrameAsPng) {
  const auto path = std::filesystem::temp_directory_path() / "hush_render_screenshot_test.png";
  std::filesystem::remove(path);
  World w;
  render::RenderSystem::Options o;
  o.width = 64;
  o.height = 48;
  o.screenshotPath = path.string();
  o.screenshotFrame = 3;
  w.addSystem<render::RenderSystem>(o);
  SceneObject& cam = w.createObject("Camera");
  cam.addComponent<Camera>().backgroundColor = {0, 1, 0};
  w.step(1 / 60.f);
  w.step(1 / 60.f);
  EXPECT_FALSE(std::filesystem::exists(path));
  w.step(1 / 60.f);
  ASSERT_TRUE(std::filesystem::exists(path));
  auto img = Image::loadFile(path);
  EXPECT_EQ(img->width(), 64);
  EXPECT_EQ(img->height(), 48);
  EXPECT_EQ(img->at(5, 5)[1], 255);
  std::filesystem::remove(path);
}

TEST_F(RenderSceneTest, DeveloperOverlayIsHiddenByDefaultAndDrawsWhenShown) {
  addCamera({0, 0, 0});
  auto hidden = frame();
  EXPECT_FALSE(system->overlayVisible());
  system->setOverlayVisible(true);
  frame();
  auto shown = frame();
  int changed = 0;
  for (int y = 0; y < kHeight / 2; ++y)
    for (int x = 0; x < kWidth / 2; ++x) changed += pixel(*hidden, x, y) == pixel(*shown, x, y) ? 0 : 1;
  EXPECT_GT(changed, 50);
}

TEST_F(RenderSceneTest, ReducedRenderScaleStretchesTheViewOverTheWholeScreen) {
  addCamera({0, 0, 0});
  MeshRenderer& wall = addBox("Wall", {0, 0, 3}, {20, 20, 1}, {0, 0, 0});
  wall.material.emission = {0.5f, 0.5f, 0.5f};
  addSettings({0, 0, 0});
  auto full = frame();
  system->renderer().renderScale = 0.5f;
  auto half = frame();
  EXPECT_EQ(system->renderer().stats().sceneWidth, kWidth / 2);
  for (const auto& [x, y] : {std::pair{1, 1}, {kWidth / 2, kHeight / 2}, {kWidth - 2, kHeight - 2}})
    EXPECT_NEAR(pixel(*half, x, y).r, pixel(*full, x, y).r, 0.02f) << x << "," << y;
}

TEST_F(RenderSceneTest, F1ShowsAndHidesTheDeveloperOverlay) {
  InputSystem& input = world.addSystem<InputSystem>();
  addCamera({0, 0, 0});
  input.queue(InputEvent::keyDown(Key::F1));
  world.step(1 / 60.f);
  EXPECT_TRUE(system->overlayVisible());
  input.queue(InputEvent::keyUp(Key::F1));
  world.step(1 / 60.f);
  input.queue(InputEvent::keyDown(Key::F1));
  world.step(1 / 60.f);
  EXPECT_FALSE(system->overlayVisible());
}

TEST_F(RenderSceneTest, ScreenSizeFollowsTheRenderTarget) {
  world.setScreen({1, 1, 96});
  world.step(1 / 60.f);
  EXPECT_EQ(world.screen().width, kWidth);
  EXPECT_EQ(world.screen().height, kHeight);
}

}  // namespace

namespace {

// Until a scene's own shader variants are built, one that takes every light
// stands in for them: the first frames must look exactly like the later ones.
TEST_F(RenderSceneTest, FirstFramesDrawnBeforeTheShaderVariantsAreBuiltLookTheSame) {
  Light& flashlight = wallWithFlashlight();
  flashlight.object().transform().setLocalPosition({0.8f, 0, 0});  // the cone covers part of the wall
  // Out of the cone's reach, by the bulb; and one the bulb does not reach.
  addBox("Crate", {-2, 1.5f, 3.5f}, {0.6f, 0.6f, 0.6f}, {0.6f, 0.4f, 0.3f});
  addBox("Far crate", {2.2f, 2.5f, 3.8f}, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f});
  SceneObject& bulb = world.createObject("Bulb");
  bulb.transform().setPosition({-2, 1.5f, 3});
  Light& point = bulb.addComponent<Light>();
  point.range = 4;
  point.color = {1, 0.5f, 0.2f};
  SceneObject& sun = world.createObject("Sun");
  sun.transform().setEulerAngles({20, 10, 0});
  Light& directional = sun.addComponent<Light>();
  directional.type = LightType::Directional;
  directional.intensity = 0.2f;
  auto first = frame();
  const int builtAtFirst = system->renderer().stats().litVariants;
  for (int i = 0; i < 10; ++i) world.step(1 / 60.f);
  auto later = frame();
  EXPECT_LE(builtAtFirst, 2);  // the stand-in, and one of those it stood in for
  EXPECT_GT(system->renderer().stats().litVariants, builtAtFirst);
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) differing += std::abs(first->at(x, y)[c] - later->at(x, y)[c]) > 1;
  EXPECT_EQ(differing, 0);
  // The scene is lit by all three, so every kind of light went through the stand-in.
  EXPECT_GT(luminance(*first, kWidth / 2, kHeight / 2), 0.2f);
}

}  // namespace
