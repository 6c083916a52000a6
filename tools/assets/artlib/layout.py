"""The fixed facts of every picture, atlas, text resource and font the art generator makes.

The generator, the validator and the contact sheet all read this one table, so a fact is written once.
"""

# Image kinds: "rgba" = 8-bit RGBA, not interlaced; "rgba-interlaced" = the same with Adam7;
# "palette" = 8-bit palette with a transparency table; "jpeg-baseline" / "jpeg-progressive" =
# three-component JPEG of that kind.
CATALOGUE_IMAGES = {
    "assets/images/arrows.png": ("rgba", 194, 291),
    "assets/images/arrow_boxes.png": ("rgba", 291, 388),
    "assets/images/audience.png": ("rgba", 1055, 1103),
    "assets/images/bg.jpg": ("jpeg-baseline", 1280, 720),
    "assets/images/BG_Bottom_Gradient.png": ("rgba-interlaced", 1280, 720),
    "assets/images/confetti.png": ("rgba", 120, 20),
    "assets/images/faces.png": ("rgba", 388, 485),
    "assets/images/gameover.png": ("rgba", 648, 118),
    "assets/images/pvx.png": ("rgba", 1280, 720),
    "assets/images/hand.png": ("rgba", 66, 66),
    "assets/images/head.png": ("rgba", 194, 194),
    "assets/images/hud_back.png": ("rgba", 1280, 720),
    "assets/images/LOGO.png": ("rgba", 1024, 275),
    "assets/images/made-in-zrb.png": ("palette", 640, 640),
    "assets/images/rating.png": ("rgba", 250, 50),
    "assets/images/rating_pointer.png": ("rgba", 44, 51),
    "assets/images/Zumbri_Vel_Credits_demo.jpg": ("jpeg-progressive", 686, 524),
    "assets/images/strobe_blue.png": ("rgba", 3178, 740),
    "assets/images/strobe_pink.png": ("rgba", 3178, 740),
    "assets/images/strobe_yellow.png": ("rgba", 3178, 740),
    "assets/images/torso.png": ("rgba", 194, 147),
    "quadrillo/images/ui/button.png": ("rgba", 80, 60),
    "quadrillo/images/logo/default.png": ("rgba", 16, 16),
}

# The engine's own resources have no asset id; each lives under quadrillo/ at the path of its class
# (package directories, then the class name), so the embedder can name the resource from the path:
# kind prefix + the path without extension with "/" replaced by "_".
ENGINE_IMAGES = {
    "quadrillo.tile.GraphicAuto": ("palette", 128, 8),
    "quadrillo.tile.GraphicAutoAlt": ("palette", 128, 8),
    "quadrillo.system.GraphicLogo": ("rgba", 100, 100),
    "quadrillo.system.GraphicVirtualInput": ("rgba", 399, 183),
    "quadrillo.system.debug.GraphicArrowLeft": ("rgba", 11, 11),
    "quadrillo.system.debug.GraphicArrowRight": ("rgba", 11, 11),
    "quadrillo.system.debug.GraphicBitmapLog": ("rgba", 11, 11),
    "quadrillo.system.debug.GraphicCloseButton": ("rgba", 8, 8),
    "quadrillo.system.debug.GraphicConsole": ("rgba", 11, 11),
    "quadrillo.system.debug.GraphicInteractive": ("rgba", 11, 11),
    "quadrillo.system.debug.GraphicLog": ("rgba", 11, 11),
    "quadrillo.system.debug.GraphicStats": ("rgba", 11, 11),
    "quadrillo.system.debug.GraphicWatch": ("rgba", 11, 11),
    "quadrillo.system.debug._QdrDebugger.GraphicDrawDebug": ("rgba", 11, 11),
    "quadrillo.system.debug._QdrDebugger.GraphicQuadrillo": ("rgba", 12, 12),
    "quadrillo.system.debug._Window.GraphicWindowHandle": ("rgba", 10, 10),
    "quadrillo.system.debug.interaction.tools.GraphicCursorCross": ("rgba", 11, 11),
    "quadrillo.system.debug.interaction.tools.GraphicEraserTool": ("rgba", 11, 11),
    "quadrillo.system.debug.interaction.tools.GraphicMoverTool": ("rgba", 11, 11),
    "quadrillo.system.debug.stats._Stats.GraphicMaximizeButton": ("rgba", 10, 10),
    "quadrillo.system.debug.stats._Stats.GraphicMinimizeButton": ("rgba", 10, 10),
}

ENGINE_TEXTS = {"quadrillo.system.VirtualInputData": 217}


def engine_path(cls, ext):
    return cls.replace(".", "/") + "." + ext


def engine_image_path(cls):
    return engine_path(cls, "png")


ENGINE_TEXT_PATHS = {cls: engine_path(cls, "txt") for cls in ENGINE_TEXTS}

