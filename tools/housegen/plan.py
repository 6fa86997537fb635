"""The house's description: rooms, openings, windows, furniture, lamps and
where the story's objects stand. Edit this and run

    python3 tools/housegen/housegen.py

World coordinates (metres): the house is centred on the origin, because the
enemy patrols random points around it. Ground floor y = 0 (ceiling 2.8),
upper floor y = 3.0 (ceiling 5.8); garage and laboratory are single-storey
rooms east of the house.
"""

GROUND, UPPER = 0.0, 3.0
STOREY = 2.8  # floor to ceiling

# name: (x0, z0, x1, z1, floor y, height, floor, walls, physics layer of the floor)
ROOMS = {
    "Hall": (-5, -6, -1, -1, GROUND, STOREY, "wood_floor", "wallpaper_hall", "Wood"),
    "Living Room": (-10, -6, -5, 1, GROUND, STOREY, "wood_floor", "wallpaper_living", "Wood"),
    "Kitchen": (-10, 1, -5, 6, GROUND, STOREY, "kitchen_tile", "plaster", "Tile"),
    "Stair Hall": (-5, -1, -1, 6, GROUND, STOREY, "wood_floor", "wallpaper_hall", "Wood"),
    "Dining Room": (-1, -6, 4, 1, GROUND, STOREY, "wood_floor", "wallpaper_living", "Wood"),
    "Bathroom": (-1, 1, 4, 6, GROUND, STOREY, "bath_tile", "bath_tile", "Tile"),
    "Landing": (-5, -6, -1, 6, UPPER, STOREY, "carpet", "wallpaper_hall", "Carpet"),
    "Child's Room": (-10, -6, -5, 0, UPPER, STOREY, "carpet", "wallpaper_child", "Carpet"),
    "Bedroom": (-10, 0, -5, 6, UPPER, STOREY, "carpet", "wallpaper_living", "Carpet"),
    "Study": (-1, -6, 4, 1, UPPER, STOREY, "wood_floor", "wallpaper_hall", "Wood"),
    "Upstairs Bathroom": (-1, 1, 4, 6, UPPER, STOREY, "bath_tile", "bath_tile", "Tile"),
    "Garage": (4, -6, 10, 2, GROUND, 3.0, "concrete", "brick", "Concrete"),
    "Laboratory": (4, 2, 10, 7, GROUND, 3.0, "lab_tile", "lab_tile", "Tile"),
}

# The stairwell: 15 carpeted steps of 0.2 m climbing north along the stair
# hall's west wall, and the hole they rise through. 2 m wide: narrower ones
# lose their navigation mesh to the agent's margin from the open side.
STAIRS = {"x0": -4.9, "x1": -2.9, "z0": -0.5, "steps": 15, "rise": 0.2, "run": 0.3}
STAIR_TOP_Z = STAIRS["z0"] + STAIRS["steps"] * STAIRS["run"]
WELL = (-5, -0.7, -2.8, STAIR_TOP_Z)  # x0, z0, x1, z1 of the hole in the upper floor

# Openings in walls: (storey y, wall line "x=<c>" or "z=<c>", centre along the wall, width, height).
# A door stands in the openings named in DOORS; the others are open archways.
OPENINGS = {
    "front": (GROUND, "z=-6", -3.0, 1.0, 2.1),
    "living": (GROUND, "x=-5", -3.5, 1.0, 2.1),
    "kitchen arch": (GROUND, "z=1", -7.5, 1.6, 2.3),
    "stair arch": (GROUND, "z=-1", -2.6, 2.0, 2.4),
    "dining arch": (GROUND, "x=-1", -3.5, 1.6, 2.3),
    "bathroom": (GROUND, "x=-1", 4.0, 1.0, 2.1),
    "garage": (GROUND, "x=4", -3.5, 1.0, 2.1),
    "lab": (GROUND, "z=2", 7.0, 1.0, 2.1),
    "child": (UPPER, "x=-5", -3.0, 1.0, 2.1),
    "bedroom": (UPPER, "x=-5", 5.0, 1.0, 2.1),
    "study": (UPPER, "x=-1", -3.0, 1.0, 2.1),
    "upstairs bathroom": (UPPER, "x=-1", 4.5, 1.0, 2.1),
}

