#include "engine/reflect/FieldWalk.h"

#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush::reflect {

void walkComponent(const Component& c, const TypeInfo& type, FieldWalker& w) {
  for (const FieldInfo* f : type.allFields()) {
    if (!f->walk) continue;
    FieldWalker::Part part(w, f->name, false);
    f->walk(static_cast<const void*>(&c), w);
  }
}

namespace {

class Presence : public FieldWalker {
 public:
  bool set = true;
  void reference(const Object* target) override { set = set && target; }
  void asset(const void* a) override { set = set && a; }
  // An empty text or event list deep in a record may be meant; the field's own may not.
  void text(const std::string& v) override { set = set && (depth() > 0 || !v.empty()); }
  void eventList(const EventList& list) override { set = set && (depth() > 0 || !list.empty()); }
  void list(std::size_t size) override { set = set && size > 0; }
};

}  // namespace

bool fieldIsSet(const FieldInfo& field, const Component& c) {
  if (!field.walk) return true;
  Presence p;
  field.walk(static_cast<const void*>(&c), p);
  return p.set;
}

}  // namespace hush::reflect
