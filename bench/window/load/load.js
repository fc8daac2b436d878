// Bursts a hostile page could send, and what the stitcher's next call then waits.
const App = window.tramelia.App;
const P = window.tramelia.Probe;
const f = await P.Fixtures();
const rows = [];
const settle = (p) => p.then(() => "ok", (e) => String(e));
const count = (list, test) => list.filter(test).length;
const timed = async (promise) => {
  const t = performance.now();
  const outcome = await settle(promise);
  return { ms: performance.now() - t, outcome };
};

// 5000 reads of a FIFO nobody writes to, through the bridge and through /image.
await P.ResetPeak();
let t = performance.now();
let out = await Promise.all(Array.from({ length: 5000 }, () => settle(App.GetImageBase64(f.fifo))));
rows.push({ name: "5000 GetImageBase64 on a FIFO", ms: performance.now() - t, threads: await P.PeakThreads(),
  detail: count(out, (e) => e.includes("not a regular file")) + " refused as not a regular file, " +
    count(out, (e) => e.startsWith("busy")) + " busy" });
await P.ResetPeak();
t = performance.now();
out = await Promise.all(Array.from({ length: 5000 }, () =>
  fetch("/image?path=" + encodeURIComponent(f.fifo)).then((r) => String(r.status), (e) => String(e))));
rows.push({ name: "5000 /image on a FIFO", ms: performance.now() - t, threads: await P.PeakThreads(),
  detail: count(out, (s) => s === "404") + " x 404, " + count(out, (s) => s === "503") + " x 503" });

// 300 conversions at once, then the stitcher's next calls.
await P.ResetPeak();
t = performance.now();
const conversions = Array.from({ length: 300 }, () => settle(App.ProcessImage(f.photo, 300, 24)));
const nextOther = await timed(App.GetImageBase64(f.small));
const nextSame = await timed(App.ProcessImage(f.small, 10, 24));
out = await Promise.all(conversions);
rows.push({ name: "300 conversions at once", ms: performance.now() - t, threads: await P.PeakThreads(),
  detail: count(out, (e) => e === "ok") + " converted, " + count(out, (e) => e.startsWith("busy")) +
    " busy; next GetImageBase64 " + nextOther.ms.toFixed(0) + " ms, next ProcessImage " +
    nextSame.ms.toFixed(0) + " ms (" + nextSame.outcome.slice(0, 60) + ")" });

// Large files.
for (const [name, path] of [["200 MB", f.big200], ["500 MB", f.big500]]) {
  await P.ResetPeak();
  const before = await P.Memory();
  const r = await timed(App.GetImageBase64(path));
  const after = await P.Memory();
  rows.push({ name: "GetImageBase64 of a " + name + " file", ms: r.ms, threads: await P.PeakThreads(),
    detail: (r.outcome === "ok" ? "read" : r.outcome) + "; window process peak " +
      after.peakMB + " MB (was " + before.peakMB + " MB)" });
}
P.Report(JSON.stringify(rows));
