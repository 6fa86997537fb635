/*
 * Turns timeline JSON, written in a level or in a file of its own, into tracks and keys, and
 * refuses what does not fit. The codec's read goes down through readTimeline, readTrack and
 * readKey; a fault is thrown as a LoadError, and the levels add their part of the place as it
 * passes up. Targets, clips and events are resolved through the ReadContext handed in. remap and
 * digest at the end walk the finished timeline, so a field added to the reading may need a place
 * there too.
 */
#include "engine/media/Timeline.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/anim/AnimationStateMachine.h"
#include "engine/audio/AudioSource.h"
#include "engine/level/AssetLoaders.h"
#include "engine/tween/EaseReflect.h"

namespace hush::media {

// A timeline file as read from disk; its object paths are resolved only when
// a director's field names it, against that level's scene.
struct TimelineFile {
  reflect::Json document;
};

namespace {

using reflect::Json;
using reflect::LoadError;
using reflect::ReadContext;

// Timeline files are small hand-written JSON; anything far larger is not one.
constexpr std::uintmax_t kMaxTimelineFileBytes = 4u << 20;

// The size is asked for before opening, so a file over 4 MiB is refused without being read or
// parsed.
std::shared_ptr<TimelineFile> loadTimelineFile(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) throw std::runtime_error("cannot read the file");
  if (size > kMaxTimelineFileBytes) throw std::runtime_error("the file is too large for a timeline");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the file");
  auto out = std::make_shared<TimelineFile>();
  try {
    out->document = Json::parse(in);
  } catch (const Json::parse_error& e) {
    throw std::runtime_error(std::string("not valid JSON: ") + e.what());
  }
  return out;
}

const std::vector<std::pair<const char*, TrackKind>>& kindNames() {
  static const std::vector<std::pair<const char*, TrackKind>> names{
      {"active", TrackKind::Active}, {"transform", TrackKind::Transform}, {"animation", TrackKind::Animation},
      {"audio", TrackKind::Audio},   {"dialog", TrackKind::Dialog},       {"signal", TrackKind::Signal}};
  return names;
}

TrackKind readKind(const Json& j) {
  if (j.is_string())
    for (const auto& [name, kind] : kindNames())
      if (j.get<std::string>() == name) return kind;
  throw LoadError("\"kind\" must be one of active, transform, animation, audio, dialog, signal, got " +
                  reflect::describeJson(j));
}

// Makes a misspelt key an error instead of a setting quietly lost. The callers have already
// checked that j is an object.
void allowOnly(const Json& j, std::initializer_list<const char*> keys, const char* what) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) throw LoadError("unknown key '" + it.key() + "' in " + what);
  }
}

// Asks only that the key is there: a null value passes and is left to the caller's own checks. The
// result refers into j and must not outlive it.
const Json& required(const Json& j, const char* key, const char* what) {
  if (!j.contains(key)) throw LoadError(std::string(what) + " needs \"" + key + "\"");
  return j[key];
}

template <class T>
T readValue(const Json& j, ReadContext& ctx) {
  T v{};
  reflect::Codec<T>::read(v, j, ctx);
  return v;
}

// The value under key, with the key added to the place of any fault in it.
template <class T>
T readAt(const Json& j, const char* key, ReadContext& ctx) {
  try {
    return readValue<T>(j[key], ctx);
  } catch (const LoadError& e) {
    throw e.within(std::string(".") + key);
  }
}

