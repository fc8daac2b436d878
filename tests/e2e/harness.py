"""What the end-to-end flows stand on: a desktop inside the test's own X and D-Bus session, the
shipped program started in it, its page read through the accessibility bus, the keyboard and
the pointer driven with xdotool, and the screen read back from screenshots.

Runs with Debian's python3 (pyatspi lives there) inside `dbus-run-session -- xvfb-run ...`.
"""

import os
import re
import shutil
import struct
import subprocess
import time
import zlib

import pyatspi
from gi.repository import Atspi, GLib


class Failure(Exception):
    """A check that a stitcher would notice failed."""


def log(message):
    print(f"[e2e {time.strftime('%H:%M:%S')}] {message}", flush=True)


def wait_for(what, probe, timeout=15.0, interval=0.2):
    """Polls `probe` until it returns something truthy; fails with `what` after `timeout` s."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except (Failure, GLib.GError) as error:
            # A busy program may miss an accessibility call's deadline; ask again.
            last_error = error
        if time.monotonic() > deadline:
            detail = f" ({last_error})" if last_error else ""
            raise Failure(f"timed out waiting for {what}{detail}")
        time.sleep(interval)


# ---------------------------------------------------------------------------------------------
# Pictures made by code


def write_png(path, width, height, pixel):
    """Writes an 8-bit RGB PNG whose pixel (x, y) is `pixel(x, y)` -> (r, g, b)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def hls_pixel(hue, lightness):
    """A fully saturated colour of the given hue (0..1) and lightness (0..1), as bytes."""
    import colorsys

    r, g, b = colorsys.hls_to_rgb(hue, lightness, 1.0)
    return (round(r * 255), round(g * 255), round(b * 255))


# The test photo: a white band along the top and the left edge (stitches that are counted on
# screen), and a field of bright hues that needs many thread colours.
PHOTO_SIZE = (200, 150)
WHITE_TOP = 15
WHITE_LEFT = 20


def photo_pixel(x, y):
    if x < WHITE_LEFT or y < WHITE_TOP:
        return (255, 255, 255)
    hue = (x - WHITE_LEFT) / (PHOTO_SIZE[0] - WHITE_LEFT)
    lightness = 0.5 + 0.35 * (y - WHITE_TOP) / (PHOTO_SIZE[1] - WHITE_TOP)
    return hls_pixel(hue, lightness)


def write_photo_png(path):
    write_png(path, PHOTO_SIZE[0], PHOTO_SIZE[1], photo_pixel)


def write_photo_jpeg(png_path, jpeg_path):
    subprocess.run(["convert", png_path, "-quality", "92", jpeg_path], check=True)


def scene_pixel(x, y):
    """A small landscape for the README picture: sky, sun, two rows of hills, a house."""
    import math

    if (x - 470) ** 2 + (y - 120) ** 2 < 50**2:
        return (255, 200, 60)
    if 190 <= x <= 290 and 300 <= y <= 370:
        if 225 <= x <= 255 and y >= 330:
            return (120, 70, 40)
        return (245, 240, 225)
    if 180 <= x <= 300 and 250 <= y < 300 and abs(x - 240) <= (y - 250) * 1.2:
        return (190, 40, 40)
    if y > 370 + 20 * math.sin(x / 45 + 1):
        shade = min(1.0, (y - 370) / 150)
        return (int(60 + 40 * shade), int(150 - 40 * shade), 50)
    if y > 280 + 30 * math.sin(x / 70):
        return (70, 120, 110)
    t = y / 300
    return (int(110 + 120 * t), int(170 + 60 * t), int(240 - 40 * t))


def write_scene_png(path):
    write_png(path, 640, 480, scene_pixel)


def write_damaged_png(path):
    """A PNG signature and header whose checksum is wrong, then noise: no decoder accepts it."""
    body = b"IHDR" + struct.pack(">IIBBBBB", 64, 64, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + body + b"\0\0\0\0")
        out.write(bytes((i * 37) & 0xFF for i in range(300)))