# Doors: opening -> (object name, item title, locked at start, the side it swings to: +1 towards
# +x or +z of the wall's line, -1 the other way; the enemy may swing it). A door's
# hinge is on the jamb its swing side gives it (the code turns every door the
# same way): swinging to +x it hinges on the -z jamb, to -x on the +z jamb, to
# +z on the +x jamb, to -z on the -x jamb. Open, a leaf stands across the room
# beside its hinge, so each swings away from the paths through its doorway.
# The doors on the enemy's own ways (garage, bedroom, bathrooms) stay as the
# player leaves them: it would shut them as often as it opens them.
DOORS = {
    "front": ("Front Door", "در ورودی", True, 1, False),
    "living": ("Living Room Door", "در اتاق نشیمن", False, 1, True),
    "bathroom": ("Bathroom Door", "در حمام", False, 1, False),
    "garage": ("Garage Door", "در گاراژ", False, 1, False),
    "lab": ("Lab Door", "در آزمایشگاه", True, -1, False),
    "child": ("Child's Room Door", "در اتاق بچه", False, -1, True),
    "bedroom": ("Bedroom Door", "در اتاق خواب", False, -1, False),
    "study": ("Study Door", "در اتاق کار", True, -1, False),
    "upstairs bathroom": ("Upstairs Bathroom Door", "در حمام بالا", False, 1, False),
}

# Dark window panes on outside walls: (storey y, wall line, centre, width).
WINDOWS = [
    (GROUND, "z=-6", -7.5, 1.6), (GROUND, "x=-10", -2.5, 1.6), (GROUND, "x=-10", 3.5, 1.4),
    (GROUND, "z=-6", 1.5, 1.6), (GROUND, "z=6", 1.5, 0.8),
    (UPPER, "z=-6", -7.5, 1.4), (UPPER, "x=-10", 3.0, 1.6), (UPPER, "z=-6", 1.5, 1.6),
    (UPPER, "z=-6", -3.0, 1.2), (UPPER, "z=6", 2.5, 0.8),
]