// The time is checked the same way for each kind; then the kind decides which other keys are
// allowed and which fields of TimelineKey are filled. Fields of other kinds keep their defaults.
TimelineKey readKey(TrackKind kind, const Json& j, ReadContext& ctx) {
  if (!j.is_object()) throw LoadError("expected a key object, got " + reflect::describeJson(j));
  TimelineKey key;
  const Json& time = required(j, "time", "a key");
  if (!time.is_number() || !std::isfinite(time.get<double>()) || time.get<double>() < 0.0)
    throw LoadError("\"time\" must be a number of seconds from 0, got " + reflect::describeJson(time));
  key.time = time.get<double>();
  switch (kind) {
    case TrackKind::Active:
      allowOnly(j, {"time", "active"}, "an active key");
      // Called for its throw, not its result: readAt indexes a const object, where a missing key
      // is not allowed.
      required(j, "active", "an active key");
      key.active = readAt<bool>(j, "active", ctx);
      break;
    case TrackKind::Transform:
      allowOnly(j, {"time", "position", "rotation", "ease"}, "a transform key");
      if (j.contains("position")) key.position = readAt<Vec3>(j, "position", ctx);
      if (j.contains("rotation")) key.rotation = readAt<Quat>(j, "rotation", ctx);
      if (j.contains("ease")) key.ease = readAt<Ease>(j, "ease", ctx);
      // Position and rotation are optionals, so a key can set one and leave the other unset; with
      // only an ease it would have nothing to apply.
      if (!key.position && !key.rotation) throw LoadError("a transform key needs \"position\" or \"rotation\"");
      break;
    case TrackKind::Animation:
      allowOnly(j, {"time", "state"}, "an animation key");
      required(j, "state", "an animation key");
      key.name = readAt<std::string>(j, "state", ctx);
      break;
    case TrackKind::Audio:
      allowOnly(j, {"time", "clip"}, "an audio key");
      required(j, "clip", "an audio key");
      key.clip = readAt<std::shared_ptr<AudioClip>>(j, "clip", ctx);
      if (!key.clip) throw LoadError("an audio key needs a clip");
      break;
    case TrackKind::Dialog:
      allowOnly(j, {"time", "key"}, "a dialog key");
      required(j, "key", "a dialog key");
      key.name = readAt<std::string>(j, "key", ctx);
      break;
    case TrackKind::Signal:
      allowOnly(j, {"time", "events"}, "a signal key");
      required(j, "events", "a signal key");
      key.events = readAt<reflect::EventList>(j, "events", ctx);
      break;
  }
  return key;
}

// Reads the target unchecked, so readTrack tests it for null first. Active and transform tracks
// need no particular component and pass.
void checkTarget(const TimelineTrack& track) {
  SceneObject& o = *track.target;
  if (track.kind == TrackKind::Animation && !o.getComponent<AnimationStateMachine>())
    throw LoadError("object '" + o.path() + "' of an animation track has no AnimationStateMachine");
  if (track.kind == TrackKind::Audio && !o.getComponent<AudioSource>())
    throw LoadError("object '" + o.path() + "' of an audio track has no AudioSource");
}

TimelineTrack readTrack(const Json& j, ReadContext& ctx) {
  if (!j.is_object()) throw LoadError("expected a track object, got " + reflect::describeJson(j));
  allowOnly(j, {"kind", "target", "keys"}, "a track");
  TimelineTrack track;
  track.kind = readKind(required(j, "kind", "a track"));
  if (trackNeedsTarget(track.kind)) {
    required(j, "target", "this kind of track");
    track.target = readAt<Ref<SceneObject>>(j, "target", ctx);
    if (!track.target) throw LoadError("this kind of track needs a \"target\" object");
    checkTarget(track);
  } else if (j.contains("target")) {
    throw LoadError("dialog and signal tracks take no \"target\"");
  }
  const Json& keys = required(j, "keys", "a track");
  if (!keys.is_array()) throw LoadError("\"keys\" must be a list, got " + reflect::describeJson(keys));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    try {
      track.keys.push_back(readKey(track.kind, keys[i], ctx));
    } catch (const LoadError& e) {
      throw e.within(".keys[" + std::to_string(i) + "]");
    }
    // Only a step back in time is refused: keys at 0, 2, 2 pass and 0, 2, 1 do not. readTimeline
    // relies on this when it takes a track's last key as its latest.
    if (i > 0 && track.keys[i].time < track.keys[i - 1].time)
      throw LoadError(".keys[" + std::to_string(i) + "]: keys must be in increasing time");
  }
  return track;
}