def write_chart_oxs(path, width, height, threads, thread_at):
    """Writes a chart file of `width` × `height` full stitches: `threads` are (number, name,
    "rrggbb") after the cloth, `thread_at(x, y)` the index into them of each square's stitch (None
    for bare fabric). Written row by row as another program would write it."""
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<chart>\n')
        out.write(f'<properties oxsversion="1.0" software="e2e" chartwidth="{width}" chartheight="{height}" '
                  f'charttitle="grande" palettecount="{len(threads) + 1}"/>\n<palette>\n')
        out.write('<palette_item index="0" number="cloth" name="cloth" color="FFFFFF"/>\n')
        for i, (number, name, colour) in enumerate(threads, 1):
            out.write(f'<palette_item index="{i}" number="{number}" name="{name}" color="{colour}" strands="2"/>\n')
        out.write("</palette>\n<fullstitches>\n")
        for y in range(height):
            row = []
            for x in range(width):
                t = thread_at(x, y)
                if t is not None:
                    row.append(f'<stitch x="{x}" y="{y}" palindex="{t + 1}"/>')
            out.write("\n".join(row))
            out.write("\n")
        out.write("</fullstitches>\n</chart>\n")


def jpeg_size(path):
    """(width, height) from the frame header of a JPEG file; fails when there is none."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"\xff\xd8":
        raise Failure(f"{path} is no JPEG (no start-of-image marker)")
    pos = 2
    while pos + 4 <= len(data):
        if data[pos] != 0xFF:
            raise Failure(f"{path}: broken marker at byte {pos}")
        marker = data[pos + 1]
        if marker == 0xFF:
            pos += 1
            continue
        length = struct.unpack(">H", data[pos + 2 : pos + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", data[pos + 5 : pos + 9])
            return width, height
        pos += 2 + length
    raise Failure(f"{path}: no frame header")


class Raster:
    """An RGB picture held in memory, read through ImageMagick or grabbed from the screen."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @classmethod
    def from_file(cls, path):
        width, height = jpeg_size(path)
        data = subprocess.run(
            ["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True
        ).stdout
        if len(data) != width * height * 3:
            raise Failure(f"{path}: decoded {len(data)} bytes for {width}x{height}")
        return cls(width, height, data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i : i + 3])

    def row(self, y, x0=0, x1=None):
        x1 = self.width if x1 is None else x1
        i = (y * self.width + x0) * 3
        chunk = self.data[i : i + (x1 - x0) * 3]
        return [tuple(chunk[k : k + 3]) for k in range(0, len(chunk), 3)]

    def column(self, x, y0=0, y1=None):
        y1 = self.height if y1 is None else y1
        return [self.pixel(x, y) for y in range(y0, y1)]