# The icons drawn white on transparent (all but the handle, the emblem and the four larger pictures).
WHITE_ICONS = [
    c for c in ENGINE_IMAGES
    if ".debug." in c and not c.endswith(("GraphicWindowHandle", "GraphicQuadrillo"))
]

VIRTUAL_INPUT_FRAMES = [
    ("base", 266, 46, 84, 84),
    ("thumb", 266, 131, 52, 52),
    ("a", 0, 0, 132, 45),
    ("b", 0, 46, 132, 45),
    ("c", 0, 92, 132, 45),
    ("down", 0, 138, 132, 45),
    ("left", 133, 0, 132, 45),
    ("right", 133, 46, 132, 45),
    ("up", 133, 92, 132, 45),
    ("x", 266, 0, 132, 45),
    ("y", 133, 138, 132, 45),
]


def virtual_input_text():
    return "".join(f"{n} = {x} {y} {w} {h}\r\n" for n, x, y, w, h in VIRTUAL_INPUT_FRAMES).encode("ascii")


# Puppet colours, as `Reg.djColors` names them, with the fill used for each.
DJ_COLOURS = {
    "ORANGE": (255, 140, 26),
    "BLUE": (40, 132, 255),
    "GREEN": (52, 210, 74),
    "YELLOW": (255, 214, 30),
}

# Falling arrows and their target boxes share one colour per direction.
ARROW_COLOURS = {
    "Left": (236, 64, 200),
    "Down": (40, 190, 255),
    "Up": (60, 220, 90),
    "Right": (255, 120, 40),
}

FACE_NAMES = [
    "happy_head.png", "grin_head.png", "wink_head.png", "cool_head.png", "oh_head.png",
    "sing_head.png", "laugh_head.png", "star_head.png", "love_head.png", "tongue.png",
    "dizzy_head.png", "sleepy_head.png", "focus_head.png", "hum_head.png", "cheeky_head.png",
    "shout_head.png", "smile_head.png", "blush_head.png", "party_head.png",
    "don't stop me.png",
]

CAT_NAMES = [
    "tabby.png", "ginger.png", "cat_black.png", "cat_white.png", "cat_grey.png",
    "calico.png", "cat_cream.png", "cat_tux.png", "cat_siam.png", "cat_blue.png",
    "cat_mint.png", "cat_rose.png", "smoke.png", "kit_a.png", "kit_b.png", "kit_c.png",
    "big_cat.png", "tall.png",
]

CONFETTI_COLOURS = [  # left to right on confetti.png
    ("blue", (120, 200, 255)),
    ("green", (70, 215, 90)),
    ("pink", (255, 120, 190)),
    ("purple", (160, 90, 235)),
    ("teal", (20, 190, 175)),
    ("yellow", (255, 225, 50)),
]

STROBE_TINTS = {
    "assets/images/strobe_blue.png": (194, 247, 255),
    "assets/images/strobe_pink.png": (251, 154, 255),
    "assets/images/strobe_yellow.png": (255, 251, 154),
}
STROBE_MAX_ALPHA = 173


def _grid(names, xs, ys, w, h):
    cells = [(x, y) for y in ys for x in xs]
    return [(n, x, y, w, h) for n, (x, y) in zip(names, cells)]


def _audience():
    big = [(0, 0), (197, 0), (394, 0), (591, 0), (0, 273), (197, 273), (858, 291), (0, 546), (197, 546),
           (394, 562), (591, 562), (788, 564), (175, 819)]
    mid = [(683, 291), (0, 819), (372, 835)]
    rects = [(x, y, 196, 272) for x, y in big] + [(x, y, 174, 267) for x, y in mid]
    rects += [(394, 273, 288, 288), (788, 0, 213, 290)]
    return [(n, *r) for n, r in zip(CAT_NAMES, rects)]


