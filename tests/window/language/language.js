// In each of the page's languages, asks for the photo's, the chart file's and the Save As
// dialogs; the test program reads every word on them in GTK and cancels them.
const App = window.tramelia.App;
const outcome = async (promise) => {
  try {
    return { value: await promise };
  } catch (error) {
    return { error: String(error) };
  }
};
async function main() {
  const f = await window.tramelia.Probe.Fixtures();
  const chart = await App.ProcessChart(f.photo, 10, 4, {});
  const results = [];
  for (const lang of ['pt', 'en']) {
    await App.SetEditState({ Unsaved: false, Lang: lang });
    results.push(await outcome(App.PickFile()));
    results.push(await outcome(App.OpenChartFile()));
    results.push(await outcome(App.SaveChartAs(chart, '')));
  }
  return results;
}
main()
  .catch((e) => [{ error: String(e) }])
  .then((r) => window.tramelia.Probe.Report(JSON.stringify(r)));