def near(colour, expected, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def bright_runs(pixels, threshold=110):
    """Runs of pixels whose brightest channel reaches `threshold`, as (start, length) pairs."""
    runs, start = [], None
    for i, p in enumerate(pixels):
        if max(p) >= threshold:
            if start is None:
                start = i
        elif start is not None:
            runs.append((start, i - start))
            start = None
    if start is not None:
        runs.append((start, len(pixels) - start))
    return runs


# ---------------------------------------------------------------------------------------------
# The desktop inside the test session


class Desktop:
    """A window manager and the accessibility bus on the test's display, plus the screen and
    input devices. Web addresses the program opens are caught by a stand-in browser that writes
    them to `addresses_file` instead of starting one."""

    SCREEN = (1600, 1000)

    def __init__(self, workdir):
        self.workdir = workdir
        self.processes = []
        self.addresses_file = os.path.join(workdir, "opened-addresses.txt")
        self.env = dict(os.environ)

    def start(self):
        if not self._display_usable() or not self._start_window_manager():
            self._own_display()
            if not self._start_window_manager():
                with open(self.wm_log, errors="replace") as f:
                    raise Failure(f"openbox did not start: {f.read()[-500:]}")
        # A key held past the repeat delay (a busy machine can stall between press and release)
        # must not turn into several presses.
        subprocess.run(["xset", "r", "off"], check=True)
        self._stand_in_browser()
        bus = subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        self.processes.append(bus)

    def _display_usable(self):
        return subprocess.run(["xdpyinfo"], capture_output=True).returncode == 0

    def _start_window_manager(self):
        self.wm_log = os.path.join(self.workdir, "openbox.log")
        with open(self.wm_log, "ab") as wm_log:
            wm = subprocess.Popen(["openbox"], stdout=wm_log, stderr=subprocess.STDOUT)
        self.processes.append(wm)
        try:
            wait_for("the window manager", lambda: wm.poll() is None and self._wm_running(), timeout=20)
            return True
        except Failure:
            return False

    def _own_display(self):
        """xvfb-run -a can lose a race for a display number to another session on the same
        machine and leave DISPLAY naming a server that is gone or not ours; then the desktop
        runs on a server of its own."""
        read, write = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % self.SCREEN, "-nolisten", "tcp"],
            pass_fds=(write,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise Failure("no X display could be started")
        self.processes.append(server)
        os.environ["DISPLAY"] = f":{number}"
        os.environ.pop("XAUTHORITY", None)
        self.env = dict(os.environ)
        log(f"the inherited display was unusable; running on our own :{number}")

    def stop(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()

    def _wm_running(self):
        out = subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True
        ).stdout
        return "window id" in out

    def _stand_in_browser(self):
        config = os.path.join(self.workdir, "config")
        apps = os.path.join(self.workdir, "data", "applications")
        os.makedirs(config, exist_ok=True)
        os.makedirs(apps, exist_ok=True)
        opener = os.path.join(self.workdir, "stand-in-browser")
        with open(opener, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.addresses_file}"\n')
        os.chmod(opener, 0o755)
        with open(os.path.join(apps, "e2e-stand-in-browser.desktop"), "w") as f:
            f.write(
                "[Desktop Entry]\nType=Application\nName=Stand-in browser\n"
                f"Exec={opener} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n"
            )
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write(
                "[Default Applications]\n"
                "x-scheme-handler/http=e2e-stand-in-browser.desktop\n"
                "x-scheme-handler/https=e2e-stand-in-browser.desktop\n"
            )
        self.env.update(
            XDG_CONFIG_HOME=config,
            XDG_DATA_HOME=os.path.join(self.workdir, "data"),
            XDG_CACHE_HOME=os.path.join(self.workdir, "cache"),
            BROWSER=opener,
        )

    def opened_addresses(self):
        if not os.path.exists(self.addresses_file):
            return []
        with open(self.addresses_file) as f:
            return [line.strip() for line in f if line.strip()]

    # Screen ---------------------------------------------------------------------------------

    def screenshot(self):
        data = subprocess.run(
            ["import", "-window", "root", "-depth", "8", "rgb:-"], check=True, capture_output=True
        ).stdout
        width, height = self.SCREEN
        if len(data) != width * height * 3:
            raise Failure(f"screenshot gave {len(data)} bytes")
        return Raster(width, height, data)

    def save_screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], check=False)

    # Input ----------------------------------------------------------------------------------

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], check=True)

    def key(self, *keys, delay=60):
        self.xdotool("key", "--clearmodifiers", "--delay", delay, *keys)

    def type(self, text):
        self.xdotool("type", "--clearmodifiers", "--delay", 20, text)

    def click(self, x, y):
        # No --sync: xdotool waits for a motion event that never comes when the pointer is
        # already there.
        self.xdotool("mousemove", x, y, "sleep", 0.15, "click", 1)

    def park_pointer(self):
        """Moves the pointer off the page's controls so that no hover look is on screen."""
        self.xdotool("mousemove", 2, self.SCREEN[1] // 2, "sleep", 0.1)

    def windows(self, title_pattern):
        out = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", title_pattern],
            capture_output=True,
            text=True,
        ).stdout
        return [int(w) for w in out.split()]

    def window_state(self, window):
        return subprocess.run(
            ["xprop", "-id", str(window), "_NET_WM_STATE"], capture_output=True, text=True
        ).stdout

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)


