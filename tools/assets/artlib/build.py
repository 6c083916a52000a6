"""Writes every picture, atlas description, text resource and font of the art set under a root directory."""
import io
import os
import sys
from concurrent.futures import ProcessPoolExecutor

from . import layout as L
from . import png

JPEG_QUALITY = {"assets/images/bg.jpg": 90, "assets/images/Zumbri_Vel_Credits_demo.jpg": 92}


def _jpeg(rgb, progressive, quality):
    from PIL import Image

    buf = io.BytesIO()
    Image.fromarray(rgb, "RGB").save(buf, "JPEG", quality=quality, progressive=progressive, optimize=False,
                                     subsampling=0 if progressive else 2)
    return buf.getvalue()


def _render(path):
    """Returns the bytes of one output file."""
    from . import engine, fonts, icons, screens, sprites

    if path in L.ICON_PATHS:
        return png.rgba_png(icons.app_icon(L.ICON_PATHS[path]))
    if path == L.HELLO_SPRITE:
        return png.rgba_png(icons.hello_sprite())
    if path in L.ATLASES:
        return L.sparrow_xml(L.ATLASES[path]["frames"])
    if path == "quadrillo/fonts/pixelsmall.ttf":
        return fonts.build_pixel_small()
    if path == "quadrillo/fonts/debugsans.ttf":
        return fonts.build_debug_sans()
    if path in L.ENGINE_TEXT_PATHS.values():
        return L.virtual_input_text()
    makers = {
        "assets/images/arrows.png": sprites.make_arrows,
        "assets/images/arrow_boxes.png": sprites.make_arrow_boxes,
        "assets/images/audience.png": sprites.make_audience,
        "assets/images/bg.jpg": screens.make_bg,
        "assets/images/BG_Bottom_Gradient.png": screens.make_bottom_gradient,
        "assets/images/confetti.png": sprites.make_confetti,
        "assets/images/faces.png": sprites.make_faces,
        "assets/images/gameover.png": sprites.make_gameover,
        "assets/images/pvx.png": screens.make_pvx,
        "assets/images/hand.png": sprites.make_hand,
        "assets/images/head.png": sprites.make_head,
        "assets/images/hud_back.png": sprites.make_hud_back,
        "assets/images/LOGO.png": screens.make_title_logo,
        "assets/images/made-in-zrb.png": screens.make_made_in_zrb,
        "assets/images/rating.png": sprites.make_rating,
        "assets/images/rating_pointer.png": sprites.make_rating_pointer,
        "assets/images/Zumbri_Vel_Credits_demo.jpg": screens.make_credits,
        "assets/images/torso.png": sprites.make_torso,
        "quadrillo/images/ui/button.png": screens.make_button,
        "quadrillo/images/logo/default.png": lambda: screens.engine_logo(16),
    }
    for strobe, tint in L.STROBE_TINTS.items():
        makers[strobe] = (lambda t: lambda: screens.make_strobe(t))(tint)
    engine_by_path = {L.engine_image_path(c): c for c in L.ENGINE_IMAGES}
    if path in engine_by_path:
        cls = engine_by_path[path]
        if cls.endswith(("GraphicAuto", "GraphicAutoAlt")):
            idx, pal = engine.autotile(cls.endswith("Alt"))
            return png.palette_png(idx, pal)
        if cls == "quadrillo.system.GraphicLogo":
            return png.rgba_png(screens.engine_logo(100))
        if cls == "quadrillo.system.GraphicVirtualInput":
            return png.rgba_png(engine.virtual_input())
        return png.rgba_png(engine.icon(cls))
    kind = L.CATALOGUE_IMAGES[path][0]
    pixels = makers[path]()
    if kind.startswith("jpeg"):
        return _jpeg(pixels, kind == "jpeg-progressive", JPEG_QUALITY[path])
    if kind == "palette":
        idx, pal = png.rgba_to_palette(pixels)
        return png.palette_png(idx, pal)
    return png.rgba_png(pixels, interlace=(kind == "rgba-interlaced"))


def _job(args):
    root, path = args
    data = _render(path)
    png.write(os.path.join(root, path), data)
    return path, len(data)


def build(root, only=None, jobs=None):
    paths = [p for p in L.all_outputs() if not only or any(o in p for o in only)]
    # the slow pictures first, so the pool stays busy
    slow = ("audience", "bg.jpg", "pvx", "strobe", "LOGO", "made-in", "Credits", "faces", "arrow")
    paths.sort(key=lambda p: (not any(s in p for s in slow), p))
    with ProcessPoolExecutor(max_workers=jobs or os.cpu_count()) as pool:
        for path, size in pool.map(_job, [(root, p) for p in paths]):
            print(f"{size:>9}  {path}", file=sys.stderr)
    return paths
