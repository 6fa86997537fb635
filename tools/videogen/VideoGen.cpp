// Makes the game's video clips. Deterministic: the same program writes the
// same files.
//
//   hush_videogen intro <out.ogv>             the title sequence: the game's
//                                             Persian title over a dark house
//   hush_videogen pattern <out.ogv> <seconds> a small test card with a tone,
//                                             for the video tests
//   hush_videogen stills <in.ogv> <folder>    every second's picture as a PNG,
//                                             decoded the way the game does
//
// The intro is rendered offscreen with the engine itself (SDL's offscreen
// video driver), so it needs no display.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/World.h"
#include "engine/media/TheoraDecoder.h"
#include "engine/media/VideoClip.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/text/UiText.h"
#include "game/text/RtlTextShaper.h"
#include "tools/videogen/OgvWriter.h"

using namespace hush;

namespace {

constexpr float kPi = 3.14159265358979f;

// Sound: a low drone that swells, wind noise, and a dull hit as the title appears.
std::vector<float> introSound(int rate, double seconds, double hitAt) {
  const int n = static_cast<int>(rate * seconds);
  std::vector<float> out(static_cast<std::size_t>(n));
  std::uint32_t seed = 12345;
  float wind = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / rate;
    // Rises over the first 3 s and falls over the last 1.5 s. For a 12.5 s clip it is back to 0.5
    // at 11.75 s.
    const float swell = std::min(1.0f, t / 3.0f) * std::min(1.0f, static_cast<float>(seconds - t) / 1.5f);
    // The 55 and 55.7 Hz sines drift in and out of step 0.7 times a second, which gives the drone
    // a slow beat.
    float s = 0.18f * std::sin(2 * kPi * 55.0f * t) + 0.12f * std::sin(2 * kPi * 55.7f * t) +
              0.05f * std::sin(2 * kPi * 110.3f * t);
    // A linear congruential step that relies on unsigned wraparound. The low bits of such a
    // generator repeat quickly, so the next line uses the upper 24, mapped to -1 up to just below
    // 1.
    seed = seed * 1664525u + 1013904223u;
    const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    wind = wind * 0.995f + white * 0.02f;
    s = s * swell + wind * (0.6f + 0.4f * std::sin(2 * kPi * 0.2f * t)) * swell;
    const float h = t - static_cast<float>(hitAt);
    // The sine starts from zero at the hit, so there is no click, and after one second about 5% of
    // its strength is left. The hit is added after the swell and is not scaled by it.
    if (h >= 0) s += 0.5f * std::exp(-h * 3.0f) * std::sin(2 * kPi * 41.0f * h);
    // Clamping before scaling keeps the output within -0.8 to 0.8.
    out[static_cast<std::size_t>(i)] = std::clamp(s, -1.0f, 1.0f) * 0.8f;
  }
  return out;
}

// Returns the renderer so that the caller can go on to change the material, as buildHouse does for
// the windows.
MeshRenderer& box(World& w, const char* name, Vec3 pos, Vec3 scale, Color color, Vec3 euler = {0, 0, 0}) {
  SceneObject& o = w.createObject(name);
  o.transform().setPosition(pos);
  o.transform().setEulerAngles(euler);
  o.transform().setLocalScale(scale);
  auto& r = o.addComponent<MeshRenderer>();
  r.primitive = primitives::Shape::Box;
  r.material.baseColor = color;
  r.material.specular = 0.05f;
  return r;
}

// Borrowed pointers to renderers that live in the World; makeIntro uses them to change the glow
// for each picture.
struct House {
  MeshRenderer* windows[2];
};

