/*
 * Converts between gain and decibels and answers queries about the group tree below the mixer.
 * Path lookups filter the result of groups(), which walks the tree afresh on each call. Parameters
 * are found by a linear search and read or write a group's volume directly, so gains computed
 * afterwards pick the change up.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"

namespace hush {

namespace audio {
float linearToDecibels(float gain) {
  // The negated test sends NaN to the floor as well; a gain of 0.5 gives about -6.02 dB.
  if (!(gain > 0.0f)) return -80.0f;
  return std::max(-80.0f, 20.0f * std::log10(gain));
}
float decibelsToLinear(float decibels) {
  if (!(decibels > -80.0f)) return 0.0f;
  return std::pow(10.0f, decibels / 20.0f);
}
}  // namespace audio

std::vector<AudioMixerGroup*> AudioMixer::groups() const {
  std::vector<AudioMixerGroup*> out;
  // Starting at the children leaves out a group on the mixer's own object.
  for (SceneObject* c : object().children()) {
    auto v = c->getComponentsInChildren<AudioMixerGroup>(true);
    out.insert(out.end(), v.begin(), v.end());
  }
  return out;
}

namespace {
bool pathEndsWith(std::string_view path, std::string_view sub) {
  while (!sub.empty() && sub.front() == '/') sub.remove_prefix(1);
  while (!sub.empty() && sub.back() == '/') sub.remove_suffix(1);
  if (sub.empty() || sub.size() > path.size()) return false;
  if (path.substr(path.size() - sub.size()) != sub) return false;
  // In "SFX/Explosion", "Explosion" matches because index 13 - 9 - 1 = 3 is the slash; "losion"
  // fails on the 'p' before it.
  return path.size() == sub.size() || path[path.size() - sub.size() - 1] == '/';
}
}  // namespace

std::vector<AudioMixerGroup*> AudioMixer::findMatchingGroups(std::string_view subPath) const {
  std::vector<AudioMixerGroup*> out;
  for (AudioMixerGroup* g : groups())
    if (pathEndsWith(g->path(), subPath)) out.push_back(g);
  return out;
}

AudioMixerGroup* AudioMixer::findGroup(std::string_view subPath) const {
  auto all = findMatchingGroups(subPath);
  return all.empty() ? nullptr : all.front();
}

const MixerParameter* AudioMixer::parameter(std::string_view name) const {
  for (const MixerParameter& p : exposedParameters)
    if (p.name == name) return &p;
  return nullptr;
}

bool AudioMixer::setParameter(std::string_view name, float decibels) {
  const MixerParameter* p = parameter(name);
  if (!p) return false;
  // A known name whose group reference is empty still returns true, with nothing stored.
  if (AudioMixerGroup* g = p->group.get()) g->volume = std::clamp(decibels, -80.0f, 20.0f);
  return true;
}

bool AudioMixer::getParameter(std::string_view name, float& decibels) const {
  const MixerParameter* p = parameter(name);
  if (!p) return false;
  AudioMixerGroup* g = p->group.get();
  // Without a group the parameter reads as 0 dB, which is unity gain.
  decibels = g ? g->volume : 0.0f;
  return true;
}

}  // namespace hush
