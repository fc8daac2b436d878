// Leaves calls and a request of the page service running, then asks the test to close the window.
const App = window.tramelia.App;
const f = await window.tramelia.Probe.Fixtures();
App.PickFile(); // its dialog stays open until after the window has gone
App.GetImageBase64(f.photo);
App.ProcessImage(f.photo, 200, 24);
fetch("/image?path=" + encodeURIComponent(f.photo));
window.tramelia.Probe.Close();