# Furniture: (room, kit model, x, z, turn about y in degrees, fallback size [x, y, z], fallback colour).
# The model stands centred on (x, z) on the room's floor; until the kit's model
# exists a plain box of the fallback size stands there.
FURNITURE = [
    ("Living Room", "sofa", -8.9, -3.0, 90, [2.0, 0.85, 0.9], [0.3, 0.22, 0.25]),
    ("Living Room", "armchair", -7.2, -5.1, 20, [0.9, 0.85, 0.9], [0.32, 0.24, 0.2]),
    ("Living Room", "coffee_table", -7.6, -3.0, 0, [0.7, 0.42, 1.1], [0.35, 0.24, 0.16]),
    ("Living Room", "rug", -7.6, -2.6, 0, [2.4, 0.02, 3.0], [0.4, 0.16, 0.14]),
    ("Living Room", "tv_stand", -5.5, -1.2, -90, [1.4, 0.55, 0.45], [0.2, 0.16, 0.13]),
    ("Living Room", "floor_lamp", -9.5, -5.5, 0, [0.35, 1.6, 0.35], [0.5, 0.45, 0.35]),
    ("Living Room", "bookshelf", -9.7, 0.0, 90, [1.4, 2.0, 0.4], [0.3, 0.2, 0.14]),
    ("Kitchen", "kitchen_counter", -9.65, 3.0, 90, [3.0, 0.9, 0.6], [0.55, 0.52, 0.48]),
    ("Kitchen", "fridge", -9.55, 5.4, 90, [0.7, 1.8, 0.7], [0.8, 0.8, 0.78]),
    ("Kitchen", "stove", -7.5, 5.6, 180, [0.7, 0.9, 0.6], [0.3, 0.3, 0.32]),
    ("Kitchen", "dining_table", -7.2, 3.2, 0, [1.2, 0.75, 0.8], [0.4, 0.28, 0.18]),
    ("Kitchen", "chair", -7.2, 2.5, 0, [0.45, 0.9, 0.45], [0.4, 0.28, 0.18]),
    ("Kitchen", "chair", -7.2, 3.9, 180, [0.45, 0.9, 0.45], [0.4, 0.28, 0.18]),
    ("Dining Room", "dining_table", 1.5, -2.8, 90, [1.8, 0.75, 1.0], [0.36, 0.24, 0.16]),
    ("Dining Room", "chair", 0.7, -2.8, 90, [0.45, 0.9, 0.45], [0.36, 0.24, 0.16]),
    ("Dining Room", "chair", 2.3, -2.8, -90, [0.45, 0.9, 0.45], [0.36, 0.24, 0.16]),
    ("Dining Room", "cupboard", 1.5, 0.55, 180, [1.2, 1.9, 0.5], [0.3, 0.2, 0.14]),
    ("Bathroom", "toilet", 3.5, 5.4, 180, [0.4, 0.8, 0.65], [0.85, 0.85, 0.82]),
    ("Bathroom", "sink", 1.0, 5.7, 180, [0.6, 0.9, 0.45], [0.85, 0.85, 0.82]),
    ("Bedroom", "bookshelf", -9.75, 0.8, 90, [1.0, 2.0, 0.4], [0.3, 0.2, 0.14]),
    ("Bedroom", "floor_lamp", -9.5, 5.5, 0, [0.35, 1.6, 0.35], [0.5, 0.45, 0.35]),
    ("Child's Room", "bed_child", -9.1, -1.2, 90, [1.0, 0.6, 1.8], [0.5, 0.55, 0.75]),
    ("Child's Room", "toy_box", -6.0, -5.5, 0, [0.8, 0.5, 0.5], [0.7, 0.35, 0.2]),
    ("Child's Room", "desk", -8.5, -5.6, 180, [1.2, 0.75, 0.6], [0.55, 0.45, 0.35]),
    ("Child's Room", "chair", -8.5, -4.9, 180, [0.45, 0.9, 0.45], [0.55, 0.45, 0.35]),
    ("Study", "desk", 2.2, -5.4, 180, [1.4, 0.75, 0.7], [0.3, 0.2, 0.14]),
    ("Study", "chair", 2.2, -4.6, 180, [0.45, 0.9, 0.45], [0.3, 0.2, 0.14]),
    ("Study", "bookshelf", 3.75, -2.5, -90, [1.6, 2.0, 0.4], [0.3, 0.2, 0.14]),
    ("Study", "bookshelf", 3.75, -0.5, -90, [1.6, 2.0, 0.4], [0.3, 0.2, 0.14]),
    ("Study", "armchair", 0.0, -0.2, 150, [0.9, 0.85, 0.9], [0.32, 0.24, 0.2]),
    ("Upstairs Bathroom", "bathtub", 2.9, 5.15, 0, [1.7, 0.6, 0.8], [0.85, 0.85, 0.82]),
    ("Upstairs Bathroom", "sink", 0.0, 5.7, 180, [0.6, 0.9, 0.45], [0.85, 0.85, 0.82]),
    ("Upstairs Bathroom", "toilet", 3.5, 2.0, -90, [0.4, 0.8, 0.65], [0.85, 0.85, 0.82]),
    ("Garage", "car", 6.6, -2.6, 0, [1.8, 1.4, 4.2], [0.25, 0.28, 0.32]),
    ("Garage", "workbench", 9.4, -1.0, -90, [1.8, 0.9, 0.7], [0.45, 0.34, 0.22]),
    ("Garage", "garage_shelf", 9.6, -4.8, -90, [1.6, 2.0, 0.5], [0.35, 0.35, 0.36]),
    ("Garage", "garage_shelf", 5.0, 1.55, 180, [1.6, 2.0, 0.5], [0.35, 0.35, 0.36]),
    ("Laboratory", "lab_table", 5.6, 4.6, 90, [1.8, 0.9, 0.8], [0.75, 0.77, 0.78]),
    ("Laboratory", "lab_table", 9.3, 4.8, -90, [1.8, 0.9, 0.8], [0.75, 0.77, 0.78]),
    ("Laboratory", "lab_shelf", 7.0, 6.65, 180, [2.0, 2.0, 0.45], [0.55, 0.57, 0.6]),
]