House buildHouse(World& w) {
  const Color wall{0.32f, 0.30f, 0.30f, 1}, roof{0.30f, 0.20f, 0.18f, 1};
  box(w, "Ground", {0, -0.05f, 0}, {60, 0.1f, 60}, {0.10f, 0.12f, 0.10f, 1});
  box(w, "House", {0, 2.0f, 8}, {8, 4, 6}, wall);
  box(w, "Roof L", {-2.1f, 5.1f, 8}, {5.0f, 0.3f, 6.6f}, roof, {0, 0, 35});
  box(w, "Roof R", {2.1f, 5.1f, 8}, {5.0f, 0.3f, 6.6f}, roof, {0, 0, -35});
  box(w, "Chimney", {2.4f, 6.2f, 9}, {0.7f, 2.0f, 0.7f}, roof);
  // The house is 6 deep around z 8, so its front lies at z 5. The door and windows, 0.1 deep
  // around 4.96, stand out from it instead of sharing its plane.
  box(w, "Door", {0, 1.1f, 4.96f}, {1.2f, 2.2f, 0.1f}, {0.07f, 0.05f, 0.04f, 1});
  box(w, "Garage", {6.5f, 1.5f, 8.5f}, {4, 3, 5}, {0.26f, 0.25f, 0.25f, 1});
  // Remainders vary the row without random numbers: tree 4 stands at x -3.8 and z 15.5 with a
  // height of 5, while its neighbours are 6 high.
  for (int i = 0; i < 6; ++i)
    box(w, "Tree", {-9.0f + i * 1.3f, 2.5f, 14.0f + (i % 3) * 1.5f}, {0.35f, 5.0f + (i % 2), 0.35f},
        {0.06f, 0.05f, 0.05f, 1});
  House h;
  for (int i = 0; i < 2; ++i) {
    MeshRenderer& win = box(w, "Window", {i == 0 ? -2.3f : 2.3f, 2.4f, 4.96f}, {1.1f, 1.0f, 0.1f}, {0, 0, 0, 1});
    // The base colour is black, so the window's look comes mainly from this emission.
    win.material.emission = {1.0f, 0.62f, 0.25f, 1};
    h.windows[i] = &win;
  }
  auto& settings = w.createObject("Settings").addComponent<RenderSettings>();
  settings.ambientColor = {0.16f, 0.18f, 0.28f, 1};
  settings.fog = true;
  // Equals the camera's background colour in makeIntro, so distant things fade into the sky.
  // Change both together.
  settings.fogColor = {0.05f, 0.06f, 0.11f, 1};
  settings.fogDensity = 0.045f;
  SceneObject& moon = w.createObject("Moon");
  moon.transform().setEulerAngles({35, -40, 0});
  auto& light = moon.addComponent<Light>();
  light.type = LightType::Directional;
  light.color = {0.55f, 0.62f, 0.9f, 1};
  light.intensity = 1.1f;
  return h;
}

// Hands back the group through the reference parameter, because the fade is done on the group's
// alpha and not on the text.
ui::UiText& buildTitle(World& w, int width, int height, ui::UiGroup*& group) {
  SceneObject& canvas = w.createObject("Canvas");
  canvas.addComponent<ui::Canvas>().referenceResolution = {static_cast<float>(width), static_cast<float>(height)};
  group = &canvas.addComponent<ui::UiGroup>();
  SceneObject& label = w.createObject("Title", &canvas);
  auto& r = label.addComponent<ui::RectTransform>();
  r.anchorMin = {0, 0.64f};
  r.anchorMax = {1, 0.98f};
  r.sizeDelta = {0, 0};
  auto& text = label.addComponent<ui::UiText>();
  // "Hush" in Persian: the sound one makes for silence.
  text.text = RtlTextShaper::FixTextForDisplay(std::string("هیس"), true);
  text.rightToLeft = true;
  // Tied to the picture height, so the title keeps its proportion: 64.8 at a height of 270.
  text.fontSize = static_cast<float>(height) * 0.24f;
  text.bold = true;
  text.alignment = ui::TextAlign::Center;
  text.verticalAlignment = ui::TextVerticalAlign::Middle;
  text.color = {0.85f, 0.12f, 0.10f, 1};
  return text;
}

// Clamps, then eases with zero slope at both ends, so motion and fades start and stop gently. An
// input of 0.25 gives about 0.156.
float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