# ---------------------------------------------------------------------------------------------
# The program's page on the accessibility bus


class Node:
    """One accessible of the page: its role, its text and where it is on the screen."""

    def __init__(self, acc, role, text, box):
        self.acc, self.role, self.text, self.box = acc, role, text, box

    @property
    def centre(self):
        x, y, w, h = self.box
        return x + w // 2, y + h // 2

    def __repr__(self):
        return f"<{self.role} {self.text!r} {self.box}>"


def accessible_text(acc):
    name = acc.name or ""
    if name:
        return name
    try:
        text = acc.queryText()
        return text.getText(0, text.characterCount) or ""
    except NotImplementedError:
        return ""
    except Exception:
        return ""


def combo_choice(acc):
    """The text of a drop-down's chosen entry: its selected menu item, or its own text."""
    def walk(node, depth):
        if node is None or depth > 3:
            return None
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            if child.getRoleName() == "menu item" and child.getState().contains(pyatspi.STATE_SELECTED):
                return child.name
            found = walk(child, depth + 1)
            if found is not None:
                return found
        return None

    return walk(acc, 0) or own_text(acc)


def own_text(acc):
    """The text an accessible carries itself (not its name); empty when it has none."""
    try:
        text = acc.queryText()
        return text.getText(0, text.characterCount) or ""
    except Exception:
        return ""


