"""The whole program as a stitcher uses it, driven through the real window, the real page and the
real GTK dialogs. One run starts the shipped `tramelia` once in one system language and walks a
stitcher's session step by step; each step checks what a person would see or get.

    dbus-run-session -- xvfb-run -a -s '-screen 0 1600x1000x24' \
        /usr/bin/python3 flows.py --program build/tramelia --chart build/tools/tramelia-chart \
        --out build/tests/e2e --lang pt

A failed step keeps its screenshot and the page's texts in <out>/failures/.
"""

import argparse
import os
import re
import subprocess
import sys
import threading
import time
import traceback

import pyatspi

from harness import (
    ChartView,
    bright_runs,
    combo_choice,
    Desktop,
    Failure,
    PHOTO_SIZE,
    Program,
    Raster,
    fresh_dir,
    jpeg_size,
    log,
    make_locale,
    near,
    own_text,
    wait_for,
    write_damaged_png,
    write_photo_jpeg,
    write_photo_png,
    write_png,
    write_chart_oxs,
    write_scene_png,
)


class MidDrag(Failure):
    """A new chart or palette showed while the slider was still being dragged."""


# The texts the flows look for, as the stitcher reads them.
TEXTS = {
    "pt": {
        "aboutBtn": "ℹ️ Sobre o Tramelia",
        "aboutTitle": "🧵 Tramelia — Como Usar",
        "instrTitles": ["Abrir Foto", "Tamanho (Pontos)", "Qtd. Cores DMC", "Zoom do Ponto",
                        "Papel (A4/A3)", "Salvar JPG"],
        "privacy": "Política de Privacidade",
        "donate": "Apoiar Projeto",
        "tagline": "Transforme fotos em arte de bordado manualmente.",
        "openPhoto": "Abrir Foto",
        "changePhoto": "Trocar Foto",
        "paperA4": "Papel A4 (300 DPI)",
        "paperA3": "Papel A3 (300 DPI)",
        "saveBtn": "Salvar JPG",
        "savePdf": "Salvar PDF",
        "styleColor": "Cores + símbolos",
        "styleBw": "Só símbolos (P&B)",
        "sizePoints": "Tamanho (Pontos)",
        "qtyColors": "Qtd. Cores DMC",
        "zoomPoint": "Zoom do Ponto",
        "paletteUsed": "Paleta DMC Utilizada",
        "colors": "cores",
        "toggle": "Mudar para inglês",
        "paperLabel": "Papel",
        "styleLabel": "Estilo do PDF",
        "fit": "Ajustar",
        "reasonDamaged": "A imagem está danificada ou incompleta.",
        "reasonNotPicture": "Este arquivo não é uma imagem PNG ou JPEG.",
        "reasonNoFolder": "Este arquivo ou pasta não existe.",
        "tooLarge": "Um gráfico de 80 × 8.384 pontos é grande demais: um gráfico tem no máximo 1.000 "
                    "pontos de lado, como o seu arquivo. Escolha uma largura menor.",
        "squareAt": "Coluna {col}, linha {row}: {thread}",
        "labelOriginal": "📷 ORIGINAL",
        "labelCrossStitch": "🧵 PONTO CRUZ",
        "noImage": "Nenhuma imagem",
        "waitingImage": "Aguardando imagem",
        "saving": "Salvando...",
        "noticeReadFailed": "Esta imagem não pôde ser lida",
        "noticeSaveFailed": "Não foi possível salvar o gráfico",
        "noticeSaved": "Salvo",
        "noticeDismiss": "Fechar aviso",
        "close": "Fechar",
        "chartLabel": "Gráfico, {w} × {h} pontos, {n} cores",
        "openChart": "Abrir Gráfico",
        "saveChart": "Salvar Gráfico",
        "saveChartAs": "Salvar Gráfico Como…",
        "chartOpenTitle": "^Abrir Gráfico$",
        "pdfTitle": "^Salvar PDF$",
        "chartSaveTitle": "^Salvar Gráfico$",
        "chartSaveAsTitle": "^Salvar Gráfico Como…$",
        "saveButtons": {"Salvar", "Cancelar"},
        "openButtons": {"Abrir", "Cancelar"},
        "keysTitle": "Teclas do Tramelia",
        "keySaveAs": "Salvar o gráfico num novo arquivo",
        "painted": "1 ponto pintado {thread}",
        "drawn": "1 ponto atrás desenhado {thread}",
        "knotMade": "1 nó francês feito {thread}",
        "kindCounts": "3 pontos atrás, 1 nó",
        "outlineCounts": "2 pontos atrás",
        "addThread": "Adicionar linha",
        "addThreadSearch": "Código ou nome da linha",
        "addThreadLoading": "Carregando linhas...",
        "erased": "{n} pontos apagados",
        "filled": "{n} pontos preenchidos com {thread}",
        "replaceEdited": "Substituir o gráfico editado?",
        "answerCancel": "Cancelar",
        "fromChartFile": "Este gráfico veio de um arquivo: estes controles fazem um gráfico a partir de uma foto. "
                         "“Abrir Foto” começa um novo gráfico.",
        "stitches": "pontos",
    },
    "en": {
        "aboutBtn": "ℹ️ About Tramelia",
        "aboutTitle": "🧵 Tramelia — How to Use",
        "instrTitles": ["Open Photo", "Size (Stitches)", "DMC Colors Qty", "Stitch Zoom",
                        "Paper (A4/A3)", "Save JPG"],
        "privacy": "Privacy Policy",
        "donate": "Support Project",
        "tagline": "Turn photos into embroidery art manually.",
        "openPhoto": "Open Photo",
        "changePhoto": "Change Photo",
        "paperA4": "A4 Paper (300 DPI)",
        "paperA3": "A3 Paper (300 DPI)",
        "saveBtn": "Save JPG",
        "savePdf": "Save PDF",
        "styleColor": "Colour + symbols",
        "styleBw": "Symbols only (B&W)",
        "sizePoints": "Size (Stitches)",
        "qtyColors": "DMC Colors Qty",
        "zoomPoint": "Stitch Zoom",
        "paletteUsed": "DMC Palette Used",
        "colors": "colors",
        "toggle": "Switch to Portuguese",
        "paperLabel": "Paper",
        "styleLabel": "PDF style",
        "fit": "Fit",
        "reasonDamaged": "The picture is damaged or incomplete.",
        "reasonNotPicture": "This file is not a PNG or JPEG picture.",
        "reasonNoFolder": "This file or folder does not exist.",
        "tooLarge": "A chart of 80 × 8,384 stitches is too large: a chart has at most 1,000 stitches a "
                    "side, as its chart file does. Choose a smaller width.",
        "squareAt": "Column {col}, row {row}: {thread}",
        "labelOriginal": "📷 ORIGINAL",
        "labelCrossStitch": "🧵 CROSS STITCH",
        "noImage": "No image",
        "waitingImage": "Waiting for image",
        "saving": "Saving...",
        "noticeReadFailed": "This picture could not be read",
        "noticeSaveFailed": "The chart could not be saved",
        "noticeSaved": "Saved",
        "noticeDismiss": "Dismiss notice",
        "close": "Close",
        "chartLabel": "Chart, {w} × {h} stitches, {n} threads",
        "openChart": "Open Chart",
        "saveChart": "Save Chart",
        "saveChartAs": "Save Chart As…",
        "chartOpenTitle": "^Open Chart$",
        "pdfTitle": "^Save PDF$",
        "chartSaveTitle": "^Save Chart$",
        "chartSaveAsTitle": "^Save Chart As…$",
        "saveButtons": {"Save", "Cancel"},
        "openButtons": {"Open", "Cancel"},
        "keysTitle": "Tramelia’s keys",
        "keySaveAs": "Save the chart in a new file",
        "painted": "1 stitch painted {thread}",
        "drawn": "1 backstitch drawn {thread}",
        "knotMade": "1 French knot made {thread}",
        "kindCounts": "3 backstitches, 1 knot",
        "outlineCounts": "2 backstitches",
        "addThread": "Add thread",
        "addThreadSearch": "Thread code or name",
        "addThreadLoading": "Loading threads...",
        "erased": "{n} stitches erased",
        "filled": "{n} stitches filled with {thread}",
        "replaceEdited": "Replace your edited chart?",
        "answerCancel": "Cancel",
        "fromChartFile": "This chart came from a file: these controls make a chart from a photo. "
                         "“Open Photo” starts a new chart.",
        "stitches": "stitches",
    },
}
OTHER = {"pt": "en", "en": "pt"}
# Texts that exist in one language only: seeing one of the other language is a mix-up.
ONLY_IN = ["aboutBtn", "tagline", "openPhoto", "changePhoto", "donate", "toggle"]

# The photo's and the JPEG's dialogs keep their titles in every language; the chart file's
# speak the page's (TEXTS' chartOpenTitle, chartSaveTitle, chartSaveAsTitle).
OPEN_TITLE = "^Selecione uma imagem$"
SAVE_TITLE = "^Salvar Gráfico de Ponto Cruz$"
# A small chart of a red block under a black roof of backstitch (the black used for nothing else),
# written by hand as another program writes one.
KINDS_CHART = """<?xml version="1.0" encoding="UTF-8"?>
<chart>
<properties oxsversion="1.0" software="Other" chartwidth="20" chartheight="12" charttitle="Casa" palettecount="2"/>
<palette>
<palette_item index="0" number="cloth" name="cloth" color="f0e8d8"/>
<palette_item index="1" number="DMC 321" name="Red" color="c72b3b"/>
<palette_item index="2" number="DMC 310" name="Black" color="000000" bsstrands="1"/>
</palette>
<fullstitches>
""" + "".join(f'<stitch x="{x}" y="{y}" palindex="1"/>\n' for y in range(3, 9) for x in range(4, 16)) + """</fullstitches>
<backstitches>
{lines}</backstitches>
</chart>
"""
KINDS_LINES = ('<backstitch x1="4" y1="3" x2="10" y2="1" palindex="2" objecttype="backstitch"/>\n'
               '<backstitch x1="10" y1="1" x2="16" y2="3" palindex="2" objecttype="backstitch"/>\n')

LOCALES = {
    "pt": {"LANG": "pt_BR.UTF-8", "LANGUAGE": "pt_BR:pt"},
    "en": {"LANG": "en_US.UTF-8", "LANGUAGE": "en_US:en"},
}


def cell_size(paper, width, height, zoom=10):
    """The export's square size the page works out for a chart on screen."""
    if paper == "SCREEN":
        size = zoom * 2
    elif paper == "A4":
        size = 3508 // width if width > height else 2480 // width
    else:
        size = 4961 // width if width > height else 3508 // width
    return max(size, 5)


