#!/usr/bin/env python3
"""Writes the placeholder sprite atlases (a strip of flat-coloured cells and its JSON index)
under assets/Resources/Atlas. Each screen adds the sprites it names; rerun after editing."""
import csv, json, os, struct, zlib

# One cover per song of the table (its icon column); "cover_default" stands in for a missing one.
def song_covers():
    path = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "csv", "song_list.csv")
    with open(path, newline="") as f:
        return [row["icon"] for row in csv.DictReader(f) if row["icon"]]
COVERS = song_covers()
SCENE_TITLES = ["scene_title_%s" % i for i in ["random", 0, 1, 2, 3, 4, 5]]
ATLASES = {
    "Common": ["zhezhao", "button3", "x", "white"] + SCENE_TITLES,
    "Song": ["play", "stop", "button3", "button4", "hot", "sole", "clear", "difficulty", "js_lb", "dujia_di", "liebiaodi",
             "dujia_di2", "dujia_di3", "buy_btn", "ad_btn", "star_bg", "star_fg", "mask", "page_btn", "cover_default"]
            + COVERS,
    "SingIn": ["qiandao_1", "qiandao_2"],
    "Main": ["white", "bg0", "bg1", "top_bar", "gold_bar", "coin", "gift", "gift_count", "singin", "setting",
             "tab_dark", "tab_light", "tab_music", "tab_equip"],
    "Equip": ["white", "BG", "Sign"],
    "account": ["white", "panel", "btn", "btn_ad", "btn_buy", "btn_next", "ad_icon", "coin", "ring_bg", "ring_fg",
                "bar_bg", "bar_fill", "star_mark", "star_bg", "star_fg", "newrecord", "restart", "turntable", "gift",
                "cover", "play", "stop", "mask", "hot", "sole", "js_lb", "liebiaodi", "dujia_di", "dujia_di2",
                "dujia_di3", "bomb", "miss", "expert", "rate_stars"],
    "GameRun": ["white", "light", "crack", "pause", "star_bg", "star_fg", "bar_bg", "bar_fill", "bar_glow", "hand",
                "outfit", "panel", "btn_continue", "btn_end", "mode_btn", "mode_on", "dot", "expert_btn", "expert_on",
                "grey"],
}
CELL = 16
# Cells drawn white so the template's colour shows as it is (flashes, covers).
WHITE = {"white", "light", "grey"}
# Grounds that whole screens and list rows are drawn on stay dark, so text and dialogs over
# them read as they will on the real art.
DARK = {"bg0": (18, 16, 44), "bg1": (34, 14, 48), "top_bar": (20, 22, 52), "liebiaodi": (28, 30, 64),
        "dujia_di": (44, 26, 70), "dujia_di2": (24, 48, 62), "dujia_di3": (62, 42, 24), "js_lb": (70, 60, 140)}

def png(w, h, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

def colour(i):
    # The dimming cell is translucent black; the rest cycle through distinct hues.
    hues = [(230, 90, 90), (90, 200, 120), (90, 140, 230), (230, 200, 80), (180, 110, 220), (80, 200, 210)]
    return hues[i % len(hues)] + (255,)

def main():
    out = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "Atlas")
    os.makedirs(out, exist_ok=True)
    for name, sprites in ATLASES.items():
        w, h = CELL * len(sprites), CELL
        rows = []
        for _y in range(h):
            row = []
            for i, s in enumerate(sprites):
                px = ((0, 0, 0, 160) if s == "zhezhao" else (255, 255, 255, 255) if s in WHITE
                      else DARK[s] + (255,) if s in DARK else colour(i))
                row.extend(px * CELL)
            rows.append(row)
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(png(w, h, rows))
        index = {"texture": name + ".png", "sprites": {s: [i * CELL, 0, CELL, CELL] for i, s in enumerate(sprites)}}
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump(index, f, indent=1)
            f.write("\n")

if __name__ == "__main__":
    main()
