// The options object the native side's *With operations take for the thread choice and the
// clean-up box: "Full DMC" also asks for perceptual matching over each stitch's whole footprint.
export function chartOptions(threads, cleanup) {
  return threads === 'full'
    ? { threads: 'full', match: 'perceptual', cleanup }
    : { threads: 'basic', match: 'rgb', cleanup };
}
