#!/usr/bin/env python3
"""Times the printed pattern beside the JPEG export a stitcher would otherwise print.

Makes a 200 x 300 picture of the 40 thread colours in uneven bands at bench time, then runs whole processes under /usr/bin/time -v:

  tramelia-chart pattern --width 200 --colors 40 (A4, colour; and black and white)
  tramelia-chart export  --width 200 --colors 40 --cell 24 of the same chart

and prints wall and CPU times, their ratio, the PDF's size and each process's peak memory beside
the targets (pattern at most 2x the export's time, the PDF at most 3 MB, at most 80 MB peak).
The picture is small so that both runs spend their time drawing rather than decoding.

With --photos DIR, also each JPEG photo of DIR (bench/pattern/run.sh passes the photos it
installs) at 80 and 150 stitches with 24, 50 and 100 threads of the full range, matched
perceptually: the pattern's wall time against the export's, target at most 2x.

Usage: python3 bench/pattern/compare.py [--build DIR] [--runs N] [--photos DIR]
Needs: the test build (cmake -DTRAMELIA_TESTS=ON) and time (bash scripts/deps.sh).
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import shutil
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "bench", "engine"))
import compare as engine_compare  # noqa: E402  the engine bench's timing under /usr/bin/time -v


def timed(argv, runs):
    """Fastest wall seconds, fastest CPU seconds and largest peak RSS (MB) of `runs` runs."""
    return engine_compare.timed(argv, os.devnull, runs)


def write_png(path, width, height, pixel):
    """An 8-bit RGB PNG whose pixel (x, y) is the (r, g, b) of pixel(x, y)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y))
                    for y in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" +
                  chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def forty_thread_photo(chart, pictures, work):
    """A 200 x 300 picture of the 40 thread colours in uneven bands, so that its chart at
    width 200 is exactly that picture, with every thread and runs of every length."""
    palette_png = os.path.join(work, "palette.png")
    subprocess.run([pictures, "palette", palette_png], check=True)
    listed = json.loads(subprocess.run([chart, "convert", "--width", "40", "--colors", "0",
                                        palette_png], check=True, capture_output=True,
                                       text=True).stdout)["dmcList"]
    colours = [(c["R"], c["G"], c["B"]) for c in listed]
    path = os.path.join(work, "photo.png")
    write_png(path, 200, 300,
              lambda x, y: colours[(x // 3 + y // 2 + (x * y) % 5) % len(colours)])
    return path


def compare(chart, title, common, runs, f):
    converted = json.loads(subprocess.run([chart, "convert"] + common, check=True,
                                          capture_output=True, text=True).stdout)
    print("\n%s\nchart: %d x %d stitches, %d threads; best of %d runs"
          % (title, converted["width"], converted["height"], len(converted["dmcList"]), runs))
    rows = [
        ("export --cell 24 (JPEG)", [chart, "export", "--cell", "24"] + common + [f("c.jpg")],
         f("c.jpg")),
        ("pattern (PDF, A4, colour)", [chart, "pattern"] + common + [f("c.pdf")], f("c.pdf")),
        ("pattern --bw (PDF, A4)", [chart, "pattern", "--bw"] + common + [f("bw.pdf")],
         f("bw.pdf")),
        ("pattern --paper a3 (PDF)", [chart, "pattern", "--paper", "a3"] + common +
         [f("a3.pdf")], f("a3.pdf")),
    ]
    results = {}
    print("%-28s %9s %9s %10s %10s" % ("", "wall s", "CPU s", "peak MB", "file MB"))
    for name, argv, out in rows:
        wall, cpu, peak = timed(argv, runs)
        size = os.path.getsize(out) / 1e6
        results[name] = (wall, cpu, peak, size)
        print("%-28s %9.3f %9.3f %10.1f %10.2f" % (name, wall, cpu, peak, size))
    export = results[rows[0][0]]
    for name, _, _ in rows[1:]:
        wall, cpu, peak, size = results[name]
        print("%s: %.2fx the export's wall time, %.2fx its CPU time (target <= 2x); "
              "%.2f MB (target <= 3 MB); peak %.1f MB (target <= 80 MB)"
              % (name, wall / export[0], cpu / max(export[1], 1e-3), size, peak))


def photos(chart, folder, runs, f):
    print("\nReal photos: pattern (PDF, A4, colour) against export --cell 24 (JPEG), best of %d "
          "runs" % runs)
    print("%-18s %6s %6s %10s %10s %8s" % ("photo", "width", "limit", "export s", "pattern s",
                                            "ratio"))
    ratios = []
    for name in sorted(os.listdir(folder)):
        if not name.lower().endswith(".jpg"):
            continue
        for width in ("80", "150"):
            for limit in ("24", "50", "100"):
                common = ["--width", width, "--colors", limit, "--threads", "full", "--match",
                          "perceptual", os.path.join(folder, name)]
                export = timed([chart, "export", "--cell", "24"] + common + [f("p.jpg")], runs)
                made = timed([chart, "pattern", "--lang", "en"] + common + [f("p.pdf")], runs)
                ratio = made[0] / export[0]
                ratios.append(ratio)
                print("%-18s %6s %6s %10.3f %10.3f %7.2fx" % (name, width, limit, export[0],
                                                              made[0], ratio))
    ratios.sort()
    print("median ratio %.2fx, worst %.2fx the export's wall time (target <= 2x); small charts "
          "are mostly the start of each process, so a busy machine moves single rows a lot"
          % (ratios[len(ratios) // 2], ratios[-1]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--photos", help="a folder of JPEG photos to time as well")
    args = parser.parse_args()

    chart = os.path.join(args.build, "tools", "tramelia-chart")
    pictures = os.path.join(args.build, "bench", "engine", "bench-pictures")
    for tool in (chart, pictures, "/usr/bin/time"):
        if not os.path.exists(tool):
            sys.exit("missing: %s (build with -DTRAMELIA_TESTS=ON; bash scripts/deps.sh)" % tool)

    work = tempfile.mkdtemp(prefix="tramelia-pattern.")
    try:
        f = lambda name: os.path.join(work, name)
        subprocess.run([pictures, "colours", "800", "1200", f("waves.jpg")], check=True)
        charts = [
            ("every stitch its own run (40 threads in narrow bands with noise, the worst case)",
             forty_thread_photo(chart, pictures, work)),
            ("a photo-like picture (waves of every hue, 800 x 1200)", f("waves.jpg")),
        ]
        for title, picture in charts:
            compare(chart, title, ["--width", "200", "--colors", "40", picture], args.runs, f)
        if args.photos:
            photos(chart, args.photos, args.runs, f)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
