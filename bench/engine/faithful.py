#!/usr/bin/env python3
"""Times the faithful chart (full DMC range, perceptual matching) beside a full djpeg decode.

Makes the same 24-megapixel photo-like JPEG (4000 x 6000) as compare.py, then runs whole
processes side by side under /usr/bin/time -v, alternating them so both meet the same load, and
prints wall times (the fastest and the median of the rounds), CPU times, peak memory and the
ratios against their targets, of the fastest and of the median runs:

  convert --width 200 --threads full --match perceptual           (24 colours, the default)
  the same with --colors 0, and with --cleanup
  the same with --blends (24 entries, and --colors 0)
  djpeg photo.jpg (a full libjpeg-turbo decode, what any chart must at least read)

Usage: python3 bench/engine/faithful.py [--build DIR] [--runs N] [--blends-only]
(--blends-only: djpeg and the two runs with blends, for more rounds in the same time)
Needs: the test build (cmake -DTRAMELIA_TESTS=ON), libjpeg-turbo-progs, time.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare import ROOT, timed  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--blends-only", action="store_true")
    args = parser.parse_args()

    chart = os.path.join(args.build, "tools", "tramelia-chart")
    pictures = os.path.join(args.build, "bench", "engine", "bench-pictures")
    for tool in (chart, pictures, shutil.which("djpeg")):
        if not tool or not os.path.exists(tool):
            sys.exit("missing: %s (build with -DTRAMELIA_TESTS=ON; bash scripts/deps.sh)" % tool)

    work = tempfile.mkdtemp(prefix="tramelia-faithful.")
    try:
        photo = os.path.join(work, "photo.jpg")
        print("making the picture in %s ..." % work, flush=True)
        import subprocess
        subprocess.run([pictures, "photo", "4000", "6000", photo, "-"], check=True)
        faithful = [chart, "convert", "--width", "200", "--threads", "full", "--match",
                    "perceptual"]
        runs = [
            ("djpeg photo.jpg (full decode)", ["djpeg", photo]),
            ("full perceptual, width 200, 24 colours", faithful + [photo]),
            ("  same, no colour limit", faithful + ["--colors", "0", photo]),
            ("  same, 24 colours, --cleanup", faithful + ["--cleanup", photo]),
            ("basic chart, width 200, 24 colours", [chart, "convert", "--width", "200", photo]),
            ("full perceptual + blends, width 200, 24", faithful + ["--blends", photo]),
            ("  same with blends, no colour limit", faithful + ["--blends", "--colors", "0", photo]),
        ]
        if args.blends_only:
            runs = [runs[0]] + runs[5:7]
        rounds = {name: [] for name, _ in runs}
        print("timing (%d rounds, the processes taking turns) ..." % args.runs, flush=True)
        for _ in range(args.runs):
            for name, argv in runs:
                rounds[name].append(timed(argv, os.devnull, 1))
        # Per process: fastest wall, median wall, fastest CPU, median CPU, largest peak.
        best = {}
        for name, _ in runs:
            walls = [r[0] for r in rounds[name]]
            cpus = [r[1] for r in rounds[name]]
            best[name] = (min(walls), statistics.median(walls), min(cpus),
                          statistics.median(cpus), max(r[2] for r in rounds[name]))
        print()
        print("%-44s %8s %8s %8s %8s %8s" % ("process", "wall s", "median", "cpu s", "median",
                                             "peak MB"))
        for name, _ in runs:
            print("%-44s %8.3f %8.3f %8.3f %8.3f %8.1f" % ((name,) + best[name]))
        print()
        djpeg = best[runs[0][0]]

        def ratio(name, target):
            ours = best[name]
            value = ours[0] / djpeg[0]
            print("%-44s %6.2fx  (target <= %gx) %-6s  median %.2fx  cpu %.2fx" % (
                name.strip() + " / djpeg", value, target, "ok" if value <= target else "MISSED",
                ours[1] / djpeg[1], ours[2] / djpeg[2]))

        if not args.blends_only:
            ratio(runs[1][0], 1.5)
            peak = max(best[name][4] for name, _ in runs[1:4])
            print("%-44s %6.1f MB (target < 60 MB) %s" % (
                "largest peak memory, full perceptual", peak, "ok" if peak < 60 else "MISSED"))
        blended = [name for name, _ in runs if "blends" in name]
        for name in blended:
            ratio(name, 2)
        peak = max(best[name][4] for name in blended)
        print("%-44s %6.1f MB (target < 80 MB) %s" % (
            "largest peak memory, with blends", peak, "ok" if peak < 80 else "MISSED"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
