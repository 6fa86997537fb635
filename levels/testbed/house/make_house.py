# Writes the testbed house templates (greybox boxes with colliders) into this
# folder: python3 levels/testbed/house/make_house.py
import json, os, sys
OUT = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(OUT, '..', '..', '..', 'tools', 'levelkit'))
import levelkit as kit
from levelkit import r, box, boxc, light
os.makedirs(OUT, exist_ok=True)
WALL = {"baseColor": [0.62, 0.58, 0.5], "texture": "textures/wallpaper.png", "specular": 0.1}
CEIL = {"baseColor": [0.6, 0.6, 0.58], "texture": "textures/plaster.png", "specular": 0.05}
MAT = {
  'tile': {"baseColor": [0.52, 0.56, 0.6], "texture": "textures/plaster.png", "specular": 0.6},
  'carpet': {"baseColor": [0.42, 0.1, 0.1], "texture": "textures/plaster.png", "specular": 0.02},
  'concrete': {"baseColor": [0.42, 0.42, 0.4], "texture": "textures/plaster.png", "specular": 0.08},
  'wood': {"baseColor": [0.42, 0.3, 0.22], "texture": "textures/wood_floor.png", "specular": 0.3},
}
# Physics layer names, defined in the level's physics settings.
# Shared material files (materials/*.json); a renderer names one and changes
# only what differs (tiling, mostly). level.json uses them as well.
MATS = {
 'wallpaper': {"baseColor": [0.62, 0.58, 0.5], "texture": "textures/wallpaper.png", "specular": 0.1},
 'ceiling': {"baseColor": [0.6, 0.6, 0.58], "texture": "textures/plaster.png", "specular": 0.05},
 'tile': {"baseColor": [0.52, 0.56, 0.6], "texture": "textures/plaster.png", "specular": 0.6},
 'carpet': {"baseColor": [0.42, 0.1, 0.1], "texture": "textures/plaster.png", "specular": 0.02},
 'concrete': {"baseColor": [0.42, 0.42, 0.4], "texture": "textures/plaster.png", "specular": 0.08},
 'floorboards': {"baseColor": [0.42, 0.3, 0.22], "texture": "textures/wood_floor.png", "specular": 0.3},
 'dark_wood': {"baseColor": [0.42, 0.3, 0.22]},
 'crate': {"baseColor": [0.85, 0.8, 0.75], "texture": "textures/crate.png"},
 'painted': {"baseColor": [0.7, 0.68, 0.62], "specular": 0.05},
}
DEFAULT_SPEC = 0.2
def shared(m):
    """A material written as a shared file with the fewest changes, or None."""
    m = dict(m); tiling = m.pop('tiling', None)
    best = None
    for name, base in MATS.items():
        changes = {}
        keys = set(base) | set(m)
        ok = True
        for k in keys:
            if k in base and k not in m:
                if k == 'specular': changes[k] = DEFAULT_SPEC
                else: ok = False
            elif k in m and m[k] != base.get(k):
                if k == 'texture': ok = False
                changes[k] = m[k]
        if not ok: continue
        if 'baseColor' in changes: continue
        if best is None or len(changes) < len(best[1]): best = (name, changes)
    if best is None: return None
    out = {"file": "materials/%s.json" % best[0]}
    out.update(best[1])
    if tiling is not None: out['tiling'] = tiling
    return out if len(out) > 1 else out["file"]

def write_materials():
    folder = os.path.join(OUT, '..', 'materials')
    os.makedirs(folder, exist_ok=True)
    for name, m in MATS.items():
        with open(os.path.join(folder, name + '.json'), 'w') as f:
            f.write(json.dumps(m) + '\n')
write_materials()

def share_materials(o):
    if isinstance(o, dict):
        if o.get('type') == 'MeshRenderer' and isinstance(o.get('material'), dict):
            o['material'] = shared(o['material']) or o['material']
        for v in o.values(): share_materials(v)
    elif isinstance(o, list):
        for v in o: share_materials(v)

LAYER = {'wood': 'Wood', 'tile': 'Tile', 'carpet': 'Carpet', 'concrete': 'Concrete'}

def dump(path, obj):
    share_materials(obj)
    kit.write_lines(os.path.join(OUT, path), obj)

