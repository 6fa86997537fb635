"""The pieces' building blocks: a part is a box or a cylinder fitted in an
axis-aligned box (lo, hi) of the piece's frame, drawn in one material."""
import math
import sys


def part(name, lo, hi, material, shape="box", axis="y", collide=True, yaw=0.0, pivot=None, segments=12, group=None):
    """A part; a cylinder runs along `axis` and fills its box. `yaw` (degrees,
    about +Y) turns it about `pivot` ([x, z], its centre by default): an open
    door turns about its hinge. Small details take no collider, so the player
    does not snag on handles and knobs; those of one `group` and material are
    drawn as one mesh."""
    p = {"name": name, "lo": lo, "hi": hi, "material": material}
    if shape != "box":
        p.update(shape=shape, axis=axis, segments=segments)
    if not collide:
        p["collide"] = False
    if group:
        p["group"] = group
        p["collide"] = False
    if yaw:
        p["yaw"] = yaw
        p["pivot"] = pivot
    return p


def get(spec, key, default):
    return spec.get(key, default)


def slot(spec, name, *fallbacks):
    """The material of one slot: "materials": {slot: ...}, else the first of
    the fallback slots given there, else "material"."""
    given = spec.get("materials", {})
    m = next((given[k] for k in (name,) + fallbacks if k in given), spec.get("material"))
    if m is None:
        sys.exit("%s: no material for '%s' (give \"materials\": {\"%s\": ...} or \"material\")"
                 % (spec.get("kind"), name, name))
    return m


def centre_of(p):
    """The part's centre once turned about its pivot (x, z; y stays)."""
    c = [(a + b) / 2 for a, b in zip(p["lo"], p["hi"])]
    if "yaw" not in p:
        return c
    px, pz = p["pivot"] if p["pivot"] is not None else (c[0], c[2])
    t = math.radians(p["yaw"])
    ox, oz = c[0] - px, c[2] - pz
    return [px + ox * math.cos(t) + oz * math.sin(t), c[1], pz - ox * math.sin(t) + oz * math.cos(t)]


def row(count, lo, hi):
    """Splits lo..hi into `count` equal spans (doors, drawers, seats)."""
    step = (hi - lo) / count
    return [(lo + i * step, lo + (i + 1) * step) for i in range(count)]
