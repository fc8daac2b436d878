// The settings a chart opened from a file shows in the controls that make a chart from a photo,
// greyed while it is on screen: its own width and number of threads (not the limit it was made
// under), and the threads, clean-up and blends it was made with when the file says so (Tramelia
// writes it), else the full range (a chart drawn in another program picks from any thread),
// blends when a stitch takes one, no clean-up. The photo's own choices stay apart, for the next
// photo.
export function openedSettings(chart) {
  const origin = chart.origin;
  if (origin?.Options) {
    const options = origin.Options;
    return {
      width: chart.width,
      colorLimit: chart.palette.length,
      threads: options.threads === 'full' ? 'full' : 'basic',
      cleanup: Boolean(options.cleanup),
      blends: Boolean(options.blends),
    };
  }
  return {
    width: chart.width,
    colorLimit: chart.palette.length,
    threads: 'full',
    cleanup: false,
    blends: chart.palette.some((entry) => entry.Blend),
  };
}