# Every atlas description: image, frames (name, x, y, width, height) and the XML's byte size.
ATLASES = {
    "assets/images/arrows.xml": {
        "image": "assets/images/arrows.png",
        "bytes": 926,
        "frames": [
            ("ArrowDown.png", 0, 0, 96, 96),
            ("ArrowGlow.png", 0, 194, 96, 96),
            ("ArrowLeft.png", 97, 97, 96, 96),
            ("ArrowRight.png", 97, 0, 96, 96),
            ("ArrowUp.png", 97, 194, 96, 96),
            ("XX.png", 0, 97, 96, 96),
        ],
    },
    "assets/images/arrow_boxes.xml": {
        "image": "assets/images/arrow_boxes.png",
        "bytes": 1793,
        "frames": [
            ("ArrowBoxDown.png", 194, 291, 96, 96),
            ("ArrowBoxDown_Glow.png", 97, 0, 96, 96),
            ("ArrowBoxDown_Goal.png", 0, 291, 96, 96),
            ("ArrowBoxLeft.png", 0, 194, 96, 96),
            ("ArrowBoxLeft_Glow.png", 0, 97, 96, 96),
            ("ArrowBoxLeft_Goal.png", 0, 0, 96, 96),
            ("ArrowBoxRight.png", 97, 97, 96, 96),
            ("ArrowBoxRight_Glow.png", 194, 194, 96, 96),
            ("ArrowBoxRight_Goal.png", 194, 97, 96, 96),
            ("ArrowBoxUp.png", 194, 0, 96, 96),
            ("ArrowBoxUp_Glow.png", 97, 291, 96, 96),
            ("ArrowBoxUp_Goal.png", 97, 194, 96, 96),
        ],
    },
    "assets/images/audience.xml": {"image": "assets/images/audience.png", "bytes": 2547, "frames": _audience()},
    "assets/images/confetti.xml": {
        "image": None,
        "bytes": 961,
        "frames": [("confetti_" + c + ".png", x, y, 20, 20)
                   for c, (x, y) in zip(["blue", "green", "pink", "purple", "teal", "yellow"],
                                        [(0, 0), (21, 0), (0, 21), (21, 21), (0, 42), (21, 42)])],
    },
    "assets/images/faces.xml": {
        "image": "assets/images/faces.png",
        "bytes": 2780,
        "frames": _grid(FACE_NAMES, [0, 97, 194, 291], [0, 97, 194, 291, 388], 96, 96),
    },
    "assets/images/hand.xml": {
        "image": "assets/images/hand.png",
        "bytes": 674,
        "frames": [("arm_BLUE.png", 33, 0, 32, 32), ("arm_GREEN.png", 33, 33, 32, 32),
                   ("arm_ORANGE.png", 0, 0, 32, 32), ("arm_YELLOW.png", 0, 33, 32, 32)],
    },
    "assets/images/head.xml": {
        "image": "assets/images/head.png",
        "bytes": 678,
        "frames": [("head_BLUE.png", 97, 0, 96, 96), ("head_GREEN.png", 97, 97, 96, 96),
                   ("head_ORANGE.png", 0, 0, 96, 96), ("head_YELLOW.png", 0, 97, 96, 96)],
    },
    "assets/images/torso.xml": {
        "image": "assets/images/torso.png",
        "bytes": 681,
        "frames": [("torso_BLUE.png", 0, 0, 96, 48), ("torso_GREEN.png", 0, 49, 96, 48),
                   ("torso_ORANGE.png", 0, 98, 96, 48), ("torso_YELLOW.png", 97, 0, 96, 48)],
    },
}

ATLAS_COMMENT = "\t<!-- Zumbrivel sprite atlas; frames sorted by name; 1 px. -->\n"


def sparrow_xml(frames):
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n', '<TextureAtlas imagePath="sprites.png">\n', ATLAS_COMMENT]
    for n, x, y, w, h in sorted(frames, key=lambda f: f[0].encode("ascii")):
        out.append(f'\t<SubTexture name="{n}"\tx="{x}"\ty="{y}"\twidth="{w}"\theight="{h}"'
                   f'\tframeX="-0"\tframeY="-0"\tframeWidth="{w}"\tframeHeight="{h}"/>\n')
    out.append("</TextureAtlas>\n")
    return "".join(out).encode("ascii")


# Fonts: file -> (family, style, full name, glyph count, units per em).
FONTS = {
    "quadrillo/fonts/pixelsmall.ttf": ("Pixel", "Small", "Pixel Small", 172, 2048),
    "quadrillo/fonts/debugsans.ttf": ("Debug Sans", "Regular", "Debug Sans", 263, 1000),
}

# Files that only the path constants name; they must not exist.
ABSENT_FILES = [
    "assets/images/images-go-here.txt",
    "assets/music/music-goes-here.txt",
    "assets/sounds/sounds-go-here.txt",
    "assets/music/sonivark-dubstep.mp3",
]


# Pictures outside the embedded folders: the game's icon at every size the desktop's icon theme has (the
# window itself shows none) and the example game's sprite.
ICON_SIZES = (16, 32, 48, 64, 128, 256, 512)
ICON_PATHS = {f"packaging/icons/{n}x{n}/apps/org.quadrillo.zumbrivel.png": n for n in ICON_SIZES}
HELLO_SPRITE = "examples/hello/assets/face.png"


def all_outputs():
    """Every file the art generator writes, relative to the repository root."""
    files = list(CATALOGUE_IMAGES) + list(ATLASES) + list(FONTS)
    files += [engine_image_path(c) for c in ENGINE_IMAGES] + list(ENGINE_TEXT_PATHS.values())
    return files + list(ICON_PATHS) + [HELLO_SPRITE]
