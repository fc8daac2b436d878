// Starts a long save, then asks the test to end the window while the chart is being written.
const App = window.tramelia.App;
const f = await window.tramelia.Probe.Fixtures();
App.SaveImage(f.photo, f.width, 24, f.cellSize); // still writing when the window goes
window.tramelia.Probe.EndWhileWriting();
