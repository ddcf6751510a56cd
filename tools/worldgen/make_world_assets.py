#!/usr/bin/env python3
"""Writes the run's world as packed resources: the scenes (Scenes/*.json), their three
texture sets per recoloured renderer (Textures/<scene>/<renderer>_T1..T3.png) with a material
per renderer showing set 1 (Materials/Scenes/...), the effect templates
(Prefabs/Effects/3DEffect, 2DEffect) and the menu ornaments (Prefabs/UI/MoveUI/lbx, liuxing).

Run from the repository root; the output is committed, so a build needs no Python:
    python3 tools/worldgen/make_world_assets.py
"""
import colorsys
import csv
import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
RES = os.path.normpath(os.path.join(ROOT, "assets", "Resources"))

NEW_SCENES = {"KX_Scene_OutSpace_003": "triangle", "KX_Scene_OutSpace_004": "square"}
NOT_SCENES = {"RandomScene"}  # the scene table's "surprise me" row names no scene file

# Theme of each old-style scene: base hue, what stands beside the road and in the distance.
THEMES = {
    "OldScene_Harbor": {"hue": 0.58, "deco": "Sphere", "far": "Cube", "decoScale": [0.6, 0.6, 0.6], "decoY": 1.6},
    "OldScene_Dunes": {"hue": 0.07, "deco": "Sphere", "far": "Sphere", "decoScale": [4, 1.2, 6], "decoY": 0.0},
    "OldScene_Neon": {"hue": 0.86, "deco": "Cube", "far": "Cube", "decoScale": [1.5, 6, 1.5], "decoY": 3.0},
    "OldScene_Glacier": {"hue": 0.52, "deco": "Cone", "far": "Cone", "decoScale": [1.5, 4, 1.5], "decoY": 2.0},
    "OldScene_Orchard": {"hue": 0.30, "deco": "Sphere", "far": "Cylinder", "decoScale": [2.2, 2.2, 2.2], "decoY": 2.4},
}
DEFAULT_THEME = {"hue": 0.0, "deco": "Cube", "far": "Cube", "decoScale": [1, 1, 1], "decoY": 1.0}
# The road's surface lies below the gun (its model hangs down to y = -0.95), so the gun is
# seen above the road rather than buried in it.
ROAD_Y = -1.1


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_json(rel, obj):
    write(os.path.join(RES, rel + ".json"), json.dumps(obj, indent=1) + "\n")


# ---- pictures ----