# Hall: tile, x -16..10, z 9.5..13.5 inside, ceiling 4.2 (the landing needs headroom).
H = 4.2
hall = {"name": "Hall", "children": [
  box("Floor", [-16, -0.1, 9.3], [10, 0, 13.6], MAT['tile'], LAYER['tile']),
  box("Ceiling", [-16.2, H, 9.3], [10.2, H + 0.1, 13.7], CEIL),
  box("Wall South West", [-16.2, 0, 9.3], [1.0, H, 9.5], WALL),
  box("Wall South East", [3.0, 0, 9.3], [10.2, H, 9.5], WALL),
  box("Lintel South", [1.0, 2.4, 9.3], [3.0, H, 9.5], WALL),
  box("Wall North West", [-16.2, 0, 13.5], [-15.2, H, 13.7], WALL),
  box("Threshold", [-15.2, 0, 13.5], [-13.8, 1.6, 13.7], MAT['carpet'], LAYER['carpet']),
  box("Lintel Landing", [-15.2, 3.8, 13.5], [-13.8, H, 13.7], WALL),
  box("Wall North", [-13.8, 0, 13.5], [2.45, H, 13.7], WALL),
  box("Lintel North", [2.45, 2.4, 13.5], [3.55, H, 13.7], WALL),
  box("Wall North East", [3.55, 0, 13.5], [10.2, H, 13.7], WALL),
  box("Wall West", [-16.2, 0, 9.3], [-16.0, H, 13.7], WALL),
  box("Wall East", [10.0, 0, 9.3], [10.2, H, 13.7], WALL),
  box("Bench", [6.0, 0, 12.9], [8.0, 0.45, 13.5], MAT['wood'], shadows=True),
  {"name": "Stairs", "template": "house/stairs.json", "position": [-10.5, 0, 11.5], "rotation": [0, -90, 0]},
  light("Hall Light", [4.0, 3.6, 11.5], [0.7, 0.75, 0.9], 0.35, 6.0),
]}
dump('hall.json', hall)

# Stairs: 8 carpeted steps of 0.2 m rise and 0.3 m run up local +Z, then the landing.
steps = []
for i in range(8):
    steps.append(box("Step %d" % i, [-2.0, 0, 0.3 * i], [2.0, 0.2 * (i + 1), 0.3 * (i + 1)], MAT['carpet'], LAYER['carpet'], shadows=True))
steps.append(box("Landing", [-2.0, 0, 2.4], [2.0, 1.6, 5.5], MAT['carpet'], LAYER['carpet'], shadows=True))
dump('stairs.json', {"name": "Stairs", "children": steps})

# Bedroom: carpet, upstairs (floor at 1.6) over a solid block, x -16..-8, z 13.7..19.7.
F = 1.6
bed = {"name": "Bedroom", "children": [
  box("Floor", [-16, 0, 13.7], [-8, F, 19.7], MAT['carpet'], LAYER['carpet']),
  box("Ceiling", [-16.2, H, 13.5], [-7.8, H + 0.1, 19.9], CEIL),
  box("Wall West", [-16.2, F, 13.7], [-16.0, H, 19.9], WALL),
  box("Wall North", [-16.2, F, 19.7], [-7.8, H, 19.9], WALL),
  box("Wall East South", [-8.0, F, 13.7], [-7.8, H, 16.5], WALL),
  box("Wall East North", [-8.0, F, 18.0], [-7.8, H, 19.9], WALL),
  box("Lintel East", [-8.0, 3.8, 16.5], [-7.8, H, 18.0], WALL),
  box("Bed Frame", [-15.8, F, 17.6], [-14.0, F + 0.45, 19.6], MAT['wood'], shadows=True),
  box("Mattress", [-15.7, F + 0.45, 17.7], [-14.1, F + 0.62, 19.6], {"baseColor": [0.7, 0.68, 0.62], "specular": 0.05}, shadows=True),
  box("Wardrobe", [-11.5, F, 19.0], [-9.5, F + 2.1, 19.7], MAT['wood'], shadows=True),
  light("Bedside Glow", [-12.0, 3.0, 16.0], [1.0, 0.55, 0.3], 0.35, 5.0),
]}
dump('bedroom.json', bed)

