#pragma once
// Plays a timeline on game time, so a headless run is repeatable. Each frame
// it applies every track at the current time; keys whose time was passed fire
// once (switches, animator states, clips, dialog keys, signals). Stopping
// leaves the scene as the last applied key left it; rewinding puts back what
// its switch and transform tracks changed (a restart of the level).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/media/Timeline.h"

namespace hush::media {

class CutsceneDirector : public Component {
 public:
  // Designer-set.
  Timeline timeline;
  bool playOnEnable = false;

  // From the start; a director already playing starts over.
  void play();
  void stop();
  // Stops, and returns the objects of its switch and transform tracks to the
  // active flags and local placements they had when the last play began.
  void rewind();
  bool isPlaying() const { return playing_; }
  // Plays started since the level loaded (a run report's "has the ending begun").
  int playCount() const { return plays_; }
  // Seconds since play, at most the duration.
  double time() const { return time_; }
  double duration() const { return timeline.duration; }

  // Receives the keys of dialog tracks in this world; the game sets it.
  using DialogHandler = std::function<void(const std::string& key)>;
  static void setDialogHandler(World& world, DialogHandler handler);

 protected:
  void onEnable() override;
  void onDisable() override;
  void onFrame() override;

 private:
  void advanceTo(double t);
  void fire(const TimelineTrack& track, const TimelineKey& key);

  // The objects its tracks move or switch, as they were when play began.
  struct Held {
    Ref<SceneObject> object;
    bool active = true;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
  };
  std::vector<Held> beforePlay_;

  bool playing_ = false;
  int plays_ = 0;
  std::uint64_t generation_ = 0;  // changes with every play and stop
  double startTime_ = 0.0;        // game time of the play
  double time_ = 0.0;
  double applied_ = -1.0;  // time of the last apply; keys at or before it have fired
};

}  // namespace hush::media