def png(width, height, pixel):
    """A truecolour PNG; pixel(x, y) -> (r, g, b) in 0..255."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def rgb(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, max(0.0, min(1.0, s)), max(0.0, min(1.0, v)))
    return int(r * 255), int(g * 255), int(b * 255)


def texture(rel, hue, value, pattern):
    """A small patterned picture: stripes for the road, a grid for walls, a gradient for skies."""
    size = 32

    def pixel(x, y):
        if pattern == "stripes":
            v = value * (0.75 + 0.25 * (1 if (x // 4) % 2 else 0))
            if x in (0, 1, size - 2, size - 1):
                return rgb(hue, 0.3, 1.0)
            return rgb(hue, 0.7, v)
        if pattern == "grid":
            on = x % 8 == 0 or y % 8 == 0
            return rgb(hue, 0.5 if on else 0.8, 1.0 if on else value)
        if pattern == "sky":
            t = y / (size - 1)
            return rgb(hue + 0.08 * t, 0.6, value * (0.35 + 0.65 * t))
        return rgb(hue, 0.6, value)

    path = os.path.join(RES, rel + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png(size, size, pixel))


# ---- scene building ----

def node(name, position=None, rotation=None, scale=None, components=None, children=None, layer=None):
    n = {"name": name}
    if layer is not None:
        n["layer"] = layer
    if position is not None:
        n["position"] = position
    if rotation is not None:
        n["rotation"] = rotation
    if scale is not None:
        n["scale"] = scale
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


class SceneWriter:
    """Collects the recoloured renderers of one scene and writes their sets and materials."""

    PATTERNS = {"Road": "stripes", "BGPlane": "sky", "Sky": "sky", "Void": "sky"}

    def __init__(self, scene, hue):
        self.scene = scene
        self.hue = hue
        self.renderers = {}

    def mesh(self, renderer, mesh, value=0.8, hue_shift=0.0, shader="Lit"):
        """A recoloured renderer; `renderer` is the name of the node it sits on, which names its sets."""
        self.renderers[renderer] = (hue_shift, value, shader)
        return {"type": "MeshRenderer", "mesh": mesh, "material": "Scenes/%s/%s" % (self.scene, renderer)}

    def finish(self):
        # The three texture sets of each renderer are painted at build time (tools/artgen),
        # one set per material written here.
        for name, (shift, value, shader) in sorted(self.renderers.items()):
            write_json("Materials/Scenes/%s/%s" % (self.scene, name),
                       {"shader": shader, "texture": "Textures/%s/%s_T1" % (self.scene, name)})


VOID_Y = -40  # the plane of deep space below the new scenes' track


def old_scene(scene):
    theme = THEMES.get(scene, DEFAULT_THEME)
    w = SceneWriter(scene, theme["hue"])
    width = 100
    segments = []
    for i in range(4):
        deco = []
        for j in range(4):
            z = 12.5 + j * 25
            deco.append(node("DecoL", [16.5 - (j % 2) * 2, theme["decoY"], z], scale=theme["decoScale"],
                             components=[w.mesh("DecoL", theme["deco"], 0.9, 0.05)]))
            deco.append(node("DecoR", [33.5 + (j % 2) * 2, theme["decoY"], z], scale=theme["decoScale"],
                             components=[w.mesh("DecoR", theme["deco"], 0.9, 0.05)]))
        segments.append(node("Bridge%d" % i, [0, 0, i * width], children=[
            node("Road", [25, ROAD_Y, width / 2], scale=[3.4, 1, width], components=[w.mesh("Road", "Plane", 0.5)]),
            node("RailL", [23.2, ROAD_Y + 0.1, width / 2], scale=[0.15, 0.3, width], components=[w.mesh("RailL", "Cube", 1.0, 0.1)]),
            node("RailR", [26.8, ROAD_Y + 0.1, width / 2], scale=[0.15, 0.3, width], components=[w.mesh("RailR", "Cube", 1.0, 0.1)]),
            node("Ground", [25, ROAD_Y - 0.8, width / 2], scale=[80, 1, width], components=[w.mesh("Ground", "Plane", 0.25, -0.05)]),
        ] + deco))
    color_change = node("ColorChange", children=[
        node("ScriptMove", components=[{"type": "SceneMove", "Width": width, "moveSpeed": 20, "ISNewScene": False}],
             children=segments),
        # Scaled to 10.5 when the scene is ready and raised from y = -7 at run start.
        node("BG", [25, 0.7, 420], children=[
            node("BGPlane", [0, 8, 0], scale=[60, 30, 1], components=[w.mesh("BGPlane", "Quad", 0.9, 0.0, "Unlit")]),
        ]),
        # Scales with the camera's depth around its own centre.
        node("MediumShot", [25, 0, 60], scale=[3, 3, 3], children=[
            node("FarL", [-7, 1.5, 25], scale=[2, 3, 2], components=[w.mesh("FarL", theme["far"], 0.6, -0.1)]),
            node("FarR", [7, 1.5, 25], scale=[2, 3, 2], components=[w.mesh("FarR", theme["far"], 0.6, -0.1)]),
            node("FarM", [0, 4, 45], scale=[6, 2, 2], components=[w.mesh("FarM", theme["far"], 0.5, 0.2)]),
        ]),
    ])
    # The judgement line wobbles around (25, y, 1.37).
    line = node("pandingxian", [25, -0.28, 1.37], children=[
        node("Line", scale=[3.6, 0.03, 0.06], components=[{"type": "MeshRenderer", "mesh": "Cube", "color": [1, 1, 1, 1],
                                                           "emission": 1}]),
    ])
    w.finish()
    write_json("Scenes/" + scene, {"roots": [color_change, line]})


def new_scene(scene, shape):
    hue = 0.62 if shape == "triangle" else 0.75
    w = SceneWriter(scene, hue)
    width = 40
    ring_mesh = "Prism3" if shape == "triangle" else "Cube"
    segments = []
    for i in range(8):
        segments.append(node("Bridge%d" % i, [0, 0, i * width], children=[
            node("Road", [25, ROAD_Y, width / 2], scale=[3.4, 1, width], components=[w.mesh("Road", "Plane", 0.45)]),
            # A hollow frame the track flies through, drawn as four bars.
            node("FrameTop", [25, 4.5, 20], scale=[9, 0.3, 0.3], components=[w.mesh("FrameTop", ring_mesh, 1.0, 0.1)]),
            node("FrameL", [20.5, 2, 20], rotation=[0, 0, 12 if shape == "triangle" else 0], scale=[0.3, 5, 0.3],
                 components=[w.mesh("FrameL", ring_mesh, 1.0, 0.1)]),
            node("FrameR", [29.5, 2, 20], rotation=[0, 0, -12 if shape == "triangle" else 0], scale=[0.3, 5, 0.3],
                 components=[w.mesh("FrameR", ring_mesh, 1.0, 0.1)]),
            node("Floater", [18 + (i % 3) * 7, 6 + (i % 2) * 2, 10], rotation=[20 * i, 35 * i, 0], scale=[1.2, 1.2, 1.2],
                 components=[w.mesh("Floater", ring_mesh, 0.9, 0.3)]),
        ]))
    color_change = node("ColorChange", children=[
        node("ScriptMove", components=[{"type": "SceneMove", "Width": width, "moveSpeed": 20, "ISNewScene": True}],
             children=segments),
        # The sky's bottom edge, its horizon, stands on the level of the void below: lower, the
        # void's plane would cut the sky above its horizon and leave a flat band of its glow.
        node("Sky", [25, VOID_Y + 110, 380], scale=[700, 220, 1], components=[w.mesh("Sky", "Quad", 0.6, 0.0, "Unlit")]),
        # Deep space below the track, so no view ends in black.
        node("Void", [25, VOID_Y, 300], scale=[1400, 1, 1000], components=[w.mesh("Void", "Plane", 0.3, 0.05, "Unlit")]),
    ])
    stars = node("Stars", [25, 8, 120], components=[{
        "type": "ParticleSystem", "loop": True, "playOnAwake": True, "duration": 5, "rate": 30,
        "startLifetime": [4, 6], "startSpeed": [-8, -4], "startSize": [0.1, 0.3],
        "startColor": [[1, 1, 1, 1], [0.7, 0.8, 1, 1]], "shape": {"type": "Box", "box": [80, 30, 40]},
        "simulationSpace": "World", "maxParticles": 300, "additive": True}])
    w.finish()
    write_json("Scenes/" + scene, {"roots": [color_change, stars]})


# ---- effects ----

def particle(burst=None, rate=0, lifetime=(0.3, 0.6), speed=(3, 6), size=(0.08, 0.18), color=((1, 1, 1, 1),),
             shape="Sphere", gravity=0.0, max_particles=60, additive=True, loop=False, duration=1.0, end_size=0.2,
             end_alpha=0.0):
    p = {"type": "ParticleSystem", "loop": loop, "playOnAwake": False, "duration": duration, "rate": rate,
         "startLifetime": list(lifetime), "startSpeed": list(speed), "startSize": list(size),
         "startColor": [list(c) for c in color] if len(color) == 2 else list(color[0]),
         "shape": shape, "gravity": gravity, "maxParticles": max_particles, "additive": additive,
         "endColor": [1, 1, 1, end_alpha], "endSize": end_size}
    if burst:
        p["bursts"] = [{"time": 0, "count": burst}]
    return p


def hsv_colour(h, s=0.8, v=1.0, a=1.0):
    r, g, b = colorsys.hsv_to_rgb(h, s, v)
    return (round(r, 3), round(g, 3), round(b, 3), a)


BLUE, GREEN, PINK, RED, YELLOW = 0.6, 0.33, 0.9, 0.0, 0.14


def effects():
    fx3 = "Prefabs/Effects/3DEffect/"
    fx2 = "Prefabs/Effects/2DEffect/"

    def chip(name, hue, shape="Sphere"):
        write_json(fx3 + name, node(name, layer="3DEffect", components=[
            particle(burst=24, color=(hsv_colour(hue), hsv_colour(hue, 0.3)), shape=shape, gravity=0.3)]))

    chip("KX_Effect_GunChip_PinkSce", PINK)
    chip("KX_Effect_GunChip_GreenSce", GREEN)
    chip("KX_Effect_GunChip_RedSce", RED)
    chip("KX_Effect_GunChip_BlueSce", BLUE)
    for suffix, hue in (("a", BLUE), ("b", GREEN), ("c", YELLOW)):
        chip("KX_EF_Square_001" + suffix, hue, {"type": "Box", "box": [0.6, 0.6, 0.6]})
        chip("KX_EF_Triangle_001" + suffix, hue, {"type": "Cone", "radius": 0.3, "angle": 40})

    for name, hues in (("KX_UIEffect_Fireworks_001", (0.95, 0.12)), ("KX_UIEffect_Fireworks_002", (0.5, 0.75))):
        write_json(fx3 + name, node(name, layer="3DEffect", components=[
            particle(burst=80, lifetime=(0.8, 1.6), speed=(4, 9), size=(0.1, 0.25),
                     color=(hsv_colour(hues[0]), hsv_colour(hues[1])), gravity=0.4, max_particles=160, duration=2)]))
    write_json(fx3 + "KX_Effect_Money_001", node("KX_Effect_Money_001", layer="3DEffect", components=[
        particle(burst=18, lifetime=(0.3, 0.5), speed=(2, 4), size=(0.1, 0.2),
                 color=(hsv_colour(YELLOW, 0.9), hsv_colour(YELLOW, 0.4)), gravity=-0.2)]))
    write_json(fx3 + "KX_Effect_Bomb_002", node("KX_Effect_Bomb_002", layer="3DEffect", components=[
        particle(burst=70, lifetime=(0.5, 1.0), speed=(5, 11), size=(0.2, 0.5),
                 color=(hsv_colour(0.05), hsv_colour(0.12, 0.9)), max_particles=140, duration=1.5, end_size=1.5)],
        children=[node("Smoke", components=[
            particle(burst=25, lifetime=(0.8, 1.4), speed=(1, 2.5), size=(0.5, 1.0),
                     color=((0.25, 0.22, 0.2, 0.8),), additive=False, max_particles=40, duration=1.5, end_size=3)])]))
    # Speed lines: streaks rushing at the player from ahead of the track; the root only
    # carries the clock, the streaks come from the child placed down the track.
    write_json(fx3 + "KX_Effect_GunSpeed_001", node("KX_Effect_GunSpeed_001", layer="3DEffect", components=[
        particle(rate=0, max_particles=1, loop=True)], children=[
        node("Lines", [0, 2, 30], layer="3DEffect", components=[
            particle(rate=60, lifetime=(0.4, 0.6), speed=(-60, -45), size=(0.04, 0.08), color=((0.8, 0.9, 1, 0.8),),
                     shape={"type": "Box", "box": [12, 7, 4]}, loop=True, max_particles=80, end_size=1, end_alpha=0.0)])]))
    write_json(fx3 + "KX_Effect_GunFire_003", node("KX_Effect_GunFire_003", layer="3DEffect", components=[
        particle(burst=10, lifetime=(0.08, 0.15), speed=(2, 5), size=(0.1, 0.2),
                 color=(hsv_colour(0.1, 0.6), (1, 1, 1, 1)), shape={"type": "Cone", "radius": 0.05, "angle": 20},
                 max_particles=20, duration=0.3)]))
    # Screen-space: the flash of a colour change and the sign-in sparkle (design pixels).
    write_json(fx2 + "KX_Effect_ScreenMask_001", node("KX_Effect_ScreenMask_001", layer="2DEffect", components=[
        particle(burst=1, lifetime=(0.5, 0.5), speed=(0, 0), size=(1800, 1800), color=((1, 1, 1, 0.55),),
                 shape="Point", max_particles=1, duration=1, end_size=1)]))
    write_json(fx2 + "KX_UIEffect_DailyReward_001", node("KX_UIEffect_DailyReward_001", layer="2DEffect", components=[
        particle(burst=40, lifetime=(0.6, 1.0), speed=(150, 300), size=(10, 24),
                 color=(hsv_colour(YELLOW, 0.6), (1, 1, 1, 1)), max_particles=60, duration=1)]))


def ornaments():
    # Screen-space pictures; their art comes with the UI atlases.
    write_json("Prefabs/UI/MoveUI/lbx", node("lbx", layer="UI", components=[
        {"type": "RectTransform", "sizeDelta": [90, 90]},
        {"type": "Image", "sprite": "Atlas/Main:white", "color": [0.55, 0.7, 1, 0.18], "raycastTarget": False}]))
    write_json("Prefabs/UI/MoveUI/liuxing", node("liuxing", layer="UI", components=[
        {"type": "RectTransform", "sizeDelta": [160, 6]},
        {"type": "Image", "sprite": "Atlas/Main:white", "color": [1, 1, 1, 0.7], "raycastTarget": False}],
        rotation=[0, 0, 45]))


def main():
    with open(os.path.join(RES, "csv", "scene_list.csv"), encoding="utf-8") as f:
        names = [row["scene"] for row in csv.DictReader(f)]
    write_json("Scenes/EmptyScene", {"roots": []})
    for name in names:
        if name in NOT_SCENES:
            continue
        if name in NEW_SCENES:
            continue
        old_scene(name)
    for name, shape in NEW_SCENES.items():
        new_scene(name, shape)
    effects()
    ornaments()


if __name__ == "__main__":
    main()
