// Drives every bound operation through window.tramelia in the real web view and reports what it
// saw to the test program through Probe.Report.
const results = [];
const check = (name, ok, detail = "") => results.push({ name, ok: Boolean(ok), detail: String(detail) });

const App = window.tramelia && window.tramelia.App;
check("bridge published before the page script",
  App && ["PickFile", "GetImageBase64", "ProcessImage", "SaveImage"].every((m) => typeof App[m] === "function") &&
  typeof window.tramelia.openURL === "function");
check("inline script blocked", window.inlineRan !== true);

const outcome = async (promise) => {
  try {
    return { value: await promise };
  } catch (error) {
    return { error };
  }
};
const rejectedWith = (name, o, test) =>
  check(name, "error" in o && typeof o.error === "string" && test(o.error), JSON.stringify(o));

async function main() {
  const f = await window.tramelia.Probe.Fixtures();

  // Open dialog: chosen, cancelled, failing.
  let o = await outcome(App.PickFile());
  check("PickFile chosen", o.value === f.photo, JSON.stringify(o));
  o = await outcome(App.PickFile());
  check("PickFile cancelled", o.value === "", JSON.stringify(o));
  rejectedWith("PickFile dialog error", await outcome(App.PickFile()), (e) => e === "dialog broke");

  o = await outcome(App.GetImageBase64(f.photo));
  check("GetImageBase64", o.value === f.photoDataURL, (o.value || "").slice(0, 40));
  rejectedWith("GetImageBase64 missing", await outcome(App.GetImageBase64(f.missing)),
    (e) => e === "open " + f.missing + ": No such file or directory" &&
      window.tramelia.errorCode(e) === "NotFound");

  o = await outcome(App.ProcessImage(f.photo, 10, 24));
  const chart = o.value;
  check("ProcessImage chart", chart && chart.width === 10 && chart.height === 5 &&
    chart.pixels.length === 5 && chart.pixels[0].length === 10 && Array.isArray(chart.dmcList) &&
    /^#[0-9a-f]{6}$/.test(chart.pixels[0][0]), JSON.stringify(o).slice(0, 200));
  rejectedWith("ProcessImage engine error", await outcome(App.ProcessImage(f.notPicture, 10, 24)),
    (e) => e === "image: unknown format" && window.tramelia.errorCode(e) === "NotAPicture");

  const bad = [[f.photo, 1.5, 24], [f.photo, "80", 24], [f.photo, 10], [f.photo, 10, 24, 1],
    [f.photo, 1e300, 24], [f.photo, null, 24], [f.photo, true, 24], [42, 10, 24]];
  for (const args of bad) {
    rejectedWith("ProcessImage bad arguments " + JSON.stringify(args), await outcome(App.ProcessImage(...args)),
      (e) => e.startsWith("error parsing arguments: ") && window.tramelia.errorCode(e) === "BadArgument");
  }
  check("no code for a text no call rejected with", window.tramelia.errorCode("image: x") === "");

  // Calls overlap: each runs on a worker of its own.
  const both = await Promise.all([App.ProcessImage(f.photo, 20, 8), App.ProcessImage(f.photo, 12, 3)]);
  check("overlapping calls", both[0].width === 20 && both[1].width === 12);

  // Save dialog: chosen (cell size 4 becomes 20), cancelled, conversion failing.
  o = await outcome(App.SaveImage(f.photo, 10, 24, 4));
  check("SaveImage saved", "value" in o && o.value === null, JSON.stringify(o));
  o = await outcome(App.SaveImage(f.photo, 10, 24, 20));
  check("SaveImage cancelled", "value" in o && o.value === null, JSON.stringify(o));
  rejectedWith("SaveImage engine error", await outcome(App.SaveImage(f.notPicture, 10, 24, 20)),
    (e) => e === "image: unknown format");
  rejectedWith("SaveImage bad arguments", await outcome(App.SaveImage(f.photo, 10, 24, 0.5)),
    (e) => e.startsWith("error parsing arguments: "));

  // Hostile paths: refused at once with a text naming them.
  for (const [name, path, text] of [
    ["/dev/zero", "/dev/zero", "open /dev/zero: not a regular file"],
    ["a FIFO", f.fifo, "open " + f.fifo + ": not a regular file"],
    ["a NUL", f.photo + "\0.txt", "error parsing arguments: argument 1: the text holds a NUL character"],
  ]) {
    rejectedWith("GetImageBase64 " + name, await outcome(App.GetImageBase64(path)), (e) => e === text);
  }
  rejectedWith("GetImageBase64 of a text file", await outcome(App.GetImageBase64(f.notPicture)),
    (e) => e === "not a PNG or JPEG picture");
  // Conversions of a FIFO, more than there are workers, as slider moves send them: each is
  // refused at once, and the photo still gets its chart after them.
  const fifoCharts = await Promise.all([1, 2, 3, 4, 5, 6].map((n) => outcome(App.ProcessImage(f.fifo, 10 + n, 24))));
  check("ProcessImage of a FIFO refused every time",
    fifoCharts.every((c) => c.error === "open " + f.fifo + ": not a regular file"), JSON.stringify(fifoCharts));
  o = await outcome(App.ProcessImage(f.photo, 10, 24));
  check("ProcessImage after the FIFO", "value" in o && o.value.width === 10, JSON.stringify(o).slice(0, 200));

  // The page service: the image request and page files.
  let r = await fetch("/image?path=" + encodeURIComponent(f.photo));
  let bytes = new Uint8Array(await r.arrayBuffer());
  check("fetch /image", r.status === 200 && r.headers.get("content-type") === "image/png" &&
    r.headers.get("x-content-type-options") === "nosniff" &&
    (r.headers.get("content-security-policy") || "").startsWith("default-src 'self'") &&
    bytes.length === f.photoSize && bytes[0] === 0x89, r.status + " " + r.headers.get("content-type") + " " + bytes.length);
  r = await fetch("/image?path=" + encodeURIComponent(f.html));
  check("fetch /image of an HTML file", r.status === 415 &&
    r.headers.get("content-type") === "text/plain; charset=utf-8" &&
    r.headers.get("x-content-type-options") === "nosniff" &&
    (await r.text()) === "Not a PNG or JPEG picture\n", r.status + " " + r.headers.get("content-type"));
  for (const path of ["/dev/zero", f.fifo]) {
    r = await fetch("/image?path=" + encodeURIComponent(path));
    check("fetch /image of " + path, r.status === 404 && (await r.text()) === "File not found\n", r.status);
  }
  r = await fetch("/image");
  check("fetch /image without path", r.status === 404 && (await r.text()) === "File not found\n" &&
    r.headers.get("x-content-type-options") === "nosniff" &&
    r.headers.get("content-type") === "text/plain; charset=utf-8", r.status);
  r = await fetch("/Image?path=" + encodeURIComponent(f.photo));
  check("fetch /Image", r.status === 404 && (await r.text()) === "404 page not found\n", r.status);
  r = await fetch("/image?path=" + encodeURIComponent(f.missing), { method: "POST" });
  check("POST /image missing", r.status === 404 && (await r.text()) === "File not found\n", r.status);
  r = await fetch("/index.html", { method: "POST" });
  check("POST page file", r.status === 404 && (await r.text()) === "404 page not found\n", r.status);
  r = await fetch("/probe.js");
  check("fetch page file", r.status === 200 && r.headers.get("content-type").startsWith("text/javascript"), r.status);
  r = await fetch("/");
  check("fetch /", r.status === 200 && (await r.text()).includes("probe.js"), r.status);

  // No remote content: a request to another origin fails.
  o = await outcome(fetch("https://example.org/"));
  check("remote fetch refused", "error" in o, JSON.stringify(o));

  // openURL returns nothing; without a click of the stitcher's nothing reaches the opener.
  const opened = [window.tramelia.openURL("file:///etc/hostname"),
    window.tramelia.openURL("javascript:alert(1)"), window.tramelia.openURL(42),
    window.tramelia.openURL("https://example.org/unclicked")];
  check("openURL returns undefined", opened.every((v) => v === undefined));

  // A link followed by a script is refused like any navigation away.
  document.getElementById("scripted").click();
  await window.tramelia.Probe.Refused("https://example.org/scripted");

  // A real click on a button calling openURL, then on a link: both reach the opener, each
  // checked by the address it gave, not by the order.
  document.getElementById("open").addEventListener("click", () => {
    check("openURL inside a click", window.tramelia.openURL("https://example.org/tramelia") === undefined);
  });
  check("a clicked button opens", await window.tramelia.Probe.Click(80, 40, "https://example.org/tramelia"));
  check("a clicked link opens", await window.tramelia.Probe.Click(80, 100, "https://example.org/clicked"));

  // Navigation away from the page's own files is refused: the page stays and goes on. Our own
  // image request is no page either, even for a file that holds HTML. The engine itself stops a
  // file: address before asking the window, at once.
  for (const address of ["file:///etc/hostname", "/image?path=" + encodeURIComponent(f.html),
    "/image?path=" + encodeURIComponent(f.photo), "/missing.html", "tramelia://other/"]) {
    const target = new URL(address, location.href).href;
    window.location.assign(address);
    const refused = address.startsWith("file:") || await window.tramelia.Probe.Refused(target);
    check("navigation refused: " + address, refused && location.href.startsWith("tramelia://app/") &&
      window.tramelia && window.tramelia.App === App, location.href);
  }
}

main()
  .catch((e) => check("probe ran to the end", false, e && e.stack ? e.stack : e))
  .finally(() => window.tramelia.Probe.Report(JSON.stringify(results)));
