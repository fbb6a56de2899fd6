#!/usr/bin/env python3
"""Finishes the site: the page, the icons, the web app manifest and the
offline worker, whose cache is named after what the site holds."""
import hashlib
import json
import os
import shutil
import subprocess
import sys

src, site = sys.argv[1], sys.argv[2]
for name in ("index.html", "page.js"):
    shutil.copyfile(os.path.join(src, name), os.path.join(site, name))

icon = os.path.join(src, "..", "dist", "kestrio.svg")
for size in (192, 512):
    out = os.path.join(site, f"icon-{size}.png")
    if not os.path.exists(out) or os.path.getmtime(out) < os.path.getmtime(icon):
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", out, icon], check=True)

manifest = {
    "name": "Kestrio",
    "short_name": "Kestrio",
    "description": "Motorcycle traffic racing",
    "start_url": "./",
    "scope": "./",
    "display": "fullscreen",
    "orientation": "landscape",
    "background_color": "#10161f",
    "theme_color": "#10161f",
    "icons": [{"src": f"icon-{s}.png", "sizes": f"{s}x{s}", "type": "image/png", "purpose": "any"} for s in (192, 512)],
}
with open(os.path.join(site, "manifest.webmanifest"), "w") as f:
    json.dump(manifest, f, indent=2)

files = sorted(n for n in os.listdir(site) if n != "sw.js" and os.path.isfile(os.path.join(site, n)))
digest = hashlib.sha256()
for name in files:
    with open(os.path.join(site, name), "rb") as f:
        digest.update(name.encode() + b"\0" + f.read())
with open(os.path.join(src, "sw.js")) as f:
    worker = f.read()
worker = worker.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(["./"] + files))
with open(os.path.join(site, "sw.js"), "w") as f:
    f.write(worker)