# Warm lamps and a few cold ones: (room, x, y above the room's floor, z, colour, intensity, range).
LAMPS = [
    ("Hall", -3.0, 2.45, -3.5, [1.0, 0.7, 0.42], 0.55, 5.5),
    ("Living Room", -9.5, 1.5, -5.5, [1.0, 0.62, 0.34], 0.8, 5.0),
    ("Kitchen", -7.5, 2.4, 3.5, [0.75, 0.8, 0.9], 0.3, 5.0),
    ("Landing", -2.5, 2.45, 1.0, [1.0, 0.66, 0.4], 0.45, 6.0),
    ("Child's Room", -7.5, 1.2, -5.6, [0.9, 0.6, 1.0], 0.35, 3.5),
    ("Bedroom", -9.5, 1.5, 5.5, [1.0, 0.6, 0.3], 0.5, 4.5),
    ("Garage", 7.0, 2.8, -1.0, [0.8, 0.88, 1.0], 0.35, 7.0),
    ("Laboratory", 7.0, 2.7, 4.5, [0.55, 1.0, 0.7], 0.6, 6.0),
]

PLAYER_START = [-3.0, 0.94, -4.6]
ENEMY_SPAWN = [8.2, 0.0, -5.0]      # in the garage's far corner, switched off until the cassette
ENEMY_START = [-8.0, UPPER, 3.0]    # in the bedroom, where the hiding lesson happens
ENEMY_AMBUSH = [7.0, 0.0, 1.2]      # the garage side of the lab door, for the last fight
LAB_CODE = "4731"
GRID_TARGETS = "1-3-4-8"

# Where a player stands to use things (feet on the floor), for walkthroughs.
ROUTE = {
    "Hall By Living Door": [-3.6, GROUND, -3.0],
    "Living By Chest": [-7.6, GROUND, -1.7],
    "Kitchen By Drawers": [-6.4, GROUND, 2.6],
    "Kitchen Arch": [-7.5, GROUND, 0.4],
    "Stairs Foot": [-3.9, GROUND, -1.2],
    "Stairs Top": [-3.9, UPPER, 4.6],
    "Landing By Child's Door": [-4.1, UPPER, -3.0],
    "Child By Grid": [-9.0, UPPER, -3.2],
    "Landing By Study Door": [-2.2, UPPER, -3.2],
    "Study By Cassette": [1.9, UPPER, -4.5],
    "Landing By Bedroom Door": [-4.1, UPPER, 5.0],
    "Bedroom By Wardrobe": [-6.7, UPPER, 2.0],
    "Landing By Bathroom Door": [-1.9, UPPER, 4.5],
    "Bathroom By Sink": [0.35, UPPER, 4.8],
    "Stair Hall By Bathroom Door": [-1.9, GROUND, 4.0],
    "Bathroom By Shelf": [1.3, GROUND, 4.8],
    "Hall By Dining Arch": [-1.9, GROUND, -3.5],
    "Dining By Garage Door": [3.1, GROUND, -3.5],
    "Garage By Workbench": [8.5, GROUND, -0.6],
    "Garage By Lock": [8.1, GROUND, 1.0],
    "Lab By Pot": [8.6, GROUND, 5.9],
    "Lab By Box": [7.0, GROUND, 3.6],
    "Lab By Gun": [6.4, GROUND, 3.9],
}
