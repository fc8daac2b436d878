// First load: leaves a call waiting and asks the test to kill the page's process. Loaded again
// at #restarted: checks that the bridge answers in the new page and reports where it is.
const Probe = window.tramelia.Probe;
if (location.hash !== "#restarted") {
  Probe.Hold(); // still waiting when the process ends
  Probe.Kill();
} else {
  const f = await Probe.Fixtures();
  let bridge;
  try {
    bridge = (await window.tramelia.App.GetImageBase64(f.photo)).startsWith("data:image/png;base64,");
  } catch (e) {
    bridge = String(e);
  }
  Probe.Report(JSON.stringify({ address: location.href, bridge }));
}