class Page:
    """Reads the page from the program's accessibility tree."""

    MAX_CHILDREN = 400

    def __init__(self, app_name):
        self.app_name = app_name

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == self.app_name:
                return app
        return None

    def document(self):
        app = self.application()
        if app is None:
            raise Failure(f"no application named {self.app_name!r} on the accessibility bus")
        app.clear_cache()
        found = self._find_role(app, "document web", 12)
        if found is None:
            raise Failure("the window holds no web document yet")
        return found

    def _find_role(self, acc, role, depth):
        if depth < 0 or acc is None:
            return None
        if acc.getRoleName() == role:
            return acc
        for i in range(min(acc.childCount, self.MAX_CHILDREN)):
            hit = self._find_role(acc.getChildAtIndex(i), role, depth - 1)
            if hit is not None:
                return hit
        return None

    # What the flows look for. The chart's thousands of squares are left out by role, so one
    # query answers in milliseconds whatever the size of the chart. Status bars are the
    # sliders' shown values and the page's live regions; notifications its alerts.
    ROLES = [
        Atspi.Role.PUSH_BUTTON,
        Atspi.Role.SLIDER,
        Atspi.Role.COMBO_BOX,
        Atspi.Role.HEADING,
        Atspi.Role.IMAGE,
        Atspi.Role.PARAGRAPH,
        Atspi.Role.LIST,
        Atspi.Role.LIST_ITEM,
        Atspi.Role.STATUS_BAR,
        Atspi.Role.NOTIFICATION,
    ]

    def nodes(self):
        """The page's controls, headings, pictures and paragraphs, in document order."""
        rule = Atspi.MatchRule.new(
            Atspi.StateSet.new([]),
            Atspi.CollectionMatchType.ALL,
            {},
            Atspi.CollectionMatchType.ALL,
            self.ROLES,
            Atspi.CollectionMatchType.ANY,
            [],
            Atspi.CollectionMatchType.ALL,
            False,
        )
        found = []
        for acc in self.document().get_matches(rule, Atspi.CollectionSortOrder.CANONICAL, 0, True):
            # A node gone between the query and its reading is skipped: a notice that just went
            # away, or a slider's shown value replaced by the next step's while a key is held.
            try:
                ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                box = (ext.x, ext.y, ext.width, ext.height)
                node = Node(acc, acc.getRoleName(), accessible_text(acc), box)
            except (NotImplementedError, GLib.GError):
                continue
            found.append(node)
        return found

    def texts(self):
        return [n.text for n in self.nodes() if n.text]

    def live_texts(self, region):
        """The paragraphs inside the page's live regions of the role `region` ("notification"
        for alerts, "status bar" for polite news), in document order. Asks only for the
        regions and their children: a notice shown for a few seconds is not missed on a busy
        machine."""
        role = {"notification": Atspi.Role.NOTIFICATION, "status bar": Atspi.Role.STATUS_BAR}[region]
        rule = Atspi.MatchRule.new(
            Atspi.StateSet.new([]),
            Atspi.CollectionMatchType.ALL,
            {},
            Atspi.CollectionMatchType.ALL,
            [role],
            Atspi.CollectionMatchType.ANY,
            [],
            Atspi.CollectionMatchType.ALL,
            False,
        )
        texts = []
        for acc in self.document().get_matches(rule, Atspi.CollectionSortOrder.CANONICAL, 0, True):
            for i in range(acc.childCount):
                child = acc.getChildAtIndex(i)
                if child is not None and child.getRoleName() == "paragraph":
                    texts.append(own_text(child))
        return texts

    def focused(self, role, text):
        node = self.find(role=role, text=text)
        return node is not None and node.acc.getState().contains(pyatspi.STATE_FOCUSED)

    def find(self, role=None, text=None, pattern=None):
        for node in self.nodes():
            if role is not None and node.role != role:
                continue
            if text is not None and node.text != text:
                continue
            if pattern is not None and not re.search(pattern, node.text):
                continue
            return node
        return None

    def wait(self, what, role=None, text=None, pattern=None, timeout=15):
        return wait_for(what, lambda: self.find(role, text, pattern), timeout)

    def dialog(self, title_pattern):
        """The program's own window (a file dialog) whose title matches, or None."""
        app = self.application()
        if app is None:
            return None
        app.clear_cache()
        for i in range(app.childCount):
            frame = app.getChildAtIndex(i)
            if frame is not None and re.search(title_pattern, frame.name or ""):
                return frame
        return None

    def dialog_entry(self, title_pattern):
        """The text of the entry that has the keyboard in the dialog titled `title_pattern`,
        or None while no entry has it (the dialog not yet active, the location entry not yet
        shown)."""
        frame = self.dialog(title_pattern)
        if frame is None or not frame.getState().contains(pyatspi.STATE_ACTIVE):
            return None
        rule = Atspi.MatchRule.new(
            Atspi.StateSet.new([Atspi.StateType.FOCUSED]),
            Atspi.CollectionMatchType.ALL,
            {},
            Atspi.CollectionMatchType.ALL,
            [Atspi.Role.TEXT, Atspi.Role.ENTRY],
            Atspi.CollectionMatchType.ANY,
            [],
            Atspi.CollectionMatchType.ALL,
            False,
        )
        for acc in frame.get_matches(rule, Atspi.CollectionSortOrder.CANONICAL, 1, True):
            return own_text(acc)
        return None

    def wait_gone(self, what, role=None, text=None, pattern=None, timeout=10):
        return wait_for(what, lambda: self.find(role, text, pattern) is None, timeout)


