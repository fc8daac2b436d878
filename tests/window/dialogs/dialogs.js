// Asks for the real dialogs one after the other; the test program answers them in GTK.
const App = window.tramelia.App;
const outcome = async (promise) => {
  try {
    return { value: await promise };
  } catch (error) {
    return { error };
  }
};
async function main() {
  const f = await window.tramelia.Probe.Fixtures();
  return [
    await outcome(App.PickFile()),
    await outcome(App.SaveImage(f.photo, 10, 24, 6)),
    await outcome(App.SaveImage(f.photo, 10, 24, 6)),
  ];
}
main()
  .catch((e) => [{ error: String(e) }])
  .then((r) => window.tramelia.Probe.Report(JSON.stringify(r)));
