#pragma once
// A state machine of keyframed clips on one layer: float and bool
// parameters, states that play clips, transitions on parameter conditions
// (from a state or from any state), playing a state by name, and the current
// state's name and normalised time (played fraction, counting repeats).
// The animation system advances every enabled machine once a frame.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

namespace hush {

enum class ParameterType { Float, Bool };

struct AnimationParameter {
  std::string name;
  ParameterType type = ParameterType::Float;
  float defaultValue = 0.0f;  // bools: non-zero is true
};

struct AnimationState {
  std::string name;
  std::string clip;  // name of one of the machine's clips; empty plays nothing
  float speed = 1.0f;
};

enum class ConditionMode { Greater, Less, Equals, NotEqual, IsTrue, IsFalse };

struct AnimationCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::IsTrue;
  float threshold = 0.0f;
};

struct AnimationTransition {
  std::string from;  // a state name, or "Any"
  std::string to;
  std::vector<AnimationCondition> conditions;  // all must hold
  float exitTime = -1.0f;                      // normalised time to wait for; negative: none
  float duration = 0.1f;                       // cross-fade in seconds
  bool canTransitionToSelf = false;            // for "Any" transitions
};

class AnimationStateMachine : public Component {
 public:
  std::vector<AnimationParameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<AnimationState> states;
  std::vector<AnimationTransition> transitions;
  std::string defaultState;

  void setFloat(const std::string& name, float value);
  float getFloat(const std::string& name) const;
  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;

  // Starts a state at once (no cross-fade); unknown names log a warning.
  void play(const std::string& state, float normalizedTime = 0.0f);

  struct StateInfo {
    std::string name;
    float normalizedTime = 0.0f;  // counts repeats: 2.5 is half way through the third pass
    float length = 0.0f;
    bool loop = false;
    bool isName(const std::string& n) const { return name == n; }
  };
  // Only layer 0 exists.
  StateInfo currentState(int layer = 0) const;

  // Advances by dt seconds and applies the pose; the animation system calls it.
  void advance(float dt);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  struct Binding {
    Ref<SceneObject> target;  // a bound part may be destroyed while it plays
    const AnimationTrack* track = nullptr;
  };
  struct Playing {
    int state = -1;
    float time = 0.0f;  // seconds played
    std::vector<Binding> bindings;
  };

  void prepare();
  int findState(const std::string& name) const;
  const AnimationClip* clipOf(int state) const;
  float normalizedTime(const Playing& p) const;
  void enter(int state, float normalizedTime, float fade);
  void bind(Playing& p);
  bool conditionsHold(const AnimationTransition& t) const;
  void applyPose();

  std::unordered_map<std::string, float> values_;
  Playing current_;
  Playing previous_;  // fading out
  float fade_ = 0.0f, fadeLength_ = 0.0f;
  bool prepared_ = false;
};

}  // namespace hush

HUSH_REFLECT_RECORD(hush::AnimationParameter)
HUSH_REFLECT_RECORD(hush::AnimationState)
HUSH_REFLECT_RECORD(hush::AnimationCondition)
HUSH_REFLECT_RECORD(hush::AnimationTransition)
HUSH_REFLECT_ENUM(hush::ParameterType, {"Float", hush::ParameterType::Float}, {"Bool", hush::ParameterType::Bool})
HUSH_REFLECT_ENUM(hush::ConditionMode, {"Greater", hush::ConditionMode::Greater}, {"Less", hush::ConditionMode::Less},
                  {"Equals", hush::ConditionMode::Equals}, {"NotEqual", hush::ConditionMode::NotEqual},
                  {"IsTrue", hush::ConditionMode::IsTrue}, {"IsFalse", hush::ConditionMode::IsFalse})
