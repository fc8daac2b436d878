// Times call -> settled promise for large and tiny results over both transports: the reply to a
// script message (window.tramelia) and a fetch through our scheme (/call). Also records the
// longest stall of the page's script thread while each call runs.
const App = window.tramelia.App;
const viaFetch = async (method, args) => {
  const r = await fetch("/call?method=" + method + "&args=" + encodeURIComponent(JSON.stringify(args)));
  const text = await r.text();
  if (text[0] !== "R") throw text.slice(1);
  return JSON.parse(text.slice(1));
};

async function timeIt(run, rounds) {
  const times = [];
  const stalls = [];
  for (let i = 0; i < rounds; i++) {
    let last = performance.now();
    let stall = 0;
    const ticker = setInterval(() => {
      const now = performance.now();
      stall = Math.max(stall, now - last);
      last = now;
    }, 5);
    const start = performance.now();
    const value = await run();
    const end = performance.now();
    clearInterval(ticker);
    stall = Math.max(stall, end - last);
    if (value === undefined) throw "no value";
    times.push(end - start);
    stalls.push(stall);
  }
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  return { median: median(times), min: Math.min(...times), stall: median(stalls) };
}

async function main() {
  const f = await window.tramelia.Probe.Fixtures();
  const cases = [
    ["data URL of a 20 MB file", "GetImageBase64", [f.big], 5],
    ["chart 200x300", "ProcessImage", [f.tall, 200, 100], 7],
    ["chart 1x1 (floor)", "ProcessImage", [f.tiny, 1, 24], 21],
  ];
  const rows = [];
  for (const [name, method, args, rounds] of cases) {
    await App[method](...args); // warm-up
    await viaFetch(method, args);
    rows.push({ name, transport: "script message reply", ...(await timeIt(() => App[method](...args), rounds)) });
    rows.push({ name, transport: "fetch through the scheme", ...(await timeIt(() => viaFetch(method, args), rounds)) });
  }
  return rows;
}

main()
  .then((rows) => window.tramelia.Probe.Report(JSON.stringify(rows)))
  .catch((e) => window.tramelia.Probe.Report(JSON.stringify({ error: String(e) })));
