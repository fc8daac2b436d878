// The settings a chart opened from a file shows in the controls that make a chart from a photo,
// greyed while it is on screen: how it was made when the file says so (Tramelia writes it),
// else what it holds: its own width, its number of threads, the full range (a chart drawn in
// another program picks from any thread), blends when a stitch takes one, no clean-up. The
// photo's own choices stay apart, for the next photo.
export function openedSettings(chart) {
  const origin = chart.origin;
  if (origin && Number.isInteger(origin.Width) && origin.Width > 0) {
    const options = origin.Options ?? {};
    return {
      width: origin.Width,
      colorLimit: origin.ColorLimit > 0 ? origin.ColorLimit : chart.palette.length,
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