def export_size(width, height, cell):
    return (width * (cell + 1) + 2 * (width // 10) + 1, height * (cell + 1) + 2 * (height // 10) + 1)


def chart_height(width):
    return int(width * (PHOTO_SIZE[1] / PHOTO_SIZE[0]))


class Session:
    """One start of the program and the stitcher's steps on it."""

    def __init__(self, args):
        self.args = args
        self.lang = args.lang
        self.t = TEXTS[self.lang]
        self.out = os.path.abspath(args.out)
        self.work = fresh_dir(os.path.join(self.out, f"e2e-{self.lang}"))
        self.failures = os.path.join(self.out, "failures")
        self.pictures = fresh_dir(os.path.join(self.work, "pictures"))
        self.saved = fresh_dir(os.path.join(self.work, "saved"))
        self.desktop = Desktop(self.work)
        self.program = None
        self.chart_columns = None
        self.lossless_photo = False
        self.photo = None
        self.colours = 24
        self.paper = "a4"
        self.shown_chart = None

    # Helpers ------------------------------------------------------------------------------

    @property
    def page(self):
        return self.program.page

    def environment(self):
        locales = make_locale(os.path.join(self.out, "locale"), LOCALES[self.lang]["LANG"])
        env = {"LOCPATH": locales, **LOCALES[self.lang]}
        for name in list(self.desktop.env):
            if name.startswith("LC_"):
                del self.desktop.env[name]
        return env

    def wait_dialog(self, title):
        return wait_for(f"the dialog {title}", lambda: self.desktop.windows(title), timeout=15)[0]

    def wait_dialog_closed(self, title):
        wait_for(f"the dialog {title} to close", lambda: not self.desktop.windows(title), timeout=15)

    def wait_dialog_keys(self, title):
        """Waits until the dialog titled `title` is active with an entry that has the keyboard
        (a save dialog's name, or the location entry after Ctrl+L)."""
        self.wait_dialog(title)
        wait_for(f"the keyboard in an entry of the dialog {title}", lambda: self.page.dialog_entry(title) is not None, timeout=15)

    def type_in_dialog(self, title, text):
        """Types `text` into the entry of the dialog that has the keyboard and waits until the
        entry holds it (the location's own completion may add a selected tail)."""
        self.desktop.type(text)
        wait_for(
            f"{text!r} in the dialog {title}",
            lambda: (self.page.dialog_entry(title) or "").startswith(text),
            timeout=15,
        )

    def open_in_dialog(self, title, path, *, at_return=None):
        """Names `path` in the open dialog titled `title` through its location entry and
        presses Return; `at_return` runs just before the key."""
        self.wait_dialog(title)
        # Ctrl+L is a key of the file list: only once the dialog has the keyboard.
        wait_for(f"the dialog {title} active", lambda: self._dialog_active(title), timeout=15)
        self.desktop.key("ctrl+l")
        self.wait_dialog_keys(title)
        self.type_in_dialog(title, path)
        if at_return:
            at_return()
        self.desktop.key("Return")
        self.wait_dialog_closed(title)

    def name_in_dialog(self, title, target):
        """Types `target` over the name the save dialog titled `title` offers and presses
        Return."""
        self.wait_dialog_keys(title)
        self.desktop.key("ctrl+a")
        self.type_in_dialog(title, target)
        self.desktop.key("Return")

    def _dialog_active(self, title):
        frame = self.page.dialog(title)
        return frame is not None and frame.getState().contains(pyatspi.STATE_ACTIVE)

    def choose_in_open_dialog(self, path):
        self.program.press("the open button", pattern=f"^({self.t['openPhoto']}|{self.t['changePhoto']})$")
        self.open_in_dialog(OPEN_TITLE, path)

    def settled_screen(self, band=None):
        """A screenshot once two in a row agree (in the rows `band` only, when given), the
        pointer parked off the page: the hover look gone and the last frame painted."""
        self.desktop.park_pointer()
        last = [None]

        def same():
            shot = self.desktop.screenshot()
            data = shot.data if band is None else shot.data[band[0] * shot.width * 3 : band[1] * shot.width * 3]
            settled = data == last[0]
            last[0] = data
            return shot if settled else None

        return wait_for("the screen to settle", same, timeout=15, interval=0.15)

    def chart(self, settle=True):
        if settle:
            return ChartView(self.settled_screen())
        self.desktop.park_pointer()
        return ChartView(self.desktop.screenshot())

    def wait_chart(self, what, check, timeout=20):
        seen = []

        def probe():
            view = self.chart(settle=False)
            seen[:] = [view.columns_and_square() if view.present else "no chart grid on screen"]
            return view if view.present and check(view) else None

        try:
            return wait_for(what, probe, timeout=timeout, interval=0.3)
        except Failure as failure:
            raise Failure(f"{failure}; last seen (columns, square px): {seen[0] if seen else 'nothing'}") from None

    def choose_zoom(self, zoom, timeout=20):
        """Moves the zoom slider to `zoom` with the keyboard and waits for its squares. The
        slider's own value is checked before the chart: a key that reached something else
        is told apart from a chart that did not follow."""
        label = self.slider_label("zoomPoint")
        for attempt in range(2):
            self.focus_slider(label)
            self.desktop.key("Home", *["Right"] * (zoom - 1))
            try:
                wait_for(f"the zoom slider at {zoom}", lambda: self.program.slider_value(label) == zoom, timeout=10)
                break
            except Failure:
                if attempt:
                    raise Failure(f"the zoom slider stays at {self.program.slider_value(label)}, not {zoom}") from None
                log(f"the zoom slider at {self.program.slider_value(label)} after its keys, not {zoom}: again")
        return self.wait_chart(f"{zoom} px squares", lambda v: v.columns_and_square()[1] == zoom, timeout=timeout)

    def palette(self):
        """(count in the palette card's heading, number of chips under it), or None."""
        pattern = rf"^{re.escape(self.t['paletteUsed'])} \((\d+) {self.t['colors']}\)$"
        heading = self.page.find(role="heading", pattern=pattern)
        if heading is None:
            return None
        count = int(re.match(pattern, heading.text).group(1))
        chips = self.chips(heading)
        return count, None if chips is None else len(chips)

    def chips(self, heading=None):
        """The palette chips as a screen reader reads them: (code, name, stitches) each, from the
        list that follows the palette heading; None without a palette."""
        if heading is None:
            pattern = rf"^{re.escape(self.t['paletteUsed'])} \(\d+ {self.t['colors']}\)$"
            heading = self.page.find(role="heading", pattern=pattern)
            if heading is None:
                return None
        try:
            return self._read_chips(heading)
        except Exception as error:
            # A chip replaced while it was read (the palette redrawn by a new chart): read again.
            if "no longer exists" in str(error):
                return None
            raise

    def _read_chips(self, heading):
        chip_list = _list_after(heading)
        if chip_list is None:
            return None
        chips = []
        reading = re.compile(rf"^(\S+) (.+) ([\d.,]+) {self.t['stitches']}$|^(\S+) (.+) 1 \S+$")
        # A thread with part stitches, lines, knots or beads: each kind's count in words, its full
        # stitches first when it has any ("310 Black 12 stitches, 3 backstitches, 1 knot").
        kinds = re.compile(rf"^(\S+) (.+?) ([\d.,]+) ([^,\d]+)((?:, [\d.,]+ [^,\d]+)+)?$")
        for i in range(chip_list.childCount):
            chip = chip_list.getChildAtIndex(i)
            if chip is None or (chip.childCount and chip.getChildAtIndex(0) is None):
                return None  # the list changed while it was read: read it again
            # A chip is read as its name, or as the name of the button that chooses its thread.
            name = chip.name or (chip.childCount and chip.getChildAtIndex(0).name) or ""
            text = " ".join(name.split())
            match = reading.match(text)
            other = None if match else kinds.match(text)
            if other is not None:
                full = other.group(4) == self.t["stitches"]
                chips.append((other.group(1), other.group(2), int(re.sub(r"[.,]", "", other.group(3))) if full else 0))
                continue
            if match is None:
                raise Failure(f"a palette chip reads {text!r}: not a code, a name and a count of {self.t['stitches']}")
            if match.group(1):
                chips.append((match.group(1), match.group(2), int(re.sub(r"[.,]", "", match.group(3)))))
            else:
                chips.append((match.group(4), match.group(5), 1))
        return chips

    def focus_slider(self, label):
        node = self.program.slider(label)
        node.acc.queryComponent().grabFocus()
        wait_for(f"focus on the slider {label}", lambda: self._focused(label), timeout=5)
        return node

    def _focused(self, label):
        node = self.program.slider(label)
        return node.acc.getState().contains(pyatspi.STATE_FOCUSED)

    def slider_label(self, key):
        return f"(?i)^{re.escape(self.t[key])}$"

    def name_in_save_dialog(self, what, button, target, title=SAVE_TITLE):
        """Presses a save button and types `target` over the name the dialog offers (titled
        `title`). While the dialog is open the chart box says a save runs."""
        self.program.press(what, text=button)
        self.wait_dialog(title)
        self.page.wait("the busy mark over the chart", role="paragraph", text=self.t["saving"], timeout=10)
        self.name_in_dialog(title, target)

    def save_through_dialog(self, target, answer_overwrite=None, on_refused=None, saved=True):
        """Saves the JPEG through the dialog; with `saved`, the page then confirms the file's
        name for a few seconds."""
        self.name_in_save_dialog("the save button", self.t["saveBtn"], target)
        if answer_overwrite:
            for answer in answer_overwrite:
                button = wait_for("the overwrite question", self._overwrite_button(answer), timeout=10)
                self.desktop.click(*button)
                if answer == "cancel":
                    wait_for("the overwrite question to go", lambda: not self._overwrite_button("cancel")(), timeout=10)
                    if not self.desktop.windows(SAVE_TITLE):
                        raise Failure("refusing to overwrite closed the save dialog")
                    if on_refused:
                        on_refused()
                    self.wait_dialog_keys(SAVE_TITLE)
                    self.desktop.key("Return")
        self.wait_dialog_closed(SAVE_TITLE)
        if saved:
            self.expect_saved_notice(os.path.basename(target))
        self.page.wait("the save button back at rest", role="push button", text=self.t["saveBtn"], timeout=60)

    def expect_saved_notice(self, name):
        """The page says "Saved <name>" as polite news, and takes it away a few seconds later."""
        text = f"{self.t['noticeSaved']} {name}"
        wait_for(f"the notice {text!r}", lambda: text in self.page.live_texts("status bar"), timeout=60, interval=0.05)
        if self.page.live_texts("notification"):
            raise Failure(f"a save that worked shows failures: {self.page.live_texts('notification')}")
        wait_for(f"the notice {text!r} to go", lambda: text not in self.page.live_texts("status bar"), timeout=20)

    def expect_failure_notice(self, prefix, sentence=None, seen=()):
        """A failure notice that starts with `prefix` (the failed step), then `sentence` when
        given, with the engine's reason on a line of its own, and is none of the (sentence,
        reason) pairs `seen` before; returns its (sentence, reason)."""
        pattern = re.compile(rf"^{re.escape(prefix)}\.( (.+))?$")

        def found():
            texts = self.page.live_texts("notification")
            for i, text in enumerate(texts[:-1]):
                match = pattern.match(text)
                if match and texts[i + 1].strip() and (sentence is None or match.group(2) == sentence):
                    if (match.group(2) or "", texts[i + 1]) not in seen:
                        return match.group(2) or "", texts[i + 1]
            return None

        return wait_for(f"a notice {prefix!r} {sentence or ''}", found, timeout=20)

    def combo(self, label):
        """The drop-down named `label` and the text of its chosen entry."""
        node = self.page.wait(f"the drop-down {label!r}", role="combo box", text=label)
        return node, combo_choice(node.acc)

    def dismiss_notices(self):
        """Presses the dismiss button of every notice, as a stitcher clears them."""
        while (button := self.page.find(role="push button", text=self.t["noticeDismiss"])) is not None:
            count = len(self.page.live_texts("notification")) + len(self.page.live_texts("status bar"))
            self.program.click(button)
            wait_for(
                "the notice to go",
                lambda: len(self.page.live_texts("notification")) + len(self.page.live_texts("status bar")) < count,
                timeout=10,
            )

    def _overwrite_button(self, answer):
        names = {"replace": ("Replace", "Substituir"), "cancel": ("Cancel", "Cancelar")}[answer]

        def probe():
            app = self.page.application()
            app.clear_cache()
            found = []

            def walk(acc, depth):
                if acc is None or depth > 12 or acc.getRoleName() == "document web":
                    return
                if acc.getRoleName() == "push button" and acc.name.replace("_", "") in names:
                    ext = acc.queryComponent().getExtents(0)
                    if ext.width > 0:
                        found.append((ext.x + ext.width // 2, ext.y + ext.height // 2))
                for i in range(acc.childCount):
                    walk(acc.getChildAtIndex(i), depth + 1)

            for i in range(app.childCount):
                frame = app.getChildAtIndex(i)
                # The question is a message dialog (an alert), apart from the file chooser.
                if frame is not None and frame.getRoleName() == "alert":
                    walk(frame, 0)
            return found[0] if found else None

        return probe

    def check_export(self, path, width, height, cell):
        """The saved file is a JPEG of the size the cell gives, with the counting grid drawn."""
        wait_for(f"{path} to be written whole", lambda: _complete_jpeg(path), timeout=30)
        expected = export_size(width, height, cell)
        if jpeg_size(path) != expected:
            raise Failure(f"{path} is {jpeg_size(path)}, expected {expected} for cell size {cell}")
        picture = Raster.from_file(path)

        def start(i):
            return 1 + i * (cell + 1) + 2 * (i // 10)

        # Along the middle of the first row of stitches (the photo's white band): white squares,
        # thin grey lines between them, thick black ones after every tenth.
        for axis in ("x", "y"):
            middle = start(0) + cell // 2
            for line in range(0, (width if axis == "x" else height) + 1):
                pos = 0 if line == 0 else start(line - 1) + cell
                thick = line > 0 and line % 10 == 0
                at = pos + 1 if thick else pos
                pixel = picture.pixel(at, middle) if axis == "x" else picture.pixel(middle, at)
                if thick and max(pixel) > 70:
                    raise Failure(f"{path}: {axis} line {line} at {at} is {pixel}, not black")
                if not thick and not near(pixel, (180, 180, 180), 45):
                    raise Failure(f"{path}: {axis} line {line} at {at} is {pixel}, not grey")
            for stitch in range(0, 3):
                centre = start(stitch) + cell // 2
                pixel = picture.pixel(centre, middle) if axis == "x" else picture.pixel(middle, centre)
                if min(pixel) < 215:
                    raise Failure(f"{path}: stitch {stitch} along {axis} is {pixel}, not white")

    # Steps --------------------------------------------------------------------------------

    def step_start(self):
        """The window is maximised and the page speaks the system's language."""
        self.desktop.start()
        self.program = Program(self.args.program, self.desktop, self.work, self.environment()).start()
        state = wait_for(
            "the window to be maximised",
            lambda: "MAXIMIZED_VERT" in (s := self.desktop.window_state(self.program.window))
            and "MAXIMIZED_HORZ" in s
            and s,
            timeout=15,
        )
        log(f"window state: {state.strip()}")
        self.page.wait("the About button", role="push button", text=self.t["aboutBtn"], timeout=30)
        self.expect_language(self.lang, photo=False)
        if self.page.find(role="combo box") is not None or self.page.find(role="image", text="Original"):
            raise Failure("the paper selector or a photo shows before a photo is chosen")
        if self.chart().present:
            raise Failure("a chart shows before a photo is chosen")

    def expect_language(self, lang, photo):
        t, other = TEXTS[lang], TEXTS[OTHER[lang]]
        texts = self.page.texts()
        wanted = ["aboutBtn", "tagline", "donate", "toggle"]
        wanted.append("changePhoto" if photo else "openPhoto")
        if photo:
            wanted.append("saveBtn")
        missing = [t[k] for k in wanted if t[k] not in texts]
        for key in ("sizePoints", "qtyColors", "zoomPoint"):
            if self.page.find(role="slider", pattern=f"(?i)^{re.escape(t[key])}$") is None:
                missing.append(t[key])
        if missing:
            raise Failure(f"texts missing in {lang}: {missing}; the page shows {texts}")
        stray = [other[k] for k in ONLY_IN if other[k] in texts]
        if stray:
            raise Failure(f"texts of the other language on a {lang} page: {stray}")

    def previews(self, band=None):
        """(band, bytes) of the screen rows that hold the photo and chart previews."""
        if band is None:
            button = self.page.wait("the open button", role="push button", text=self.t["openPhoto"])
            slider = self.program.slider(self.slider_label("sizePoints"))
            band = (button.box[1] + button.box[3] + 10, slider.box[1] - 40)
        shot = self.settled_screen(band)
        return band, shot.data[band[0] * shot.width * 3 : band[1] * shot.width * 3]

    def wait_still(self):
        """Waits until the page is painted and has stopped changing (fonts settled, transitions
        done). A window that is not painted yet is still too, but blank."""
        self.desktop.park_pointer()
        previous = [self.desktop.screenshot().data]

        def still():
            time.sleep(0.7)
            now = self.desktop.screenshot().data
            same = changed_pixels(previous[0], now, tolerance=8, step=3) == 0
            previous[0] = now
            sampled = [now[i : i + 3] for i in range(0, len(now) - 2, 3 * 97)]
            # The page is dark; a web view not painted yet shows the toolkit's light grey.
            dark = sum(1 for p in sampled if max(p) < 100) > len(sampled) // 2
            return same and dark and len(set(sampled)) > 30

        wait_for("the page to be painted and still", still, timeout=30, interval=0)

    def step_cancel_open(self):
        """Cancelling the open dialog changes nothing."""
        self.wait_still()
        before_texts, (band, before_screen) = self.page.texts(), self.previews()
        self.program.press("the open button", text=self.t["openPhoto"])
        self.wait_dialog(OPEN_TITLE)
        wait_for("the open dialog active", lambda: self._dialog_active(OPEN_TITLE), timeout=15)
        self.desktop.key("Escape")
        self.wait_dialog_closed(OPEN_TITLE)
        after_texts = self.page.texts()
        if after_texts != before_texts:
            raise Failure(f"cancelling the open dialog changed the page: {before_texts} -> {after_texts}")
        # The window repaints what the dialog covered when the engine gets to it, which on a
        # busy machine can take seconds. Text in the previews may come back with other
        # anti-aliasing; a photo or a chart would change a large part of the band, and stay.
        changed = [1.0]

        def as_before():
            changed[0] = changed_pixels(before_screen, self.previews(band)[1])
            return changed[0] <= 0.01

        try:
            wait_for("the previews to look as before the dialog", as_before, timeout=20, interval=0.3)
        except Failure:
            raise Failure(f"cancelling the open dialog changed {changed[0]:.1%} of the previews on screen")
        if self.page.find(role="image", text="Original") or self.page.find(role="combo box"):
            raise Failure("a photo or the paper selector appeared after a cancelled open dialog")

    def open_photo(self, path):
        self.photo = path
        self.choose_in_open_dialog(path)
        self.page.wait("the open button to read changePhoto", role="push button", text=self.t["changePhoto"])
        image = self.page.wait("the photo", role="image", text="Original", timeout=20)
        view = self.wait_chart("the chart", lambda v: v.columns_and_square()[0] > 0)
        self.check_photo_shown(image)
        return view

    def check_photo_shown(self, image):
        x, y, w, h = image.box
        if w < 100 or h < 75:
            raise Failure(f"the photo preview is only {w}x{h}")

        # A photo put back after a picture that failed is decoded again before it is painted:
        # the check waits for it to show, and says what it last saw when it does not.
        def painted():
            shot = self.desktop.screenshot()
            corner = shot.pixel(x + w // 40, y + h // 40)
            if min(corner) < 215:
                raise Failure(f"the photo's white corner shows as {corner}")
            middle = shot.pixel(x + w // 2, y + h * 2 // 3)
            if max(middle) - min(middle) < 80:
                raise Failure(f"the photo's coloured field shows as {middle}")
            return True

        wait_for("the photo painted", painted, timeout=10, interval=0.3)

    def check_palette(self, limit):
        count, chips = wait_for("the palette card", self.palette, timeout=10)
        if not 2 <= count <= limit:
            raise Failure(f"the palette card lists {count} colours with the limit at {limit}")
        if chips != count:
            raise Failure(f"the palette heading says {count} colours but shows {chips} chips")
        return count

    def step_open_png(self):
        """A PNG opens: the photo, then the chart and its palette; the button reads changePhoto."""
        path = os.path.join(self.pictures, "foto.png")
        write_photo_png(path)
        view = self.open_photo(path)
        columns, square = view.columns_and_square()
        if square != 10:
            raise Failure(f"the chart's squares are {square} px at the start zoom of 10")
        self.check_palette(24)
        if self.combo(self.t["paperLabel"])[1] != self.t["paperA4"]:
            raise Failure(f"the paper selector shows {self.combo(self.t['paperLabel'])[1]!r}, not A4")
        self.chart_columns = 80
        self.lossless_photo = True

    def step_open_jpeg(self):
        """A JPEG opens the same way."""
        png = os.path.join(self.pictures, "foto.png")
        jpeg = os.path.join(self.pictures, "foto.jpg")
        write_photo_png(png)
        write_photo_jpeg(png, jpeg)
        view = self.open_photo(jpeg)
        if view.columns_and_square()[1] != 10:
            raise Failure("the chart's squares are not 10 px at the start zoom")
        self.check_palette(24)
        self.chart_columns = 80

    def step_zoom(self):
        """The zoom slider redraws the chart at the new square size, with the same stitches."""
        label = self.slider_label("zoomPoint")
        self.focus_slider(label)
        self.desktop.key("Home", "Right", "Right", "Right")  # from the slider's 1 px
        self.wait_chart("4 px squares", lambda v: v.columns_and_square()[1] == 4)
        if self.program.slider_value(label) != 4:
            raise Failure("the zoom slider is not at 4")
        # The engine paints the rows of the new size as it gets to them, so a screenshot may catch
        # the top at 4 px before the bottom: the whole chart at 4 px is what to wait for.
        expected = (80, chart_height(80))
        seen = []

        def whole(view):
            seen.append((view.columns_and_square()[0], view.rows()))
            return seen[-1] == expected

        try:
            self.wait_chart(f"all {expected[0]}x{expected[1]} stitches at 4 px", whole, timeout=10)
        except Failure:
            columns, rows = seen[-1] if seen else (0, 0)
            raise Failure(f"the chart shows {columns}x{rows} stitches, expected {expected[0]}x{expected[1]}")
        self.chart_columns = expected[0]

    def drive_while_watching(self, keys, watch):
        """Presses `keys` at a key-repeat pace, far inside the settle pause, while `watch`
        samples the screen now and then; returns what it saw meanwhile."""
        seen = []
        presser = threading.Thread(target=lambda: self.desktop.key(*keys, delay=30))
        presser.start()
        while presser.is_alive():
            time.sleep(0.25)
            seen.append(watch())
        presser.join()
        return seen

    def drag_once_more_if_stalled(self, drag, back):
        """Runs `drag`; if a result came while the keys still moved, runs `back` and the drag
        once more. A machine stalled for longer than the settle pause between two key presses
        makes the page rightly take the value it rests on; a page that does not wait for the
        pause shows its results mid-drag on every try."""
        try:
            drag()
        except MidDrag as first:
            log(f"{first}; once more, in case the machine stalled mid-drag")
            back()
            drag()

    def step_width(self):
        """Dragging the width from 80 to 120 brings exactly one new chart, after the pause."""
        label = self.slider_label("sizePoints")
        watch = lambda: self.chart(settle=False).columns_and_square()[0]  # noqa: E731

        def drag():
            self.focus_slider(label)
            during = self.drive_while_watching(["Right"] * 40, watch)
            seen = list(during)
            end = time.monotonic() + 20
            while time.monotonic() < end and (not seen or seen[-1] != 120):
                seen.append(watch())
            if self.program.slider_value(label) != 120:
                raise Failure(f"the width slider is at {self.program.slider_value(label)}, not 120")
            if not seen or seen[-1] != 120:
                raise Failure(f"no 120-stitch chart arrived; columns seen: {seen}")
            if set(seen) - {80, 120}:
                raise MidDrag(f"charts of other widths showed: {during} while the slider moved, then {seen[len(during):]}")
            if 120 in during[:-1]:
                raise MidDrag(f"the new chart came while the slider was still moving: {during}")

        def back():
            self.focus_slider(label)
            self.desktop.key(*["Left"] * 40, delay=30)
            self.wait_chart("the chart 80 stitches wide again", lambda v: v.columns_and_square()[0] == 80)

        self.drag_once_more_if_stalled(drag, back)
        rows = self.chart().rows()
        if rows != chart_height(120):
            raise Failure(f"the new chart has {rows} rows, expected {chart_height(120)}")
        self.chart_columns = 120

    def step_colours(self):
        """Lowering the colour limit to 4 brings one new chart whose palette lists 4 threads."""
        label = self.slider_label("qtyColors")
        before = self.palette()

        def drag():
            self.focus_slider(label)
            seen = self.drive_while_watching(["Left"] * 20, self.palette)
            final = wait_for("a palette of 4 colours", lambda: (p := self.palette()) and p[0] == 4 and p, timeout=20)
            if final != (4, 4):
                raise Failure(f"the palette shows {final}")
            if any(p != before for p in seen[:-1]):
                raise MidDrag(f"the palette changed while the slider still moved: {before} -> {seen}")

        def back():
            self.focus_slider(label)
            self.desktop.key(*["Right"] * 20, delay=30)
            wait_for("the palette as before", lambda: self.palette() == before, timeout=20)

        self.drag_once_more_if_stalled(drag, back)
        if self.program.slider_value(label) != 4:
            raise Failure("the colour slider is not at 4")
        self.colours = 4
        if self.chart().columns_and_square()[0] != self.chart_columns:
            raise Failure("the chart's width changed with the colour limit")

    def step_save_new(self):
        """Saving for A4 into a new file writes the JPEG the page's cell size gives."""
        target = os.path.join(self.saved, "grafico.jpg")
        self.save_through_dialog(target)
        width, height = self.chart_columns, chart_height(self.chart_columns)
        self.check_export(target, width, height, cell_size("A4", width, height))

    def step_save_over(self):
        """Saving over an existing file asks first; refusing keeps it, agreeing replaces it."""
        target = os.path.join(self.saved, "existente.jpg")
        with open(target, "wb") as f:
            f.write(b"an older chart")
        def unchanged():
            with open(target, "rb") as f:
                if f.read() != b"an older chart":
                    raise Failure("refusing to overwrite still changed the file")

        self.save_through_dialog(target, answer_overwrite=["cancel", "replace"], on_refused=unchanged)
        width, height = self.chart_columns, chart_height(self.chart_columns)
        self.check_export(target, width, height, cell_size("A4", width, height))

    def step_cancel_save(self):
        """Cancelling the save dialog writes nothing."""
        before = sorted(os.listdir(self.saved)), [os.path.getmtime(os.path.join(self.saved, n)) for n in sorted(os.listdir(self.saved))]
        self.program.press("the save button", text=self.t["saveBtn"])
        self.wait_dialog_keys(SAVE_TITLE)
        self.desktop.key("Escape")
        self.wait_dialog_closed(SAVE_TITLE)
        self.page.wait("the save button back at rest", role="push button", text=self.t["saveBtn"])
        time.sleep(1.0)
        after = sorted(os.listdir(self.saved)), [os.path.getmtime(os.path.join(self.saved, n)) for n in sorted(os.listdir(self.saved))]
        if after != before:
            raise Failure(f"a cancelled save changed the folder: {before} -> {after}")
        news = [t for t in self.page.live_texts("status bar") + self.page.live_texts("notification") if t != self.t["saving"]]
        if any(t.startswith(self.t["noticeSaved"] + " ") for t in news) or self.page.live_texts("notification"):
            raise Failure(f"a cancelled save shows {news}")
        wait_for("the focus back on the save button", lambda: self.page.focused("push button", self.t["saveBtn"]), timeout=10)

    def step_damaged(self):
        """Damaged pictures say why in the stitcher's words, the engine's reason beneath; the
        chart, its palette and its photo stay as they were, and nothing crashes. Escape takes
        the newest notice away; a good photo opened next takes the others away."""
        damaged = os.path.join(self.pictures, "danificada.png")
        write_damaged_png(damaged)
        not_a_picture = os.path.join(self.pictures, "nota.jpg")
        with open(not_a_picture, "w") as f:
            f.write("not a picture\n")
        # A camera's photo cut off half-way, as a failed copy leaves it.
        source = os.path.join(self.pictures, "inteira.png")
        write_photo_png(source)
        cut = os.path.join(self.pictures, "cortada.jpg")
        write_photo_jpeg(source, cut)
        with open(cut, "rb") as f:
            data = f.read()
        with open(cut, "wb") as f:
            f.write(data[: len(data) // 2])
        # A save's confirmation still up would go mid-step and move the page under the checks.
        self.dismiss_notices()
        palette, chart = self.palette(), self.chart_seen()
        sentences = {damaged: "reasonDamaged", not_a_picture: "reasonNotPicture", cut: "reasonDamaged"}
        seen = set()
        for path in (damaged, not_a_picture, cut):
            self.choose_in_open_dialog(path)
            sentence, reason = self.expect_failure_notice(self.t["noticeReadFailed"], self.t[sentences[path]], seen)
            seen.add((sentence, reason))
            log(f"{os.path.basename(path)}: {sentence} / {reason}")
            self.program.assert_running()
            self.expect_chart_seen(chart, f"after opening {os.path.basename(path)}")
            if self.palette() != palette:
                raise Failure(f"after opening {os.path.basename(path)} the palette changed")
            # The photo beside the chart is still the one the chart was made from.
            image = self.page.wait("the photo", role="image", text="Original")
            self.check_photo_shown(image)
        shown = self.failure_count()
        if shown < 2:
            raise Failure(f"{shown} notices after three different failures")
        self.desktop.key("Escape")
        wait_for("Escape to take the newest notice away", lambda: self.failure_count() == shown - 1, timeout=10)
        self.open_photo(source)
        wait_for("a good photo to take the notices away", lambda: not self.page.live_texts("notification"), timeout=20)

    def failure_count(self):
        return sum(1 for t in self.page.live_texts("notification") if t.startswith(self.t["noticeReadFailed"] + "."))

    def step_failed_save(self):
        """Saving into a folder nobody can write (not even root): the page says why, the chart
        stays, nothing is written."""
        palette, chart = self.palette(), self.chart_seen()
        target = "/proc/grafico.jpg"
        self.save_through_dialog(target, saved=False)
        notice = self.expect_failure_notice(self.t["noticeSaveFailed"])
        log(f"{target}: {notice}")
        if os.path.exists(target):
            raise Failure(f"{target} exists after a failed save")
        if any(t.startswith(self.t["noticeSaved"] + " ") for t in self.page.live_texts("status bar")):
            raise Failure("a failed save was confirmed as saved")
        self.expect_chart_seen(chart, "after a failed save")
        if self.palette() != palette:
            raise Failure("after a failed save the palette changed")
        wait_for("the focus back on the save button", lambda: self.page.focused("push button", self.t["saveBtn"]), timeout=10)
        self.dismiss_notices()

    def chart_seen(self):
        """The chart as seen on screen (squares across and their size) and as read aloud."""
        view = self.chart()
        image = self.page.find(role="image", pattern=r"\d+ × \d+")
        return view.present and view.columns_and_square(), image and image.text

    def expect_chart_seen(self, seen, when):
        """The chart is the one `chart_seen` saw, once the busy mark over it has gone."""
        try:
            wait_for("the chart as it was", lambda: self.chart_seen() == seen, timeout=30, interval=0.5)
        except Failure:
            raise Failure(f"{when} the chart is gone or changed: {self.chart_seen()} instead of {seen}")

    def step_read_empty(self):
        """A screen reader finds the previews' captions and texts and the sliders' values."""
        texts = self.page.texts()
        for key in ("labelOriginal", "labelCrossStitch", "noImage", "waitingImage"):
            if self.page.find(role="paragraph", text=self.t[key]) is None:
                raise Failure(f"no paragraph reads {self.t[key]!r}; the page reads {texts}")
        self.expect_slider_values({"sizePoints": (80, "80"), "qtyColors": (24, "24"), "zoomPoint": (10, "10px")})

    def expect_slider_values(self, wanted):
        """Each slider's value as the slider's own value, its text, and the text shown beside it."""
        for key, (value, shown) in wanted.items():
            node = self.program.slider(self.slider_label(key))
            got = node.acc.queryValue().currentValue
            text = dict(a.split(":", 1) for a in node.acc.getAttributes() if ":" in a).get("valuetext")
            if (round(got), text) != (value, shown):
                raise Failure(f"the slider {self.t[key]!r} reads {got} / {text!r}, not {value} / {shown!r}")
            beside = [
                n
                for n in self.page.nodes()
                if n.role == "status bar" and own_text(n.acc) == shown
                and abs(n.box[1] - node.box[1]) < 60
            ]
            if not beside:
                raise Failure(f"no text {shown!r} beside the slider {self.t[key]!r}")

    def step_read_chart(self):
        """A screen reader hears the chart as one picture with its size and threads, and each
        chip's code, name and stitches; the chips' stitches add up to the chart."""
        count = self.check_palette(24)
        width, height = self.chart_columns, chart_height(self.chart_columns)
        label = self.t["chartLabel"].format(w=width, h=height, n=count)
        chart = self.page.wait(f"the chart read as {label!r}", role="image", text=label)
        if chart.acc.childCount != 0:
            raise Failure(f"the chart's picture has {chart.acc.childCount} children on the bus, not none")
        chips = self.chips()
        total = sum(n for _, _, n in chips)
        if total != width * height:
            raise Failure(f"the chips count {total} stitches on a {width} x {height} chart: {chips}")
        # The PNG photo's white border: 8 columns and 6 rows of the 80-wide chart (a JPEG's
        # edges blur into the field).
        white = [n for code, name, n in chips if code == "BLANC"]
        if self.lossless_photo and white != [8 * height + 6 * (width - 8)]:
            raise Failure(f"the white thread counts {white}, expected {8 * height + 6 * (width - 8)}")
        log(f"chips: {chips[:3]} ... ({len(chips)})")

    def step_huge_chart(self):
        """A chart file of 1000 × 1000 stitches opens; Fit shows it whole; a fill and its undo show
        at once; the keyboard's square is told to screen readers, its column, row and thread."""
        path = os.path.join(self.pictures, "grande.oxs")
        threads = [("DMC 310", "Black", "000000"), ("DMC 3865", "Winter White", "F9F7F1"), ("DMC 321", "Red", "C72B3B")]
        write_chart_oxs(path, 1000, 1000, threads,
                        lambda x, y: 2 if 450 <= x < 550 and 450 <= y < 550 else (0 if x < 500 else 1))
        self.program.press("the Open Chart button", text=self.t["openChart"])
        started = []
        self.open_in_dialog(self.t["chartOpenTitle"], path, at_return=lambda: started.append(time.monotonic()))
        self.page.wait("the 1000 × 1000 chart", role="image", pattern=r" 1000 × 1000 ", timeout=60)
        log(f"1000 x 1000 chart file shown {time.monotonic() - started[0]:.1f} s after Return")
        self.program.press("the Fit button", text=self.t["fit"])

        # Whole: a square picture inside its frame, black on the left, white on the right, red in
        # the middle.
        def whole(view):
            left, top, right, bottom = view.box
            side = right - left
            if side < 300 or abs((bottom - top) - side) > 2:
                return False
            mid = (top + bottom) // 2
            at = lambda fx: view.shot.pixel(left + int(side * fx), mid)  # noqa: E731
            return near(at(0.2), (0, 0, 0), 30) and near(at(0.8), (249, 247, 241), 30) and near(at(0.5), (199, 43, 59), 40)

        view = self.wait_chart("the whole 1000 × 1000 chart in its box", whole, timeout=30)
        left, top, right, bottom = view.box
        point = (left + (right - left) // 5, (top + bottom) // 2)
        # The red picked from its square in the middle, then a fill of the black half: it turns red
        # at once, and back with Ctrl+Z.
        self.desktop.activate(self.program.window)
        self.desktop.key("i")
        self.desktop.click((left + right) // 2, (top + bottom) // 2)
        wait_for("the red chosen", lambda: self.chip_button("321") is not None and
                 self.chip_button("321").getState().contains(pyatspi.STATE_PRESSED), timeout=10)
        self.desktop.key("f")
        self.desktop.click(*point)
        self.wait_chart("the fill on screen", lambda v: near(v.shot.pixel(*point), (199, 43, 59), 40), timeout=15)
        self.desktop.key("ctrl+z")
        self.wait_chart("the fill undone on screen", lambda v: near(v.shot.pixel(*point), (0, 0, 0), 30), timeout=15)
        # The keyboard's square, told politely as it moves.
        button = self.page.wait("the Save Chart button", role="push button", text=self.t["saveChart"])
        button.acc.queryComponent().grabFocus()
        wait_for("the focus on Save Chart", lambda: self.page.focused("push button", self.t["saveChart"]), timeout=5)
        self.desktop.key("Tab", "Tab", "Tab", "Tab", "Right", "Right", "Down")  # past Save Chart As
        said = self.t["squareAt"].format(col=2, row=2, thread="310 Black")
        wait_for(f"the screen reader told {said!r}", lambda: said in self.page.live_texts("status bar"), timeout=15)
        rss = web_process_rss(self.program.process.pid)
        log(f"web process with the 1000 x 1000 chart: {rss // 1024} MB")

    def step_tall_picture(self):
        """A picture of 10 × 1048 pixels would make a chart of 80 × 8384 stitches: the page says
        so, with the size and the limit, draws no chart, and its process stays small."""
        tall = os.path.join(self.pictures, "alta.png")
        write_png(tall, 10, 1048, lambda x, y: (200, 40 + y % 160, 90))
        self.choose_in_open_dialog(tall)
        wait_for("the notice of a chart too large", lambda: self.t["tooLarge"] in self.page.live_texts("notification"), timeout=30)
        self.page.wait("the chart box still empty", role="paragraph", text=self.t["waitingImage"])
        if self.chart().present:
            raise Failure("a chart shows for the tall picture")
        rss = web_process_rss(self.program.process.pid)
        log(f"web process: {rss // 1024} MB")
        if rss > 500 * 1024:
            raise Failure(f"the web process holds {rss // 1024} MB after the tall picture")
        self.dismiss_notices()

    def step_small_window(self):
        """On a laptop's screen (1024 × 700) no control overlaps another, leaves the window or
        lies under the corner button; a 240-character name, quoted to its first 100 characters,
        keeps to its notice's line with the × on screen; a name with a right-to-left override reads as it is, the override as its code."""
        long_name = "bordado-da-vovo-" * 14 + "pontinhos-ok.jpg"
        self.save_through_dialog(f"/proc/{long_name}", saved=False)
        sentence, reason = self.expect_failure_notice(self.t["noticeSaveFailed"])
        # An error quotes at most 100 characters of a path it was given, then "…".
        quoted = f"/proc/{long_name}"[:100] + "\u2026"
        if quoted not in reason:
            raise Failure(f"the notice's reason {reason!r} does not hold {quoted!r}")
        self.settled_screen()
        self.desktop.save_screenshot(os.path.join(self.out, "small-window.png"))
        width = Desktop.SCREEN[0]
        controls = [n for n in self.page.nodes() if n.role in ("push button", "combo box", "slider") and n.box[2] > 0]
        faults = []
        for n in controls:
            x, y, w, h = n.box
            if x < 0 or x + w > width:
                faults.append(f"{n.text!r} leaves the window at {n.box}")
        for i, a in enumerate(controls):
            for b in controls[i + 1 :]:
                if _overlap(a.box, b.box):
                    faults.append(f"{a.text!r} {a.box} overlaps {b.text!r} {b.box}")
        if faults:
            raise Failure("; ".join(faults))
        self.dismiss_notices()
        target = os.path.join(self.saved, "fatura\u202egpj.jpg")
        self.program.press("the save button", text=self.t["saveBtn"])
        self.wait_dialog_keys(SAVE_TITLE)
        self.desktop.key("ctrl+a")
        self.desktop.type(os.path.join(self.saved, "fatura"))
        # xdotool cannot type a format character; GTK's own entry takes it by its code.
        self.desktop.key("ctrl+shift+u")
        self.desktop.type("202e")
        self.desktop.key("space")
        self.desktop.type("gpj.jpg")
        wait_for("the name with its format character", lambda: self.page.dialog_entry(SAVE_TITLE) == target, timeout=15)
        self.desktop.key("Return")
        self.wait_dialog_closed(SAVE_TITLE)
        self.expect_saved_notice("fatura\\u202Egpj.jpg")
        wait_for(f"{target} to be written whole", lambda: _complete_jpeg(target), timeout=30)

    def step_names(self):
        """A screen reader hears each drop-down by what it chooses and the language button by
        what a press does."""
        for key in ("paperLabel", "styleLabel"):
            if self.page.find(role="combo box", text=self.t[key]) is None:
                names = [n.text for n in self.page.nodes() if n.role == "combo box"]
                raise Failure(f"no drop-down named {self.t[key]!r}: {names}")
        if self.page.find(role="push button", text=self.t["toggle"]) is None:
            raise Failure(f"no button named {self.t['toggle']!r}")

    def step_chart_keys(self):
        """Tab from Save Chart reaches Save Chart As, the tool bar, Details, then the chart's box; Page Down, Ctrl+End
        and Ctrl+Home scroll the chart in it (the arrows move the editing square)."""
        # The photo's white band at the chart's start: 8 columns and 6 rows (a JPEG's edge may
        # blur one of them into the field).
        start = _white_start(self.wait_chart("the chart's start in view", lambda v: min(_white_start(v)) >= 5))
        button = self.page.wait("the Save Chart button", role="push button", text=self.t["saveChart"])
        button.acc.queryComponent().grabFocus()
        wait_for("the focus on Save Chart", lambda: self.page.focused("push button", self.t["saveChart"]), timeout=5)
        self.desktop.key("Tab", "Tab", "Tab", "Tab")  # Save Chart As, the tool bar, Details, the chart's box
        self.desktop.key("Next")
        self.wait_chart("the chart scrolled down by Page Down", lambda v: _white_start(v)[1] == 0)
        self.desktop.key("ctrl+End")
        self.wait_chart("the chart scrolled to its end by Ctrl+End", lambda v: _white_start(v) == (0, 0))
        self.desktop.key("ctrl+Home")
        self.wait_chart("the chart back at its start", lambda v: _white_start(v) == start)

    def step_fit(self):
        """Fit sets the largest zoom at which the whole chart shows in its box."""
        label = self.slider_label("zoomPoint")
        self.program.press("the Fit button", text=self.t["fit"])
        wait_for("the zoom to change", lambda: self.program.slider_value(label) != 10, timeout=10)
        zoom = self.program.slider_value(label)
        rows = chart_height(self.chart_columns)
        view = self.wait_chart(
            f"all {self.chart_columns} × {rows} stitches in view",
            lambda v: v.columns_and_square() == (self.chart_columns, zoom) and v.rows() == rows,
            timeout=20,
        )
        log(f"Fit: zoom {zoom}, the chart {view.box[2] - view.box[0]} × {view.box[3] - view.box[1]} px")
        # Back to 10 for the steps that follow.
        self.choose_zoom(10)

    def step_about_escape(self):
        """Escape closes the About panel and the keyboard is back on its button."""
        self.program.press("the About button", text=self.t["aboutBtn"])
        self.page.wait("the About heading", role="heading", text=self.t["aboutTitle"])
        self.desktop.key("Escape")
        self.page.wait_gone("the About panel to close with Escape", role="heading", text=self.t["aboutTitle"])
        wait_for("the focus back on the About button", lambda: self.page.focused("push button", self.t["aboutBtn"]), timeout=10)

    def step_about(self):
        """The About panel opens; its buttons and the dark layer leave it open; × closes it."""
        self.program.press("the About button", text=self.t["aboutBtn"])
        self.page.wait("the About heading", role="heading", text=self.t["aboutTitle"])
        items = [n.text for n in self.page.nodes() if n.role == "list item"]
        titles = self.t["instrTitles"]
        if len(items) != 6 or any(not item.lstrip("0123456789. ").startswith(f"{title} —") for item, title in zip(items, titles)):
            raise Failure(f"the About panel's six steps read {items}")
        opened = len(self.desktop.opened_addresses())
        for what, button in (
            ("github", dict(text="GitHub")),
            ("privacy", dict(text=self.t["privacy"])),
            ("donate", dict(pattern=re.escape(self.t["donate"]) + "$")),
        ):
            self.program.press(f"the {what} button", **button)
            opened += 1
            addresses = wait_for(
                f"the {what} address to reach the browser",
                lambda: len(self.desktop.opened_addresses()) >= opened and self.desktop.opened_addresses(),
                timeout=15,
            )
            time.sleep(0.5)
            if self.page.find(role="heading", text=self.t["aboutTitle"]) is None:
                raise Failure(f"the {what} button closed the About panel")
            if not addresses[-1].startswith("https://"):
                raise Failure(f"the {what} button opened {addresses[-1]!r}")
        if not self.desktop.opened_addresses()[-2].endswith("#privacy"):
            raise Failure("the privacy button does not open the project page's #privacy section")
        self.desktop.click(40, Desktop.SCREEN[1] - 40)
        time.sleep(0.5)
        if self.page.find(role="heading", text=self.t["aboutTitle"]) is None:
            raise Failure("a press on the dark layer closed the About panel")
        self.program.press("the close button", text=self.t["close"])
        self.page.wait_gone("the About panel to close", role="heading", text=self.t["aboutTitle"])
        self.step_about_escape()

    def step_toggle_language(self):
        """The toggle switches every text and nothing else; pressing it again switches back."""
        palette = self.palette()
        for lang in (OTHER[self.lang], self.lang):
            current = TEXTS[OTHER[lang]]["toggle"]
            self.program.press("the language toggle", text=current)
            self.page.wait("the toggle to switch", role="push button", text=TEXTS[lang]["toggle"])
            self.expect_language(lang, photo=True)
            t = TEXTS[lang]
            heading = f"{t['paletteUsed']} ({palette[0]} {t['colors']})"
            if self.page.find(role="heading", text=heading) is None:
                raise Failure(f"the palette heading does not read {heading!r}")
        if self.chart().columns_and_square()[0] != self.chart_columns:
            raise Failure("the language toggle changed the chart")

    def step_paper_a3_save(self):
        """A3 chosen in the paper selector: the saved JPEG has the A3 cell size."""
        selector, chosen = self.combo(self.t["paperLabel"])
        if chosen != self.t["paperA4"]:
            raise Failure(f"the paper selector shows {chosen!r}, not A4")
        selector.acc.queryComponent().grabFocus()
        wait_for("the keyboard on the paper selector", lambda: selector.acc.getState().contains(pyatspi.STATE_FOCUSED), timeout=5)
        self.desktop.key("Down")
        wait_for("A3 in the paper selector", lambda: self.combo(self.t["paperLabel"])[1] == self.t["paperA3"], timeout=10)
        self.desktop.key("Escape")
        self.paper = "a3"
        target = os.path.join(self.saved, "a3.jpg")
        self.save_through_dialog(target)
        width, height = self.chart_columns, chart_height(self.chart_columns)
        self.check_export(target, width, height, cell_size("A3", width, height))

    def save_pdf(self, style, name):
        """Saves the PDF pattern in `style` under `name` typed in the dialog; it must be the
        command line's pattern of the same photo and settings, byte for byte."""
        if style == "bw":
            selector, chosen = self.combo(self.t["styleLabel"])
            if chosen != self.t["styleColor"]:
                raise Failure(f"the style choice shows {chosen!r}, not colour")
            selector.acc.queryComponent().grabFocus()
            wait_for("the keyboard on the style choice", lambda: selector.acc.getState().contains(pyatspi.STATE_FOCUSED), timeout=5)
            self.desktop.key("Down")
            wait_for("symbols only chosen", lambda: self.combo(self.t["styleLabel"])[1] == self.t["styleBw"], timeout=10)
            self.desktop.key("Escape")
        target = os.path.join(self.saved, name)
        self.name_in_save_dialog("the Save PDF button", self.t["savePdf"], target, title=self.t["pdfTitle"])
        self.wait_dialog_closed(self.t["pdfTitle"])
        self.page.wait("the Save PDF button back at rest", role="push button", text=self.t["savePdf"], timeout=60)
        wait_for(f"{target} to be written whole", lambda: _complete_pdf(target), timeout=30)
        others = sorted(n for n in os.listdir(self.saved) if n.startswith(name))
        if others != [name]:
            raise Failure(f"saving as {name!r} left {others} in the folder")
        expected = os.path.join(self.work, "expected.pdf")
        # The window's Save PDF writes the pattern in the page's language.
        command = [self.args.chart, "pattern", "--width", str(self.chart_columns), "--colors",
                   str(self.colours), "--paper", self.paper, "--lang", self.lang] + (["--bw"] if style == "bw" else [])
        subprocess.run(command + [self.photo, expected], check=True)
        with open(target, "rb") as a, open(expected, "rb") as b:
            if a.read() != b.read():
                raise Failure(f"the window's {name} differs from `{' '.join(command)}`'s pattern")

    def step_save_pdf_colour(self):
        """Save PDF in colour writes the pattern under the exact name typed, as the command line makes it."""
        self.save_pdf("color", "padrao sem extensao")

    def step_save_pdf_bw(self):
        """Save PDF in symbols only writes the command line's black-and-white pattern."""
        self.save_pdf("bw", "pattern.pdf")

    def step_chart_reach(self):
        """A chart wider and taller than its box shows its first column and row when it arrives,
        and scrolls back to them after the stitcher has looked elsewhere."""
        view = self.chart()
        left, top, right, bottom = view.box
        if right - left < 600 or bottom - top < 400:
            raise Failure(f"the chart at zoom 10 fills only {view.box}; expected it to overflow the box")
        self._check_chart_start(view, "as the chart arrived")
        # Scroll away and back as a stitcher would: wheel down and right, then up and left.
        self.desktop.xdotool("mousemove", (left + right) // 2, (top + bottom) // 2, "sleep", 0.2)
        for button in (5, 7, 4, 6):
            self.desktop.xdotool("click", "--repeat", 20, "--delay", 30, button)
        # A busy engine may take a moment to paint the scrolled rows; their start must show.
        try:
            self.wait_chart("the chart's start after scrolling back", lambda v: _white_start(v) == (8, 6), timeout=20)
        except Failure:
            self._check_chart_start(self.chart(), "after scrolling back")

    def _check_chart_start(self, view, when):
        # The photo's white border is 8 stitches wide on the left and 6 rows high at the top.
        white, white_rows = _white_start(view)
        if (white, white_rows) != (8, 6):
            raise Failure(
                f"{when}, the chart's visible edge shows {white} of the 8 white columns and "
                f"{white_rows} of the 6 white rows: its start lies out of sight"
            )

    def step_big_chart(self):
        """Width 200 brings the chart of 200 stitches across; a zoom change redraws it at once."""
        png = os.path.join(self.pictures, "foto.png")
        write_photo_png(png)
        self.open_photo(png)
        self.focus_slider(self.slider_label("sizePoints"))
        self.desktop.key("End")
        # The photo's white band is a tenth of its width: 20 stitches at width 200, and 15 rows.
        big = (PHOTO_SIZE[0] // 10, chart_height(200) // 10)
        view = self.wait_chart("the chart 200 stitches wide", lambda v: _white_start(v) == big, timeout=120)
        if self.program.slider_value(self.slider_label("sizePoints")) != 200:
            raise Failure("the width slider is not at 200")
        if view.columns_and_square()[1] != 10:
            raise Failure(f"the 200-wide chart's squares are {view.columns_and_square()[1]} px at zoom 10")
        # 200 columns need 1017 px at 4 px squares, more than the box has: Fit goes below them,
        # squares edge to edge, and the whole chart shows, its frame as wide as 4 : 3 allows.
        self.program.press("the Fit button", text=self.t["fit"])
        wait_for("Fit below 4 px", lambda: self.program.slider_value(self.slider_label("zoomPoint")) < 4)

        def whole(view):
            left, top, right, bottom = view.box
            inner = (right - left - 18, bottom - top - 18)
            return inner[0] > 200 and abs(inner[0] * 150 - inner[1] * 200) <= 2 * 200

        self.wait_chart("the whole 200-wide chart", whole)
        self.choose_zoom(10, timeout=60)
        self.focus_slider(self.slider_label("zoomPoint"))
        self.desktop.key("Home", "Right", "Right", "Right")
        view = self.wait_chart(
            "the 200-wide chart at 4 px squares",
            lambda v: v.columns_and_square()[1] == 4 and _white_start(v) == big,
            timeout=60,
        )
        columns = view.columns_and_square()[0]
        box_width = view.box[2] - view.box[0]
        # 4 px squares and 1 px gaps: the box shows as many columns as its width allows.
        if columns < min(200, (box_width - 20) // 5):
            raise Failure(f"at 4 px the chart shows {columns} columns in {box_width} px")

    def step_readme_shot(self):
        """A small picture of the window with a chart, for the README (only when asked)."""
        if not self.args.screenshot:
            return
        scene = os.path.join(self.pictures, "paisagem.png")
        write_scene_png(scene)
        self.choose_in_open_dialog(scene)
        self.wait_chart("the landscape's chart", lambda v: (v.shot.pixel(*v.box[:2]) and True))
        self.wait_still()
        full = os.path.join(self.work, "window.png")
        self.desktop.save_screenshot(full)
        subprocess.run(
            ["convert", full, "-resize", "800x", "+dither", "-colors", "128", self.args.screenshot], check=True
        )

    def step_close(self):
        """Closing the window ends the process with status 0."""
        self.desktop.activate(self.program.window)
        self.desktop.key("alt+F4")
        status = self.program.wait_exit(15)
        if status != 0:
            raise Failure(f"the program ended with status {status} after its window closed")
        if any(line.startswith("Error:") for line in self.program.stderr_text().splitlines()):
            raise Failure(f"closing the window reported {self.program.stderr_text()!r}")

    def chart_on_screen(self):
        """The chart as the stitcher sees it: its size and threads as read aloud, its squares
        across the box and their size, and the pixels of its grid's top left corner."""
        view = self.chart()
        left, top, right, bottom = view.box
        stride = view.shot.width * 3
        # The grid's top left corner, which shows whatever the notices above the page push down.
        right, bottom = min(right, left + 399), min(bottom, top + 249)
        pixels = b"".join(view.shot.data[y * stride + left * 3 : y * stride + (right + 1) * 3] for y in range(top, bottom + 1))
        return {"size": self.chart_size(), "columns": view.columns_and_square(), "chips": self.chips(), "pixels": pixels,
                "crop": (right - left + 1, bottom - top + 1)}

    def chart_size(self):
        """(stitches across, rows) as the chart's picture is read aloud, or None."""
        image = self.page.find(role="image", pattern=r"\d+ × \d+")
        match = image and re.search(r"(\d+) × ([\d.,]+)", image.text)
        return match and (int(match.group(1)), int(re.sub(r"[.,]", "", match.group(2))))

    def save_chart_file(self, target, press, title="chartSaveTitle"):
        """Starts a save of the chart file with `press`, names it `target` in the dialog (titled
        in the page's language, its buttons too), and waits for the file and the page's
        confirmation."""
        press()
        self.wait_dialog(self.t[title])
        self.expect_dialog_buttons(self.t[title], "saveButtons")
        self.name_in_dialog(self.t[title], target)
        self.wait_dialog_closed(self.t[title])
        self.expect_saved_notice(os.path.basename(target))
        with open(target, encoding="utf-8") as f:
            return f.read()

    def expect_dialog_buttons(self, title, kind):
        """The dialog titled `title` has its own buttons (TEXTS' `kind`) in the page's language."""
        pattern = re.compile(title)
        seen = set()

        def buttons():
            app = self.page.application()
            found = set()
            for i in range(app.childCount if app else 0):
                frame = app.getChildAtIndex(i)
                if frame is None or not pattern.search(frame.name or ""):
                    continue
                stack = [(frame, 0)]
                while stack:
                    acc, depth = stack.pop()
                    if acc.getRole() == pyatspi.ROLE_PUSH_BUTTON and acc.name:
                        found.add(acc.name)
                    if depth < 30:
                        stack.extend((acc.getChildAtIndex(k), depth + 1) for k in range(acc.childCount))
            seen.clear()
            seen.update(found)
            return found if self.t[kind] <= found else None

        try:
            wait_for(f"the buttons {sorted(self.t[kind])} on {title}", buttons, timeout=10)
        except Failure:
            raise Failure(f"the dialog {title} shows the buttons {sorted(seen)}, not {sorted(self.t[kind])}")

    def step_save_chart_in_pause(self):
        """Save Chart pressed within the pause after a width change saves the chart on screen;
        Ctrl+S then writes the chart on screen into that file again without a dialog, and Save As
        asks for another."""
        label = self.slider_label("sizePoints")
        self.dismiss_notices()
        self.shown_chart = self.chart_on_screen()
        columns = self.shown_chart["size"][0]
        button = self.page.wait("the Save Chart button", role="push button", text=self.t["saveChart"])
        self.focus_slider(label)
        target = os.path.join(self.saved, "grafico.oxs")

        def press():
            # The slider's step and the press, well inside the half second the page waits.
            self.desktop.key("Right")
            self.program.click(button)

        text = self.save_chart_file(target, press)
        width = re.search(r'chartwidth="(\d+)"', text)
        if width is None or int(width.group(1)) != columns:
            raise Failure(f"the chart file is {width and width.group(1)} stitches wide, not the {columns} on screen")
        stitches = sum(n for _, _, n in self.shown_chart["chips"])
        if text.count("<stitch ") != stitches:
            raise Failure(f"the chart file holds {text.count('<stitch ')} stitches, the chart on screen {stitches}")
        # The new width arrives after the pause, and Ctrl+S writes it into the same file, without
        # a dialog.
        wait_for("the chart one stitch wider", lambda: (self.chart_size() or (0,))[0] == columns + 1, timeout=20)
        written = os.stat(target).st_mtime_ns
        self.dismiss_notices()
        self.desktop.key("ctrl+s")
        wait_for(f"{target} written again", lambda: os.stat(target).st_mtime_ns != written, timeout=30, interval=0.05)
        if self.desktop.windows(self.t["chartSaveTitle"]) or self.desktop.windows(self.t["chartSaveAsTitle"]):
            raise Failure("Ctrl+S asked where to save a chart that has its file")
        self.expect_saved_notice(os.path.basename(target))
        with open(target, encoding="utf-8") as f:
            if f'chartwidth="{columns + 1}"' not in f.read():
                raise Failure("Ctrl+S did not save the chart on screen in its file")
        self.shown_chart = self.chart_on_screen()  # what the file holds now
        # Save As always asks, and the chart then belongs to the new file.
        wider = os.path.join(self.saved, "mais largo.oxs")
        text = self.save_chart_file(wider, lambda: self.desktop.key("ctrl+shift+s"), title="chartSaveAsTitle")
        if f'chartwidth="{columns + 1}"' not in text:
            raise Failure("Save As did not save the chart on screen")

    def step_open_chart(self):
        """The chart file saved opens as the same chart, without a photo; the window names it;
        the controls that make a chart from a photo wait, saying why; Open Photo starts anew."""
        self.program.press("the Open Chart button", text=self.t["openChart"])
        self.wait_dialog(self.t["chartOpenTitle"])
        self.expect_dialog_buttons(self.t["chartOpenTitle"], "openButtons")
        self.open_in_dialog(self.t["chartOpenTitle"], os.path.join(self.saved, "grafico.oxs"))
        self.page.wait("the photo's place empty", role="paragraph", text=self.t["noImage"], timeout=20)
        wanted = self.shown_chart
        try:
            # The same size, threads and counts, and the same squares (the engine may draw the
            # thick lines' joins a shade apart from one paint to the next).
            # The same threads and counts, listed in the key's order.
            def same(seen):
                return all(seen[k] == wanted[k] for k in ("size", "columns", "crop")) and \
                    seen["chips"] == key_ordered(wanted["chips"]) and \
                    changed_pixels(wanted["pixels"], seen["pixels"], tolerance=40, step=1) < 0.01

            wait_for("the saved chart on screen", lambda: same(self.chart_on_screen()), timeout=20, interval=0.5)
        except Failure:
            seen = self.chart_on_screen()
            differ = {k: (seen[k], wanted[k]) for k in wanted if k not in ("pixels", "chips") and seen[k] != wanted[k]}
            if seen["chips"] != key_ordered(wanted["chips"]):
                differ["chips"] = (seen["chips"], key_ordered(wanted["chips"]))
            if seen["pixels"] != wanted["pixels"]:
                differ["pixels"] = changed_pixels(wanted["pixels"], seen["pixels"], tolerance=40, step=1)
                os.makedirs(self.failures, exist_ok=True)
                for name, shown in (("saved", wanted), ("opened", seen)):
                    w, h = shown["crop"]
                    subprocess.run(["convert", "-size", f"{w}x{h}", "-depth", "8", "rgb:-",
                                    os.path.join(self.failures, f"{self.lang}-chart-{name}.png")],
                                   input=shown["pixels"], check=False)
            raise Failure(f"the chart opened is not the one saved: (seen, saved) {differ}")
        name = subprocess.run(["xdotool", "getwindowname", str(self.program.window)], capture_output=True, text=True).stdout.strip()
        if name != "\u2068grafico.oxs\u2069 — tramelia":
            raise Failure(f"the window is titled {name!r}, not by its chart file")
        self.page.wait("the reason the photo's controls wait", role="paragraph", text=self.t["fromChartFile"])
        # The greyed width is the chart's own (saved one stitch wider), not the photo's choice.
        opened_width = self.program.slider_value(self.slider_label("sizePoints"))
        if opened_width != wanted["size"][0]:
            raise Failure(f"the width slider shows {opened_width} for a chart {wanted['size'][0]} wide")
        for key in ("sizePoints", "qtyColors"):
            if self.program.slider(self.slider_label(key)).acc.getState().contains(pyatspi.STATE_ENABLED):
                raise Failure(f"the slider {self.t[key]!r} can still be moved for a chart file")
        self.page.wait("the open button to read openPhoto", role="push button", text=self.t["openPhoto"])
        self.open_photo(self.photo)
        self.chart_columns = self.program.slider_value(self.slider_label("sizePoints"))
        if not self.program.slider(self.slider_label("sizePoints")).acc.getState().contains(pyatspi.STATE_ENABLED):
            raise Failure("the width slider stays off with a photo open")

    def chip_button(self, code):
        """The button that chooses the thread `code` (a toggle button inside its chip), or None."""
        pattern = rf"^{re.escape(self.t['paletteUsed'])} \(\d+ {self.t['colors']}\)$"
        heading = self.page.find(role="heading", pattern=pattern)
        if heading is None:
            return None
        chip_list = _list_after(heading)
        if chip_list is None:
            return None
        for i in range(chip_list.childCount):
            chip = chip_list.getChildAtIndex(i)
            button = chip.getChildAtIndex(0) if chip.childCount else None
            if button is not None and (button.name or "").split()[:1] == [code]:
                return button
        return None

    def window_title(self):
        return subprocess.run(["xdotool", "getwindowname", str(self.program.window)], capture_output=True,
                              text=True).stdout.strip()

    def step_edit(self):
        """With the keyboard alone: three stitches painted in another thread, the white background
        erased with one key, undone and redone, the counts following; the chart file saved holds
        the edits; a width change after an edit asks first, and Cancel keeps the edits; a thread
        added from the whole range fills the erased background, and the PDF's key lists the edited
        threads."""
        chips = {code: n for code, _, n in self.chips()}
        names = {code: name for code, name, _ in self.chips()}
        white = chips["BLANC"]
        other = next(code for code in chips if code != "BLANC")
        # Another thread chosen on its chip, then Tab from Save Chart past the tool bar and Details.
        chip = wait_for(f"the {other} chip", lambda: self.chip_button(other), timeout=10)
        chip.queryComponent().grabFocus()
        wait_for(f"the focus on the {other} chip", lambda: chip.getState().contains(pyatspi.STATE_FOCUSED), timeout=5)
        self.desktop.key("space")
        wait_for(f"{other} chosen", lambda: chip.getState().contains(pyatspi.STATE_PRESSED)
                 or chip.getState().contains(pyatspi.STATE_CHECKED), timeout=5)
        button = self.page.wait("the Save Chart button", role="push button", text=self.t["saveChart"])
        button.acc.queryComponent().grabFocus()
        wait_for("the focus on Save Chart", lambda: self.page.focused("push button", self.t["saveChart"]), timeout=5)
        self.desktop.key("Tab", "Tab", "Tab", "Tab")
        # The first arrow puts the square on the top left stitch: three of the white border painted.
        self.desktop.key("Right", "space", "Right", "space", "Right", "space", delay=150)
        wait_for("three stitches painted", lambda: {c: n for c, _, n in self.chips()}.get("BLANC") == white - 3, timeout=10)
        after = {c: n for c, _, n in self.chips()}
        if after[other] != chips[other] + 3:
            raise Failure(f"{other} counts {after[other]} after three stitches, not {chips[other] + 3}")
        painted = self.t["painted"].format(thread=f"{other} {names[other]}")
        self.page.wait(f"the status {painted!r}", role="status bar", text=painted, timeout=10)
        if not self.window_title().startswith("• "):
            raise Failure(f"the window's title {self.window_title()!r} has no mark for the unsaved edits")
        # The eraser with Shift takes the white area under the square, one row down.
        self.desktop.key("e", "Down", "shift+space", delay=150)
        def blanc():
            return {c: n for c, _, n in self.chips()}.get("BLANC", 0)

        wait_for("the white background erased", lambda: blanc() < white - 3, timeout=10)
        left = blanc()  # white stitches elsewhere than the border, if the few threads gave some
        erased = self.t["erased"].format(n=f"{white - 3 - left:,}".replace(",", "." if self.lang == "pt" else ","))
        self.page.wait(f"the status {erased!r}", role="status bar", text=erased, timeout=10)
        self.desktop.key("ctrl+z")
        wait_for("the erase undone", lambda: blanc() == white - 3, timeout=10)
        self.desktop.key("ctrl+y")
        wait_for("the erase redone", lambda: blanc() == left, timeout=10)
        stitches = sum(n for _, _, n in self.chips())
        target = os.path.join(self.saved, "editado.oxs")
        text = self.save_chart_file(target, lambda: self.desktop.key("ctrl+s"))
        if text.count("<stitch ") != stitches:
            raise Failure(f"the chart file holds {text.count('<stitch ')} stitches, the edited chart {stitches}")
        wait_for("the title without its mark", lambda: not self.window_title().startswith("• "), timeout=10)
        # Undone once more, the chart is edited again: a width change asks, and Cancel keeps it.
        self.desktop.key("ctrl+z")
        wait_for("the erase undone", lambda: blanc() == white - 3, timeout=10)
        edited = self.chips()
        label = self.slider_label("sizePoints")
        width = self.program.slider_value(label)
        self.focus_slider(label)
        self.desktop.key("Right")
        self.page.wait("the question", role="heading", text=self.t["replaceEdited"], timeout=10)
        self.program.press("Cancel", text=self.t["answerCancel"])
        self.page.wait_gone("the question to go", role="heading", text=self.t["replaceEdited"])
        time.sleep(1)  # longer than the settle pause: no conversion may start
        if self.program.slider_value(label) != width or self.chips() != edited:
            raise Failure("Cancel did not keep the edited chart and its width")
        # Redone, the chart is the one saved again: nothing left unsaved.
        self.desktop.key("ctrl+y")
        wait_for("the title without its mark", lambda: not self.window_title().startswith("• "), timeout=10)
        self.add_thread_and_print()

    def add_thread_and_print(self):
        """A thread the chart does not use, found in the whole range with the keyboard, fills the
        erased background; the PDF saved then keys exactly the threads of the edited chart."""
        have = {code for code, _, _ in self.chips()}
        code = next(c for c in ("413", "3865", "150") if c not in have)
        add = self.page.wait("the Add thread button", role="push button", text=self.t["addThread"])
        add.acc.queryComponent().grabFocus()
        wait_for("the focus on Add thread", lambda: self.page.focused("push button", self.t["addThread"]), timeout=5)
        self.desktop.key("space")
        self.page.wait("the thread search", role="combo box", text=self.t["addThreadSearch"], timeout=10)
        self.page.wait_gone("the whole range read", role="paragraph", text=self.t["addThreadLoading"], timeout=20)
        self.desktop.type(code)
        self.desktop.key("Return")
        chip = wait_for(f"the {code} chip", lambda: self.chip_button(code), timeout=10)
        wait_for(f"{code} chosen", lambda: chip.getState().contains(pyatspi.STATE_PRESSED)
                 or chip.getState().contains(pyatspi.STATE_CHECKED), timeout=5)
        name = next(n for c, n, count in self.chips() if c == code and count == 0)
        # Tab from Save Chart past the tool bar and Details to the chart, where the square still
        # is, on the erased background: the fill covers all of that bare fabric with the thread.
        before = {c: n for c, _, n in self.chips()}
        button = self.page.wait("the Save Chart button", role="push button", text=self.t["saveChart"])
        button.acc.queryComponent().grabFocus()
        wait_for("the focus on Save Chart", lambda: self.page.focused("push button", self.t["saveChart"]), timeout=5)
        self.desktop.key("Tab", "Tab", "Tab", "Tab")
        self.desktop.key("f", "space", delay=150)
        filled = wait_for(f"the background filled with {code}",
                          lambda: next((n for c, _, n in self.chips() if c == code and n > 1), None), timeout=10)
        said = self.t["filled"].format(n=f"{filled:,}".replace(",", "." if self.lang == "pt" else ","),
                                       thread=f"{code} {name}")
        self.page.wait(f"the status {said!r}", role="status bar", text=said, timeout=10)
        chips = self.chips()
        if {c: n for c, _, n in chips} != {**before, code: filled}:
            raise Failure(f"after the fill in {code} the chips read {chips}, before it {before}")
        target = os.path.join(self.saved, "editado.pdf")
        self.name_in_save_dialog("the Save PDF button", self.t["savePdf"], target, title=self.t["pdfTitle"])
        self.wait_dialog_closed(self.t["pdfTitle"])
        self.page.wait("the Save PDF button back at rest", role="push button", text=self.t["savePdf"], timeout=60)
        wait_for(f"{target} to be written whole", lambda: _complete_pdf(target), timeout=30)
        text = subprocess.run(["pdftotext", "-layout", target, "-"], capture_output=True, text=True, check=True).stdout
        keyed = {m.group(1) for m in re.finditer(r"\bDMC\s+(\S+)", text)}
        listed = {c for c, _, _ in chips}
        if keyed != listed:
            raise Failure(f"the PDF's key lists {sorted(keyed)}, the edited chart's threads are {sorted(listed)}")
        # Each row counts the stitches its chip counts: the added thread's one among them.
        for c, n, count in chips:
            if re.search(rf"\bDMC\s+{re.escape(c)}\s+{re.escape(n)}\s+{count}\s", text) is None:
                raise Failure(f"the PDF's key has no row of {c} {n} with {count} stitches")
        # Undone, the chart is the one saved in the chart file again.
        self.desktop.key("ctrl+z")
        wait_for("the title without its mark", lambda: not self.window_title().startswith("• "), timeout=10)

    def open_chart_file(self, path):
        self.program.press("the Open Chart button", text=self.t["openChart"])
        self.open_in_dialog(self.t["chartOpenTitle"], path)

    def chip_text(self, code):
        """The chip of thread `code` as a screen reader reads it, or None."""
        button = self.chip_button(code)
        return button and " ".join((button.name or "").split())

    def step_kinds(self):
        """A chart file with backstitch shows it (the screen differs from the same chart without
        it); a line drawn with the Backstitch tool and a knot placed with the keyboard are saved
        in the chart file on their thread, and reopen with it."""
        plain = os.path.join(self.saved, "casa sem contorno.oxs")
        outlined = os.path.join(self.saved, "casa.oxs")
        for path, lines in ((plain, ""), (outlined, KINDS_LINES)):
            with open(path, "w", encoding="utf-8") as f:
                f.write(KINDS_CHART.format(lines=lines))
        self.open_chart_file(plain)
        wait_for("the chart without backstitch", lambda: self.chart_size() == (20, 12), timeout=20)
        before = self.chart_on_screen()
        self.open_chart_file(outlined)
        black = wait_for("the black thread of the outline listed", lambda: self.chip_text("310"), timeout=20)
        if not black.endswith(self.t["outlineCounts"]):
            raise Failure(f"the outline's thread reads {black!r}")
        after = self.chart_on_screen()
        if changed_pixels(before["pixels"], after["pixels"], tolerance=40, step=1) == 0:
            raise Failure("the chart with backstitch looks the same as the chart without it")
        # The black chosen, the Backstitch tool, a drag along the block's bottom edge.
        chip = self.chip_button("310")
        chip.queryComponent().grabFocus()
        wait_for("the focus on the 310 chip", lambda: chip.getState().contains(pyatspi.STATE_FOCUSED), timeout=5)
        self.desktop.key("space", "b", delay=150)
        view = self.chart()
        left, top, _, _ = view.box
        _, square = view.columns_and_square()
        pitch = square + 1

        def at(x, y):
            return left + 9 + round(x * pitch), top + 9 + round(y * pitch)

        self.desktop.xdotool("mousemove", *at(4.2, 9.1), "sleep", 0.2, "mousedown", 1, "sleep", 0.1,
                             "mousemove", *at(9, 9.2), "sleep", 0.1, "mousemove", *at(15.8, 8.9), "sleep", 0.1,
                             "mouseup", 1)
        drawn = self.t["drawn"].format(thread="310 Black")
        self.page.wait(f"the status {drawn!r}", role="status bar", text=drawn, timeout=10)
        # The knot tool, the keyboard's square at (9, 5), Space.
        self.desktop.key("k")
        button = self.page.wait("the Save Chart button", role="push button", text=self.t["saveChart"])
        button.acc.queryComponent().grabFocus()
        wait_for("the focus on Save Chart", lambda: self.page.focused("push button", self.t["saveChart"]), timeout=5)
        self.desktop.key("Tab", "Tab", "Tab", "Tab")
        self.desktop.key("Right", *["Right"] * 9, *["Down"] * 5, "space", delay=60)
        made = self.t["knotMade"].format(thread="310 Black")
        self.page.wait(f"the status {made!r}", role="status bar", text=made, timeout=10)
        # Saved as another file: Ctrl+S would write the opened file itself.
        target = os.path.join(self.saved, "casa editada.oxs")
        text = self.save_chart_file(target, lambda: self.desktop.key("ctrl+shift+s"), title="chartSaveAsTitle")
        black = [e.get("index") for e in elements(text, "palette_item") if e.get("number") == "DMC 310"]
        lines = [e.get("palindex") for e in elements(text, "backstitch")]
        knots = [(e.get("x1"), e.get("y1"), e.get("palindex")) for e in elements(text, "object") if e.get("objecttype") == "knot"]
        if len(black) != 1 or lines != black * 3 or knots != [("9", "5", black[0])]:
            raise Failure(f"the saved chart's backstitches are on {lines}, its knots {knots}, 310 is {black}")
        self.open_chart_file(target)
        wait_for("the reopened chart's black thread with the drawn line and the knot",
                 lambda: (self.chip_text("310") or "").endswith(self.t["kindCounts"]), timeout=20)
        # The pencil and the photo's chart again, for the steps that follow.
        self.desktop.key("p")
        self.open_photo(self.photo)

    def step_sigterm(self):
        """SIGTERM prints the two lines and ends the program with status 0."""
        self.program.process.terminate()
        status = self.program.wait_exit(15)
        if status != 0:
            raise Failure(f"the program ended with status {status} after SIGTERM")
        err = self.program.stderr_text()
        lines = "\nCtrl+C detected. Shutting down...\n"
        if not (err == lines or err.endswith("\n" + lines)):
            raise Failure(f"after SIGTERM the error stream holds {err!r}, not an empty line and the notice")

    # Running ------------------------------------------------------------------------------

    def step_start_with_photo(self):
        """`tramelia PHOTO`, as a file manager's Open With starts it, opens the photo at once."""
        self.program = Program(self.args.program, self.desktop, self.work, self.environment(),
                               files=[self.photo]).start()
        name = f"\u2068{os.path.basename(self.photo)}\u2069 — tramelia"
        wait_for(f"the window titled {name!r}", lambda: self.window_title() == name, timeout=30)
        wait_for("the photo's chart", self.chart_size, timeout=30)
        self.page.wait("the open button to read changePhoto", role="push button", text=self.t["changePhoto"])

    def step_keys_panel(self):
        """F1 lists every key of the window and the chart in the page's language; Escape closes
        the list."""
        self.desktop.activate(self.program.window)
        self.desktop.key("F1")
        heading = self.page.wait("the keys panel", role="heading", text=self.t["keysTitle"], timeout=10)
        # Every word of the panel (its rows are terms and their descriptions).
        seen = []
        stack = [(heading.acc.parent, 0)]
        while stack:
            acc, depth = stack.pop()
            if acc is None:
                continue
            seen.append(own_text(acc) or "")
            if depth < 12:
                stack.extend((acc.getChildAtIndex(i), depth + 1) for i in range(acc.childCount))
        words = "\n".join(seen)
        missing = [k for k in ("Ctrl+O", "Ctrl+Shift+O", "Ctrl+Shift+S", "Ctrl+Q", "F1", "Shift+Space", self.t["keySaveAs"])
                   if k not in words]
        if missing:
            raise Failure(f"the keys panel leaves out {missing}")
        self.desktop.key("Escape")
        self.page.wait_gone("the keys panel to close", role="heading", text=self.t["keysTitle"])

    def step_long_status(self):
        """A long thread name chosen and a long status line after a fill leave the sliders where
        they were."""
        labels = [self.slider_label(k) for k in ("sizePoints", "qtyColors", "zoomPoint")]
        before = [self.program.slider(label).box for label in labels]
        add = self.page.wait("the Add thread button", role="push button", text=self.t["addThread"])
        add.acc.queryComponent().grabFocus()
        wait_for("the focus on Add thread", lambda: self.page.focused("push button", self.t["addThread"]), timeout=5)
        self.desktop.key("space")
        self.page.wait("the thread search", role="combo box", text=self.t["addThreadSearch"], timeout=10)
        self.page.wait_gone("the whole range read", role="paragraph", text=self.t["addThreadLoading"], timeout=20)
        self.desktop.type("158")
        self.desktop.key("Return")
        wait_for("the 158 chip", lambda: self.chip_button("158"), timeout=10)
        button = self.page.wait("the Save Chart As button", role="push button", text=self.t["saveChartAs"])
        button.acc.queryComponent().grabFocus()
        wait_for("the focus on Save Chart As", lambda: self.page.focused("push button", self.t["saveChartAs"]), timeout=5)
        self.desktop.key("Tab", "Tab", "Tab")
        self.desktop.key("f", "Right", "space", delay=150)
        wait_for("a fill with 158", lambda: any("158" in n.text for n in self.page.nodes() if n.role == "status bar"), timeout=10)
        after = [self.program.slider(label).box for label in labels]
        if after != before:
            raise Failure(f"the sliders moved from {before} to {after}")
        # Undone, nothing is left unsaved and the window closes without asking.
        self.desktop.key("ctrl+z")
        wait_for("the title without its mark", lambda: not self.window_title().startswith("• "), timeout=10)

    PLAN = {
        "pt": [
            "start", "read_empty", "cancel_open", "tall_picture", "open_png", "read_chart", "names", "chart_keys", "fit", "zoom",
            "width", "colours",
            "save_new", "save_pdf_colour", "save_over", "cancel_save", "about", "toggle_language", "damaged",
            "failed_save", "save_chart_in_pause", "open_chart", "edit", "kinds", "close",
            "start_with_photo", "keys_panel", "long_status", "close",
        ],
        "en": [
            "start", "read_empty", "open_jpeg", "read_chart", "names", "chart_keys", "fit", "paper_a3_save",
            "save_pdf_bw", "damaged",
            "failed_save", "about_escape", "chart_reach", "save_chart_in_pause", "open_chart", "edit", "kinds", "readme_shot",
            "big_chart", "huge_chart", "sigterm",
            "start_with_photo", "keys_panel", "long_status", "close",
        ],
    }

    # A laptop's screen, in one language: the window's layout and the notices' names.
    SMALL_PLAN = ["start", "open_png", "small_window", "close"]

    def run(self):
        failed = None
        plan = self.SMALL_PLAN if self.args.small else self.PLAN[self.lang]
        try:
            for name in plan:
                step = getattr(self, f"step_{name}")
                log(f"{self.lang}: {name} — {(step.__doc__ or '').strip()}")
                try:
                    step()
                except Exception as error:
                    failed = name
                    self.keep_evidence(name, error)
                    break
        finally:
            if self.program is not None:
                self.program.kill()
            self.desktop.stop()
        if failed:
            log(f"{self.lang}: FAILED at {failed}")
            return 1
        log(f"{self.lang}: every step passed")
        return 0

    def keep_evidence(self, name, error):
        os.makedirs(self.failures, exist_ok=True)
        stem = os.path.join(self.failures, f"{self.lang}-{name}")
        self.desktop.save_screenshot(stem + ".png")
        detail = "".join(traceback.format_exception(error))
        try:
            texts = "\n".join(repr(n) for n in self.page.nodes()) if self.program else ""
        except Exception as inner:
            texts = f"(page unreadable: {inner})"
        stderr = self.program.stderr_text() if self.program and self.program.process else ""
        with open(stem + ".txt", "w") as f:
            f.write(f"{detail}\n--- page ---\n{texts}\n--- program stderr ---\n{stderr}\n")
        log(f"{self.lang}: {name} failed: {error}")
        log(f"evidence kept in {stem}.png and {stem}.txt")


def key_ordered(chips):
    """Chips (code, name, stitches) in the PDF key's order: BLANC, ECRU, the numbers, the rest."""
    def order(chip):
        code = chip[0]
        if code in ("BLANC", "ECRU"):
            return (0 if code == "BLANC" else 1, 0, code)
        return (2, int(code), code) if code.isdigit() else (3, 0, code)

    return sorted(chips, key=order)


def _list_after(heading):
    """The list of chips after the palette heading (Add thread comes between them). The card's
    own boxes are not on the bus: the heading, Add thread and the list are siblings."""
    parent = heading.acc.parent
    for i in range(heading.acc.getIndexInParent() + 1, min(parent.childCount, heading.acc.getIndexInParent() + 4)):
        node = parent.getChildAtIndex(i)
        if node is not None and node.getRoleName() == "list":
            return node
    return None


def elements(text, name):
    """The attributes of every `name` element of an XML text, each as a dict."""
    return [dict(re.findall(r'([\w:]+)="([^"]*)"', m.group(1))) for m in re.finditer(rf"<{name}\b([^>]*)/?>", text)]


def _white_start(view):
    """(white columns, white rows) from the chart's visible start, read along a row and a column
    through the middle of the view, past the photo's white band: the offset with the most squares
    wins."""
    left, top, right, bottom = view.box

    def best(lines):
        return max(((line, bright_runs(line)) for line in lines), key=lambda lr: len(lr[1]))

    middle_y, middle_x = (top + bottom) // 2, (left + right) // 2
    row, runs = best(view.shot.row(y, left, right + 1) for y in range(middle_y, middle_y + 12))
    column, column_runs = best(view.shot.column(x, top, bottom + 1) for x in range(middle_x, middle_x + 12))
    return _leading_white(row, runs), _leading_white(column, column_runs)


def _leading_white(pixels, runs):
    """How many squares from the start of a line of squares are white. A square is judged by its
    middle pixel in brightness: the pixels at its edges blend with the dark lines around it (where
    a major line starts, a white square's last pixel is drawn half covered, about 143), and such a
    pixel is still bright enough to count as part of the square."""
    count = 0
    for start, length in runs:
        darkest = sorted(min(p) for p in pixels[start : start + length])
        if darkest[len(darkest) // 2] < 200:
            break
        count += 1
    return count


def changed_pixels(before, after, tolerance=40, step=7):
    """The share of sampled pixels that differ by more than `tolerance` in some channel. The
    translucent, blurred cards repaint with small differences after a dialog; real changes
    (a photo, a chart, another text) are far larger."""
    sampled = changed = 0
    for i in range(0, min(len(before), len(after)) - 2, 3 * step):
        sampled += 1
        if max(abs(before[i + k] - after[i + k]) for k in range(3)) > tolerance:
            changed += 1
    return changed / max(sampled, 1)


def _overlap(a, b):
    """Whether two (x, y, width, height) boxes share more than a pixel's edge."""
    return min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0]) > 1 and min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1]) > 1


def web_process_rss(program_pid):
    """The resident memory, in KiB, of the web processes started by the program `program_pid`."""
    def parent(pid):
        try:
            with open(f"/proc/{pid}/stat") as f:
                return int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            return 0

    total = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                if b"WebKitWebProcess" not in f.read():
                    continue
            with open(f"/proc/{entry}/status") as f:
                rss = next((int(line.split()[1]) for line in f if line.startswith("VmRSS:")), 0)
        except OSError:
            continue
        pid = int(entry)
        while pid > 1 and pid != program_pid:
            pid = parent(pid)
        if pid == program_pid:
            total += rss
    return total


def _complete_jpeg(path):
    if not os.path.exists(path):
        return False
    with open(path, "rb") as f:
        data = f.read()
    return data[:2] == b"\xff\xd8" and data[-2:] == b"\xff\xd9"


def _complete_pdf(path):
    if not os.path.exists(path):
        return False
    with open(path, "rb") as f:
        data = f.read()
    return data.startswith(b"%PDF-") and data.rstrip().endswith(b"%%EOF")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--chart", required=True, help="tramelia-chart, to compare the saved PDF with")
    parser.add_argument("--out", required=True)
    parser.add_argument("--lang", choices=sorted(TEXTS), required=True)
    parser.add_argument("--screenshot", help="write a small picture of the window with a chart here")
    parser.add_argument("--small", action="store_true", help="a 1024 x 700 screen: the layout steps only")
    args = parser.parse_args()
    if args.small:
        Desktop.SCREEN = (1024, 700)
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("run inside dbus-run-session and xvfb-run (see the top of this file)", file=sys.stderr)
        return 2
    return Session(args).run()


if __name__ == "__main__":
    sys.exit(main())
