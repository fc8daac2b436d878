#!/usr/bin/env python3
"""Times tramelia-chart beside the tools a stitcher or developer would otherwise use.

Makes a 24-megapixel photo-like picture (4000 x 6000, as JPEG and PNG) at bench time, then runs
whole processes side by side under /usr/bin/time -v and prints wall times, ratios and peak memory:

  convert --width 200 of the JPEG   vs ImageMagick -sample/-remap and a full djpeg decode
  convert --width 200 of the PNG    vs ImageMagick -sample/-remap
  export of a 200 x 300 chart at cell 24   vs cjpeg -quality 95 of the same raster
  the colour reduction's share of a width-200 conversion
  mean colour error per stitch of the coverage and the most-frequent-first orders

Usage: python3 bench/engine/compare.py [--build DIR] [--runs N] [--only export]
Needs: the test build (cmake -DTRAMELIA_TESTS=ON), ImageMagick 6, libjpeg-turbo-progs, time.
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def timed(argv, stdout_path, runs):
    """Fastest wall seconds (timed here, finer than time's centiseconds), fastest CPU seconds
    (user + system) and largest peak RSS (MB) of `runs` runs of argv, the last two from
    /usr/bin/time -v. The fastest run is the least disturbed by whatever else the machine does."""
    walls, cpus, peaks = [], [], []
    for _ in range(runs):
        with open(stdout_path, "wb") as out:
            start = time.perf_counter()
            proc = subprocess.run(["/usr/bin/time", "-v"] + argv, stdout=out,
                                  stderr=subprocess.PIPE, text=True)
            walls.append(time.perf_counter() - start)
        if proc.returncode != 0:
            sys.exit("failed: %s\n%s" % (" ".join(argv), proc.stderr))
        field = lambda name: re.search(name + r": ([\d.]+)", proc.stderr).group(1)
        cpus.append(float(field(r"User time \(seconds\)")) +
                    float(field(r"System time \(seconds\)")))
        peaks.append(int(field(r"Maximum resident set size \(kbytes\)")) / 1024)
    return min(walls), min(cpus), max(peaks)


def time_export(chart, f, runs):
    """The export beside cjpeg writing the same raster, each durable: the export flushes its file
    to the disk before it answers, so cjpeg's file is flushed too (sync FILE). Both outputs are
    kept so that the export's bytes can be compared across changes."""
    rows = []
    for _ in range(runs):
        export = timed([chart, "export", "--width", "200", "--cell", "24", f("photo.jpg"),
                        f("chart.jpg")], os.devnull, 1)
        cjpeg = timed(["sh", "-c", 'cjpeg -quality 95 "$1" >"$2" && sync "$2"', "sh",
                       f("canvas.ppm"), f("cjpeg.jpg")], os.devnull, 1)
        rows.append((export, cjpeg))
    export = min(r[0] for r in rows)
    cjpeg = min(r[1] for r in rows)
    print("%-48s %9s %9s %9s" % ("process (fastest of %d, alternated)" % runs, "wall s", "cpu s",
                                 "peak MB"))
    print("%-48s %9.3f %9.3f %9.1f" % (("tramelia-chart export --width 200 --cell 24",) + export))
    print("%-48s %9.3f %9.3f %9.1f" % (("cjpeg -quality 95 + sync (5041 x 7561)",) + cjpeg))
    value = export[0] / cjpeg[0]
    print("%-48s %6.2fx  (target <= 1.2x) %-6s  cpu %.2fx" % (
        "export / cjpeg + sync", value, "ok" if value <= 1.2 else "MISSED", export[1] / cjpeg[1]))
    with open(f("chart.jpg"), "rb") as out:
        print("export's bytes: %d, sha256 %s" % (os.path.getsize(f("chart.jpg")),
                                                 hashlib.sha256(out.read()).hexdigest()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default_build = os.path.join(ROOT, "build")
    if not os.path.exists(os.path.join(default_build, "tools", "tramelia-chart")):
        default_build = os.path.join(ROOT, "build-engine")
    parser.add_argument("--build", default=default_build)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", choices=["export"],
                        help="time only the export beside cjpeg, both written to the disk")
    args = parser.parse_args()

    chart = os.path.join(args.build, "tools", "tramelia-chart")
    pictures = os.path.join(args.build, "bench", "engine", "bench-pictures")
    magick = "/usr/bin/convert"
    for tool in (chart, pictures, magick, shutil.which("djpeg"), shutil.which("cjpeg")):
        if not tool or not os.path.exists(tool):
            sys.exit("missing: %s (build with -DTRAMELIA_TESTS=ON; bash scripts/deps.sh)" % tool)

    work = tempfile.mkdtemp(prefix="tramelia-compare.")
    try:
        f = lambda name: os.path.join(work, name)
        print("making the pictures in %s ..." % work, flush=True)
        subprocess.run([pictures, "photo", "4000", "6000", f("photo.jpg"), f("photo.png")],
                       check=True)
        subprocess.run([pictures, "palette", f("palette.png")], check=True)
        subprocess.run([pictures, "canvas", f("photo.jpg"), "200", "24", f("canvas.ppm")],
                       check=True)
        subprocess.run([pictures, "colours", "4000", "6000", f("colours24.jpg")], check=True)
        if args.only == "export":
            time_export(chart, f, args.runs)
            return
        samples = [f("photo.jpg")]
        for seed in (1, 2, 3):
            samples.append(f("sample%d.jpg" % seed))
            subprocess.run([pictures, "photo", "1600", "1200", samples[-1], "-", str(seed)],
                           check=True)
        samples.append(f("colours.jpg"))
        subprocess.run([pictures, "colours", "2000", "3000", samples[-1]], check=True)

        devnull = os.devnull
        rows = []

        def row(name, argv, out=devnull):
            result = timed(argv, out, args.runs)
            rows.append((name,) + result)
            return result

        print("timing (fastest of %d runs) ..." % args.runs, flush=True)
        ours_jpg = row("tramelia-chart convert --width 200 photo.jpg",
                       [chart, "convert", "--width", "200", f("photo.jpg")])
        magick_jpg = row("ImageMagick -sample 200x -remap (JPEG)",
                         [magick, f("photo.jpg"), "-sample", "200x", "+dither", "-remap",
                          f("palette.png"), f("im-jpg.png")])
        djpeg = row("djpeg photo.jpg (full decode)", ["djpeg", f("photo.jpg")])
        ours_png = row("tramelia-chart convert --width 200 photo.png",
                       [chart, "convert", "--width", "200", f("photo.png")])
        magick_png = row("ImageMagick -sample 200x -remap (PNG)",
                         [magick, f("photo.png"), "-sample", "200x", "+dither", "-remap",
                          f("palette.png"), f("im-png.png")])
        export = row("tramelia-chart export --width 200 --cell 24",
                     [chart, "export", "--width", "200", "--cell", "24", f("photo.jpg"),
                      f("chart.jpg")])
        cjpeg = row("cjpeg -quality 95 (same 5041 x 7561 raster)",
                    ["cjpeg", "-quality", "95", f("canvas.ppm")], f("cjpeg.jpg"))
        unreduced = row("tramelia-chart convert --width 200 --colors 0",
                        [chart, "convert", "--width", "200", "--colors", "0", f("photo.jpg")])
        reduced = row("tramelia-chart convert --width 200 --colors 8",
                      [chart, "convert", "--width", "200", "--colors", "8", f("photo.jpg")])
        many = row("  same, many-coloured 24 MP, --colors 0",
                   [chart, "convert", "--width", "200", "--colors", "0", f("colours24.jpg")])
        many_reduced = row("  same, many-coloured 24 MP, --colors 12",
                           [chart, "convert", "--width", "200", "--colors", "12",
                            f("colours24.jpg")])

        print()
        print("%-48s %9s %9s %9s" % ("process", "wall s", "cpu s", "peak MB"))
        for name, wall, cpu, peak in rows:
            print("%-48s %9.3f %9.3f %9.1f" % (name, wall, cpu, peak))
        print()

        def ratio(name, ours, theirs, target):
            value = ours[0] / theirs[0]
            print("%-48s %6.2fx  (target <= %.1fx) %-6s  cpu %.2fx" % (
                name, value, target, "ok" if value <= target else "MISSED", ours[1] / theirs[1]))

        ratio("convert JPEG / ImageMagick", ours_jpg, magick_jpg, 0.3)
        ratio("convert JPEG / djpeg full decode", ours_jpg, djpeg, 0.8)
        ratio("convert PNG / ImageMagick", ours_png, magick_png, 0.5)
        ratio("export / cjpeg", export, cjpeg, 1.3)
        share = reduced[0] / unreduced[0] - 1
        print("%-48s %+6.1f%%  (target < 20%%) %s" % ("colour reduction's share (8 of all)",
                                                    100 * share, "ok" if share < 0.2 else "MISSED"))
        share = many_reduced[0] / many[0] - 1
        print("%-48s %+6.1f%%" % ("  on the many-coloured picture (12 of 37)", 100 * share))
        ours_peak = max(p for n, _, _, p in rows if "tramelia-chart" in n or "same," in n)
        print("%-48s %6.1f MB (target < 40 MB) %s" % ("largest peak memory of tramelia-chart",
                                                      ours_peak, "ok" if ours_peak < 40 else
                                                      "MISSED"))
        print()
        print("mean colour error per stitch at width 200, coverage vs most-frequent-first:")
        sys.stdout.flush()
        subprocess.run([pictures, "errors"] + samples, check=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