Timeline readTimeline(const Json& j, ReadContext& ctx) {
  if (!j.is_object())
    throw LoadError("expected a timeline object or a timeline file path, got " + reflect::describeJson(j));
  allowOnly(j, {"duration", "tracks"}, "a timeline");
  Timeline out;
  const Json& tracks = required(j, "tracks", "a timeline");
  if (!tracks.is_array()) throw LoadError("\"tracks\" must be a list, got " + reflect::describeJson(tracks));
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // A fault in the ease of the third key of the first track picks up .ease, .keys[2] and
    // .tracks[0] on its way through here.
    try {
      out.tracks.push_back(readTrack(tracks[i], ctx));
    } catch (const LoadError& e) {
      throw e.within(".tracks[" + std::to_string(i) + "]");
    }
    if (!out.tracks.back().keys.empty()) out.duration = std::max(out.duration, out.tracks.back().keys.back().time);
  }
  if (j.contains("duration")) {
    // Tracks ending at 3 and 7.5 have raised the duration to 7.5 by now, so a given 6 is refused
    // and a given 10 adds a stretch without keys at the end.
    const Json& d = j["duration"];
    if (!d.is_number() || !std::isfinite(d.get<double>()) || d.get<double>() < out.duration)
      throw LoadError("\"duration\" must be a number of seconds no shorter than the last key, got " +
                      reflect::describeJson(d));
    out.duration = d.get<double>();
  }
  return out;
}

}  // namespace

}  // namespace hush::media

HUSH_REFLECT_ASSET(hush::media::TimelineFile)
HUSH_REGISTER_ASSET_LOADER(hush::media::TimelineFile, hush::media::loadTimelineFile)

namespace hush::reflect {

void Codec<media::Timeline>::read(media::Timeline& v, const Json& j, ReadContext& ctx) {
  // Null gives an empty timeline and a string is a file path; anything else goes to readTimeline,
  // which refuses what is not an object.
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) {
    v = media::readTimeline(j, ctx);
    return;
  }
  const std::string path = j.get<std::string>();
  auto file = ctx.load<media::TimelineFile>(path);
  try {
    v = media::readTimeline(file->document, ctx);
  } catch (const LoadError& e) {
    // Adds the path, since the places in the message are inside that file and not in the level.
    throw LoadError("timeline file '" + path + "': " + e.what());
  }
}

// Targets and events are the parts of a timeline read here that point at scene objects; a new
// field of that sort must be passed on here too.
void Codec<media::Timeline>::remap(media::Timeline& v, const RemapMap& m) {
  for (auto& track : v.tracks) {
    Codec<Ref<SceneObject>>::remap(track.target, m);
    for (auto& key : track.keys) Codec<EventList>::remap(key.events, m);
  }
}

// Writes the same fields in a fixed order whatever the track's kind. The flags before position and
// rotation, and the brackets around tracks and keys, keep different timelines from giving the same
// run of values: a key with only a position writes true, the vector, then false.
void Codec<media::Timeline>::digest(const media::Timeline& v, DigestWriter& w) {
  w.number(v.duration);
  w.open('[');
  for (const auto& track : v.tracks) {
    w.integer(static_cast<int>(track.kind));
    w.reference(track.target.get());
    w.open('[');
    for (const auto& key : track.keys) {
      w.number(key.time);
      w.boolean(key.active);
      w.boolean(key.position.has_value());
      if (key.position) Codec<Vec3>::digest(*key.position, w);
      w.boolean(key.rotation.has_value());
      if (key.rotation) w.rotation(*key.rotation);
      Codec<Ease>::digest(key.ease, w);
      w.text(key.name);
      w.asset(key.clip.get());
      Codec<EventList>::digest(key.events, w);
    }
    w.close(']');
  }
  w.close(']');
}

}  // namespace hush::reflect
