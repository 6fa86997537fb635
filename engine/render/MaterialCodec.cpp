// Materials in level data, inline or shared through material files.

#include "engine/level/JsonDocument.h"
#include "engine/render/MeshRenderer.h"

namespace hush::reflect {
namespace {

// Fills `out` from the material file at `path`. Problems in that file are reported under its own
// path, so they are not mistaken for errors in the level that names it.
void readShared(Material& out, const Json& path, ReadContext& ctx) {
  if (!path.is_string()) throw LoadError("expected the path of a material file, got " + describeJson(path));
  const std::string rel = path.get<std::string>();
  // `def` refers into the document, so `doc` has to stay in scope until the fields are read.
  const std::shared_ptr<JsonDocument> doc = ctx.load<JsonDocument>(rel);
  const Json& def = doc->json;
  // A material file holds the fields of one material, not another file.
  if (def.is_object() && def.contains("file")) throw LoadError(rel + ": a material file cannot name another");
  try {
    readRecord(&out, RecordInfo<Material>::fields(), "Material", def, ctx);
  } catch (const LoadError& e) {
    // A message that opens with a field path loses its leading dot: ".tiling ..." in
    // materials/wall.json becomes "materials/wall.json: tiling ...".
    throw LoadError(rel + (e.what()[0] == '.' ? ": " + std::string(e.what() + 1) : ": " + std::string(e.what())));
  }
}

}  // namespace

void Codec<Material>::read(Material& v, const Json& j, ReadContext& ctx) {
  // Filled apart from `v` and moved over at the end, so a throw on the way leaves `v` as it was.
  Material fresh;
  if (!j.is_string() && !j.is_object())
    throw LoadError("expected a material's fields or the path of a material file, got " + describeJson(j));
  if (j.is_string()) {
    readShared(fresh, j, ctx);
  } else if (j.is_object() && j.contains("file")) {
    try {
      readShared(fresh, j["file"], ctx);
    } catch (const LoadError& e) {
      throw e.within(".file");
    }
    // `file` is not a field of Material, so it is taken out of a copy. The rest is read after the
    // shared file, over its values.
    Json changes = j;
    changes.erase("file");
    readRecord(&fresh, RecordInfo<Material>::fields(), "Material", changes, ctx);
  } else {
    readRecord(&fresh, RecordInfo<Material>::fields(), "Material", j, ctx);
  }
  v = std::move(fresh);
}

}  // namespace hush::reflect
