#pragma once
// A fingerprint of a world's state, to show that two moments of play hold the
// same world ("a restart equals a fresh start"). For every scene object, in
// scene order (roots in order, each depth first): its own active flag, parent,
// tag, layer and local position, rotation and scale (no position for an
// object laid out by a component, a UI rectangle: its layout fields stand for
// it); for every component its enabled flag and every field the type registry
// knows for its type, bases' fields included, then the run-time states the
// type registers for digests (TypeBuilder::state: a door's open flag, the
// inventory's list). Numbers compare on the grid of reflect::kDigestQuantum.
//
// What the registry does not know is outside: members that are neither
// fields nor states (timers, caches), the physics and audio back ends (a
// body's velocity, a source's place in its clip; whether it sounds is a
// state), running sequences and tweens (a pending timer is not seen). A
// component whose run-time state matters registers it as a state, or it is
// not seen.
//
// The digest keeps one record per object and field, so two digests can list
// what differs by object path and field name.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace hush {

class World;

struct DigestRecord {
  std::string object;  // "/Lab/Lab Box"
  std::string field;   // "active", "position", "LabBox.allItemExist", "LabBox.enabled"
  std::uint64_t hash = 0;
  std::string shown;  // the value's start, as text
};

struct DigestDifference {
  std::string object;
  std::string field;
  std::string before;  // "(none)" when only the second digest has the record
  std::string after;   // "(none)" when only the first has it

  // "/Lab/Lab Box LabBox.allItemExist: true -> false"
  std::string describe() const;
};

class WorldDigest {
 public:
  static WorldDigest take(const World& world);

  // The whole state in one number: equal digests, equal worlds.
  std::uint64_t value() const { return value_; }
  const std::vector<DigestRecord>& records() const { return records_; }
  bool operator==(const WorldDigest& other) const { return value_ == other.value_; }

  // What changed from this digest to later, in this digest's order, then
  // what only later has.
  std::vector<DigestDifference> differencesTo(const WorldDigest& later) const;

  // One line per record, "<object>\t<field>\t<hash>\t<value's start>", in
  // scene order: two runs' files compare with diff.
  void writeText(std::ostream& out) const;

 private:
  std::vector<DigestRecord> records_;
  std::uint64_t value_ = 0;
};

}  // namespace hush