class Program:
    """The shipped `tramelia`, started as a user starts it: no test switches, and no arguments
    but the file a file manager would hand it (`files`)."""

    def __init__(self, executable, desktop, workdir, env_extra, files=()):
        self.executable = executable
        self.files = list(files)
        self.desktop = desktop
        self.workdir = workdir
        self.env = dict(desktop.env)
        self.env.update(env_extra)
        self.stderr_path = os.path.join(workdir, "program-stderr.txt")
        self.process = None
        self.page = Page(os.path.basename(executable))
        self.window = None

    def start(self):
        self._stderr = open(self.stderr_path, "wb")
        self.process = subprocess.Popen(
            [self.executable, *self.files],
            env=self.env,
            cwd=self.workdir,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=self._stderr,
        )
        self.window = wait_for("the program's window", self._main_window, timeout=30)[0]
        return self

    def _main_window(self):
        # Started with a file, the window soon takes the file's name before its own.
        self.assert_running()
        return self.desktop.windows("tramelia$")

    def running(self):
        return self.process is not None and self.process.poll() is None

    def assert_running(self):
        if not self.running():
            raise Failure(f"the program ended with status {self.process.returncode}")

    def wait_exit(self, timeout=15):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program was still running {timeout} s later")

    def stderr_text(self):
        self._stderr.flush()
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()

    def click(self, node):
        self.assert_running()
        self.desktop.click(*node.centre)

    def press(self, what, text=None, pattern=None, role="push button", timeout=15):
        node = self.page.wait(what, role=role, text=text, pattern=pattern, timeout=timeout)
        self.click(node)
        return node

    def slider(self, label):
        node = self.page.wait(f"the slider {label!r}", role="slider", pattern=label)
        return node

    def slider_value(self, label):
        return int(round(self.slider(label).acc.queryValue().currentValue))


# ---------------------------------------------------------------------------------------------
# The chart on screen


GRID_BACKGROUND = (68, 68, 68)


class ChartView:
    """The chart grid as drawn in the chart preview, found by the grid's dark frame right of
    the screen's first two fifths (the page keeps a strip free for the corner button at its
    right, so the chart's box may start a little left of the middle). Squares are told from gaps and major lines by brightness, which
    holds for the test photo's white band."""

    def __init__(self, shot):
        self.shot = shot
        self.box = self._frame()

    def _frame(self):
        shot = self.shot
        half = shot.width * 2 // 5
        stride = shot.width * 3
        grey = bytes(GRID_BACKGROUND)
        rows = []
        for y in range(shot.height):
            line = shot.data[y * stride + half * 3 : (y + 1) * stride]
            if line.count(grey * 10) < 3:
                continue
            first = _aligned(line, grey)
            last = _aligned(line, grey, last=True)
            if first is not None and last is not None:
                rows.append((y, half + first, half + last))
        if not rows:
            return None
        top, bottom = rows[0][0], rows[-1][0]
        left = min(r[1] for r in rows)
        right = max(r[2] for r in rows)
        return left, top, right, bottom

    @property
    def present(self):
        return self.box is not None

    def _inner(self):
        left, top, right, bottom = self.box
        return left + 9, top + 9, right - 9, bottom - 9

    def columns_and_square(self, band=3):
        """(number of squares across, most common square width) along the top rows of squares."""
        left, top, right, bottom = self._inner()
        best = []
        for y in range(top, min(bottom, top + band * 12)):
            runs = bright_runs(self.shot.row(y, left, right + 1))
            if len(runs) > len(best):
                best = runs
        return len(best), _mode([length for _, length in best])

    def rows(self, band=3):
        left, top, right, bottom = self._inner()
        best = []
        for x in range(left, min(right, left + band * 12)):
            runs = bright_runs(self.shot.column(x, top, bottom + 1))
            if len(runs) > len(best):
                best = runs
        return len(best)


def _aligned(line, pattern, last=False):
    """The index of the first (or last) pixel equal to `pattern` in a row of RGB bytes."""
    i = line.rfind(pattern) if last else line.find(pattern)
    while i >= 0 and i % 3:
        i = line.rfind(pattern, 0, i + len(pattern) - 1) if last else line.find(pattern, i + 1)
    return None if i < 0 else i // 3


def _mode(values):
    if not values:
        return 0
    return max(set(values), key=values.count)


def fresh_dir(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def make_locale(directory, name):
    """Builds the locale `name` (e.g. pt_BR.UTF-8) into `directory` for LOCPATH, so that the
    test needs no locale installed system-wide."""
    lang, charset = name.split(".")
    target = os.path.join(directory, name)
    if not os.path.isdir(target):
        os.makedirs(directory, exist_ok=True)
        subprocess.run(["localedef", "-i", lang, "-f", charset.replace("utf8", "UTF-8"), target],
                       check=True, capture_output=True)
    return directory