int makeIntro(const std::string& out) {
  videogen::OgvWriter::Options o;
  o.width = 480;
  o.height = 270;
  o.fps = 12;
  o.quality = 36;
  const double seconds = 12.5, titleAt = 4.0;
  World world;
  render::RenderSystem::Options ro;
  ro.width = o.width;
  ro.height = o.height;
  ro.offscreen = true;
  auto& renderer = world.addSystem<render::RenderSystem>(ro);
  world.addSystem<ui::UiSystem>();
  world.setScreen({o.width, o.height, 96});
  House house = buildHouse(world);
  ui::UiGroup* titleGroup = nullptr;
  buildTitle(world, o.width, o.height, titleGroup);
  SceneObject& cam = world.createObject("Camera");
  auto& camera = cam.addComponent<Camera>();
  camera.main = true;
  camera.backgroundColor = {0.05f, 0.06f, 0.11f, 1};
  camera.fieldOfView = 50;

  videogen::OgvWriter writer(o);
  // Adding 0.5 rounds to the nearest whole picture: 12.5 s at 12 a second makes 150.
  const int frames = static_cast<int>(seconds * o.fps + 0.5);
  for (int f = 0; f < frames; ++f) {
    const float t = static_cast<float>(f) / o.fps;
    // A slow push towards the house, rising a little.
    const float u = smooth(t / static_cast<float>(seconds));
    // Moves from (-1.5, 1.6, -9) towards (0, 2.2, -5) while the sideways turn of 4 degrees shrinks
    // to nothing, so the view ends up facing the house squarely.
    cam.transform().setPosition({-1.5f + 1.5f * u, 1.6f + 0.6f * u, -9.0f + 4.0f * u});
    cam.transform().setEulerAngles({-4.0f - 3.0f * u, 4.0f - 4.0f * u, 0});
    // One window burns steady, the other flickers like a failing lamp.
    house.windows[0]->material.emissionIntensity = 0.8f;
    // Dims single pictures, 3, 20, 37 and so on, and 11, 40, 69 and so on. As 17 and 29 share no
    // factor, the joint pattern repeats after 493 pictures, longer than the clip.
    house.windows[1]->material.emissionIntensity = (f % 17 == 3 || f % 29 == 11) ? 0.1f : 0.7f;
    // Fades in from 4 to 6 s and out from 11 to 12.2 s, so the title is gone shortly before the
    // clip ends.
    titleGroup->alpha = smooth((t - static_cast<float>(titleAt)) / 2.0f) *
                        (1.0f - smooth((t - static_cast<float>(seconds) + 1.5f) / 1.2f));
    // The step follows the changes above and comes before the capture, so the picture shows them.
    // Its length is one picture's time and not the clock's, so rendering speed does not affect the
    // result.
    world.step(1.0f / o.fps);
    writer.addPicture(*renderer.capture());
  }
  // The whole sound can follow the pictures in one piece, since finish() interleaves the pages by
  // time. introSound makes one channel, which matches the default soundChannels.
  writer.addSound(introSound(o.soundRate, seconds, titleAt));
  return writer.finish(out) ? 0 : 1;
}

// Left half red, right half blue, with a white bar that crosses the picture
// once a second; a 440 Hz tone.
int makePattern(const std::string& out, double seconds) {
  videogen::OgvWriter::Options o;
  o.width = 64;
  o.height = 48;
  o.fps = 8;
  o.quality = 20;
  o.soundRate = 8000;
  videogen::OgvWriter writer(o);
  const int frames = static_cast<int>(seconds * o.fps + 0.5);
  Image img(o.width, o.height);
  for (int f = 0; f < frames; ++f) {
    // Moves 8 pixels per picture, the bar's own width, and starts over each second: picture 11 has
    // the bar at x 24 to 31. It occupies just the rows from 40 down.
    const int bar = (f % o.fps) * o.width / o.fps;
    for (int y = 0; y < o.height; ++y)
      for (int x = 0; x < o.width; ++x) {
        std::uint8_t* p = img.at(x, y);
        const bool white = y >= 40 && x >= bar && x < bar + 8;
        p[0] = white ? 255 : (x < o.width / 2 ? 220 : 20);
        p[1] = white ? 255 : 20;
        p[2] = white ? 255 : (x < o.width / 2 ? 20 : 220);
        p[3] = 255;
      }
    writer.addPicture(img);
  }
  std::vector<float> tone(static_cast<std::size_t>(seconds * o.soundRate));
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * std::sin(2 * kPi * 440.0f * i / o.soundRate);
  writer.addSound(tone);
  return writer.finish(out) ? 0 : 1;
}

int writeStills(const std::string& in, const std::string& folder) {
  std::shared_ptr<media::VideoClip> clip;
  try {
    clip = media::VideoClip::loadFile(in);
  } catch (const std::runtime_error& e) {
    // Puts the file name in front, because main prints nothing but the message.
    throw std::runtime_error(in + ": " + e.what());
  }
  std::printf("%s: %dx%d, %.3f pictures a second, %.3f s, %s\n", in.c_str(), clip->width(), clip->height(),
              clip->framesPerSecond(), clip->length(), clip->sound() ? "with sound" : "silent");
  media::TheoraDecoder decoder(clip->bytes());
  Image img;
  // Rounded so that a rate such as 29.97 counts as 30 pictures.
  const int perSecond = static_cast<int>(clip->framesPerSecond() + 0.5);
  // Pictures between the saved ones are decoded too, since Theora builds most pictures on earlier
  // ones. The first failed save ends the run with exit code 1.
  for (int i = 0; decoder.next(&img); ++i)
    if (i % perSecond == 0 && !img.savePng(folder + "/still-" + std::to_string(i / perSecond) + ".png")) return 1;
  return 0;
}

}  // namespace

// A known mode with the wrong number of arguments falls through to the usage text and returns 2,
// while a failure during the work returns 1.
int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "intro" && argc == 3) return makeIntro(argv[2]);
    if (mode == "pattern" && argc == 4) return makePattern(argv[2], std::atof(argv[3]));
    if (mode == "stills" && argc == 4) return writeStills(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "videogen: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: hush_videogen intro <out.ogv> | pattern <out.ogv> <seconds> | stills <in.ogv> <folder>\n");
  return 2;
}
