// The options object the native side's *With operations take for the thread choice, the
// clean-up box and the blends box: "Full DMC" also asks for perceptual matching over each
// stitch's whole footprint, and only with it may a stitch take a blend of two threads. Blends
// that are off are not sent, so the options of a chart without them are what they always were.
export function chartOptions(threads, cleanup, blends = false) {
  if (threads !== 'full') return { threads: 'basic', match: 'rgb', cleanup };
  return blends ? { threads: 'full', match: 'perceptual', cleanup, blends: true } : { threads: 'full', match: 'perceptual', cleanup };
}