# Narrow corridor: concrete, 1.1 m wide, from the hall's north wall to the storage room.
nc = {"name": "Narrow Corridor", "children": [
  box("Floor", [2.45, -0.1, 13.5], [3.55, 0, 16.0], MAT['concrete'], LAYER['concrete']),
  box("Ceiling", [2.25, 2.4, 13.5], [3.75, 2.5, 16.0], CEIL),
  box("Wall West", [2.25, 0, 13.7], [2.45, 2.4, 15.8], WALL),
  box("Wall East", [3.55, 0, 13.7], [3.75, 2.4, 15.8], WALL),
]}
dump('narrow_corridor.json', nc)

# Storage: concrete, x -7.8..4, z 16..22, with the ramp down from the bedroom.
import math
ang = 20.0
run = F / math.tan(math.radians(ang))
L = run / math.cos(math.radians(ang)) + 0.1
nx, ny = math.sin(math.radians(ang)), math.cos(math.radians(ang))
mid = (-8.0 + run / 2, F / 2)
ramp_c = [mid[0] - 0.1 * nx, mid[1] - 0.1 * ny, 17.25]
st = {"name": "Storage", "children": [
  box("Floor", [-8.0, -0.1, 15.8], [4.2, 0, 22.2], MAT['concrete'], LAYER['concrete']),
  box("Ceiling", [-8.0, H, 15.8], [4.2, H + 0.1, 22.2], CEIL),
  box("Wall South West", [-8.0, 0, 15.8], [2.45, H, 16.0], WALL),
  box("Wall South East", [3.55, 0, 15.8], [4.2, H, 16.0], WALL),
  box("Lintel South", [2.45, 2.4, 15.8], [3.55, H, 16.0], WALL),
  box("Wall North", [-8.0, 0, 22.0], [4.2, H, 22.2], WALL),
  box("Wall East", [4.0, 0, 15.8], [4.2, H, 22.2], WALL),
  box("Wall West", [-8.0, 0, 19.9], [-7.8, H, 22.2], WALL),
  boxc("Ramp", ramp_c, [L, 0.2, 1.5], MAT['concrete'], LAYER['concrete'], shadows=True, rot=[0, 0, -ang]),
  box("Shelf Post South", [3.5, 0, 18.4], [3.95, 1.8, 18.5], MAT['wood'], shadows=True),
  box("Shelf Post North", [3.5, 0, 19.9], [3.95, 1.8, 20.0], MAT['wood'], shadows=True),
  box("Shelf Board Low", [3.5, 0.5, 18.4], [3.95, 0.55, 20.0], MAT['wood'], shadows=True),
  box("Shelf Board High", [3.5, 1.1, 18.4], [3.95, 1.15, 20.0], MAT['wood'], shadows=True),
  {"name": "Loose Box", "tag": "Qab", "position": [3.42, 1.33, 19.2], "rotation": [0, 10, 0], "scale": [0.36, 0.36, 0.36],
   "components": [{"type": "MeshRenderer", "primitive": "Box", "material": {"baseColor": [0.85, 0.8, 0.75], "texture": "textures/crate.png"}},
                  {"type": "BoxCollider"}, {"type": "RigidBody", "mass": 2, "isKinematic": True}]},
  box("Crate Stack", [-3.0, 0, 20.6], [-1.8, 1.2, 21.8], {"baseColor": [0.8, 0.75, 0.7], "texture": "textures/crate.png"}, tiling=[1, 1], shadows=True),
  {"name": "Teleport Marker", "position": [-1.0, 1.0, 19.5]},
  light("Bare Bulb", [0.0, 3.7, 19.0], [0.85, 0.9, 1.0], 0.4, 6.0),
]}
dump('storage.json', st)

dump('wing.json', {"name": "House", "children": [
  {"name": "Hall", "template": "house/hall.json"},
  {"name": "Bedroom", "template": "house/bedroom.json"},
  {"name": "Narrow Corridor", "template": "house/narrow_corridor.json"},
  {"name": "Storage", "template": "house/storage.json"},
]})


def steps_of(kind): return ["sounds/step_%s_%d.ogg" % (kind, i) for i in range(1, 5)]
dump('player.json', kit.player(LAYER, steps_of, "sounds/out_of_breath.ogg"))
dump('run_button.json', kit.run_button("/Testbed/Player", "textures/disc.png"))
dump('black_cover.json', kit.black_cover())
dump('services.json', kit.services("/Testbed/Player", [("Room Tone", "sounds/room_tone.ogg", 0.5)],
                                   "/Testbed/House/Storage/Teleport Marker"))
