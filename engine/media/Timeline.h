#pragma once
// A cut-scene's timeline: tracks of keys on a time axis, level data either
// inline in a CutsceneDirector or in a file of its own (object paths in the
// file resolve against the level's scene, like inline ones). Kinds of track:
//   active     switches its object on or off at each key
//   transform  moves its object through keyed positions and rotations, eased
//   animation  plays a state of its object's animator at each key
//   audio      plays a clip on its object's audio source at each key
//   dialog     hands a dialog key to the handler the game registers
//   signal     runs an event list at each key
// The format is documented in levels/README.md.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/reflect/EventList.h"
#include "engine/tween/Ease.h"

namespace hush::media {

enum class TrackKind { Active, Transform, Animation, Audio, Dialog, Signal };

struct TimelineKey {
  double time = 0.0;
  bool active = false;              // active
  std::optional<Vec3> position;     // transform: local position
  std::optional<Quat> rotation;     // transform: local rotation
  Ease ease = Ease::Linear;         // transform: easing from this key to the next
  std::string name;                 // animation state, or dialog key
  std::shared_ptr<AudioClip> clip;  // audio
  reflect::EventList events;        // signal
};

struct TimelineTrack {
  TrackKind kind = TrackKind::Signal;
  Ref<SceneObject> target;        // none for dialog and signal tracks
  std::vector<TimelineKey> keys;  // in increasing time
};

// Switch, transform, animation and audio tracks act on a target object.
inline bool trackNeedsTarget(TrackKind k) { return k != TrackKind::Dialog && k != TrackKind::Signal; }

struct Timeline {
  std::vector<TimelineTrack> tracks;
  // Seconds; the last key's time unless the data sets it longer.
  double duration = 0.0;
  bool empty() const { return tracks.empty(); }
};

}  // namespace hush::media

namespace hush::reflect {
// A timeline field reads either an object (the timeline inline) or a text
// (the path of a timeline file inside the level folder).
template <>
struct Codec<media::Timeline> {
  static constexpr bool supported = true;
  static std::string kind() { return "timeline"; }
  static void read(media::Timeline& v, const Json& j, ReadContext& ctx);
  static void remap(media::Timeline& v, const RemapMap& m);
  static void digest(const media::Timeline& v, DigestWriter& w);
};
}  // namespace hush::reflect
