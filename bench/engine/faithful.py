#!/usr/bin/env python3
"""Times the faithful chart (full DMC range, perceptual matching) beside a full djpeg decode.

Makes the same 24-megapixel photo-like JPEG (4000 x 6000) as compare.py, then runs whole
processes side by side under /usr/bin/time -v, alternating them so both meet the same load, and
prints wall times, CPU times, peak memory and the ratios against their targets:

  convert --width 200 --threads full --match perceptual           (24 colours, the default)
  the same with --colors 0, and with --cleanup
  the same with --blends (24 entries, and --colors 0)
  djpeg photo.jpg (a full libjpeg-turbo decode, what any chart must at least read)

Usage: python3 bench/engine/faithful.py [--build DIR] [--runs N]
Needs: the test build (cmake -DTRAMELIA_TESTS=ON), libjpeg-turbo-progs, time.
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare import ROOT, timed  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=5)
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
        best = {name: (float("inf"), float("inf"), 0.0) for name, _ in runs}
        print("timing (fastest of %d rounds, the processes taking turns) ..." % args.runs,
              flush=True)
        for _ in range(args.runs):
            for name, argv in runs:
                wall, cpu, peak = timed(argv, os.devnull, 1)
                old = best[name]
                best[name] = (min(old[0], wall), min(old[1], cpu), max(old[2], peak))
        print()
        print("%-44s %9s %9s %9s" % ("process", "wall s", "cpu s", "peak MB"))
        for name, _ in runs:
            wall, cpu, peak = best[name]
            print("%-44s %9.3f %9.3f %9.1f" % (name, wall, cpu, peak))
        print()
        djpeg = best[runs[0][0]]
        ours = best[runs[1][0]]
        value = ours[0] / djpeg[0]
        print("%-44s %6.2fx  (target <= 1.5x) %-6s  cpu %.2fx" % (
            "full perceptual / djpeg full decode", value, "ok" if value <= 1.5 else "MISSED",
            ours[1] / djpeg[1]))
        peak = max(best[name][2] for name, _ in runs[1:4])
        print("%-44s %6.1f MB (target < 60 MB) %s" % (
            "largest peak memory, full perceptual", peak, "ok" if peak < 60 else "MISSED"))
        for name, _ in runs[5:7]:
            value = best[name][0] / djpeg[0]
            print("%-44s %6.2fx  (target <= 2x) %-6s  cpu %.2fx" % (
                name.strip() + " / djpeg", value, "ok" if value <= 2 else "MISSED",
                best[name][1] / djpeg[1]))
        peak = max(best[name][2] for name, _ in runs[5:7])
        print("%-44s %6.1f MB (target < 80 MB) %s" % (
            "largest peak memory, with blends", peak, "ok" if peak < 80 else "MISSED"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
