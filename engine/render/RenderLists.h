#pragma once
// The components the renderer draws, kept by the render system while they
// are enabled in the scene, so that a frame never searches the scene tree.
// Each list keeps the order in which its components were enabled.

#include <algorithm>
#include <vector>

namespace hush {
class World;
class MeshRenderer;
class Light;
class Outline;
class ParticleEmitter;
class RenderSettings;
}  // namespace hush

namespace hush::render {

template <class T>
class ComponentList {
 public:
  void add(const T& c) {
    if (std::find(items_.begin(), items_.end(), &c) == items_.end()) items_.push_back(&c);
  }
  void remove(const T& c) {
    if (auto it = std::find(items_.begin(), items_.end(), &c); it != items_.end()) items_.erase(it);
  }
  void clear() { items_.clear(); }
  const std::vector<const T*>& items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  std::size_t size() const { return items_.size(); }

 private:
  std::vector<const T*> items_;
};

struct RenderLists {
  ComponentList<MeshRenderer> renderers;
  ComponentList<Light> lights;
  ComponentList<Outline> outlines;
  ComponentList<ParticleEmitter> emitters;
  ComponentList<RenderSettings> settings;  // the first one counts

  // Replaces the lists with what is enabled in the world now, in scene
  // order: for a render system added after the scene was built.
  void collect(const World& world);

  // The lists of the world's render system; null without one.
  static RenderLists* of(const World& world);

  // For the components' enable and disable steps.
  template <class T>
  static void enlist(const T& c) {
    if (RenderLists* l = of(c.world())) l->listFor(c).add(c);
  }
  template <class T>
  static void delist(const T& c) {
    if (RenderLists* l = of(c.world())) l->listFor(c).remove(c);
  }

 private:
  ComponentList<MeshRenderer>& listFor(const MeshRenderer&) { return renderers; }
  ComponentList<Light>& listFor(const Light&) { return lights; }
  ComponentList<Outline>& listFor(const Outline&) { return outlines; }
  ComponentList<ParticleEmitter>& listFor(const ParticleEmitter&) { return emitters; }
  ComponentList<RenderSettings>& listFor(const RenderSettings&) { return settings; }
};

}  // namespace hush::render
