import { useEffect, useRef } from 'react';
import { getImageBase64, openChartFile as askForChartFile, pickFile, startFile } from '../bridge/bridge.js';
import { chartOf } from '../chart/chartDocument.js';
import { chartHeightFor, tooLargeToShow } from '../chart/chartLimit.js';
import { chartOptions } from '../chart/chartOptions.js';
import { openedSettings } from '../chart/openedSettings.js';
import { useConversion } from './useConversion.js';
import { useSettle } from './useSettle.js';

// Where the chart on screen comes from: a photo (Open Photo, and the choices that convert it
// again) or a chart file (Open Chart), or the file the program was started with, opened as
// those two open theirs. The photo beside the chart is the one the chart was made
// from: a photo that cannot be converted gives its place back, and a save always saves the
// chart's photo. `whenReplaced(go, kept)` asks before an edited chart is replaced.
// Answers with { chart, processing, openPhoto(origin), openChartFile(origin),
// chooseAndConvert(name) (a choice that converts again once the sliders are still),
// photoLoaded(url, { width, height }) }. `limits` are the chart's (chart/chartLimit.js): a chart
// past them is refused before it is shown (null: none is refused here).
export function useChartSources({ dispatch, latest, notices, returnFocus, whenReplaced, asking, limits }) {
  const { fail, refuse, succeeded } = notices;
  const latestOptions = () => chartOptions(latest().threads, latest().cleanup, latest().blends);

  // A photo whose newest conversion failed is not left beside another photo's chart: the
  // preview goes back to the chart's photo (or to none before the first chart). A newer photo
  // being read meanwhile keeps its place.
  const conversionFailed = (failure, failedPhoto, chartPhoto) => {
    if (failure?.limit) refuse('convert', 'noticeChartTooLarge', failure);
    else fail('convert', 'noticeReadFailed', failure);
    if (latest().photo.path !== failedPhoto.path) return;
    const back = chartPhoto ?? { path: '', url: '' };
    if (back.path !== failedPhoto.path) dispatch({ type: 'photo', photo: back });
  };
  // The size of each photo's picture, learnt when its preview is drawn: with it, a width that
  // would make a chart too large to draw is refused before the engine is asked.
  const pictureSizes = useRef(new Map());
  const refusal = (asked, askedWidth, answer) => {
    if (answer) return tooLargeToShow(answer.width, answer.height, limits);
    const picture = pictureSizes.current.get(asked.url);
    return picture ? tooLargeToShow(askedWidth, chartHeightFor(askedWidth, picture), limits) : null;
  };
  const { chart, processing, convert, showChart } = useConversion({
    onFailure: conversionFailed,
    onShown: () => succeeded('convert'),
    refusal,
  });

  const settle = useSettle(() => {
    const now = latest();
    if (now.photo.path) convert(now.photo, now.width, now.colorLimit, latestOptions());
  });
  // An edited chart is asked about first: a slider then stays where it was until she answers.
  const chooseAndConvert = (name) => (value) => {
    if (asking) return;
    whenReplaced(() => {
      dispatch({ type: 'choose', name, value });
      settle();
    });
  };

  // A photo whose picture arrives after a newer photo was chosen is dropped, so the preview,
  // the chart and the next save always belong to the same file.
  // A failed read keeps the new path (the next width or colour change tries it again) and
  // leaves the preview and the chart as they were.
  const pickPhoto = async (origin) => {
    let path;
    try {
      path = await pickFile();
    } catch (err) {
      console.error(err);
      fail('open', 'noticeOpenFailed', err, origin);
      returnFocus(origin);
      return;
    }
    returnFocus(origin);
    if (path) await showPhoto(path, origin);
  };
  const showPhoto = async (path, origin) => {
    dispatch({ type: 'photoPath', path });
    let url;
    try {
      url = await getImageBase64(path);
    } catch (err) {
      console.error(err);
      if (latest().photo.path === path) fail('open', 'noticeReadFailed', err, origin);
      return;
    }
    if (latest().photo.path !== path) return;
    succeeded('open');
    dispatch({ type: 'photo', photo: { path, url } });
    dispatch({ type: 'photoChart' });
    const now = latest();
    convert({ path, url }, now.width, now.colorLimit, latestOptions());
  };
  const openPhoto = (origin) => whenReplaced(() => pickPhoto(origin), () => returnFocus(origin));

  // A chart file opened takes the place of the photo and its chart: no photo shows beside it, and
  // the controls that make a chart from a photo wait for the next photo.
  const pickChartFile = async (origin) => {
    let answer;
    try {
      answer = await askForChartFile();
    } catch (err) {
      console.error(err);
      fail('open', 'noticeChartOpenFailed', err, origin);
      returnFocus(origin);
      return;
    }
    returnFocus(origin);
    if (answer) showChartFile(answer, origin);
  };
  // `answer` is { Path, Document }. The chart is listed in its key's order, and its greyed
  // controls show how it was made.
  const showChartFile = ({ Path: path, Document: document }, origin) => {
    const tooLarge = tooLargeToShow(document.Width, document.Height, limits);
    if (tooLarge) {
      refuse('open', 'noticeChartTooLarge', tooLarge, origin);
      return;
    }
    let opened;
    try {
      opened = { ...chartOf(document), fromFile: true };
    } catch (err) {
      console.error(err);
      fail('open', 'noticeChartOpenFailed', err, origin);
      return;
    }
    succeeded('open');
    succeeded('convert');
    dispatch({ type: 'opened', path, settings: openedSettings(opened) });
    showChart(opened);
  };
  const openChartFile = (origin) => whenReplaced(() => pickChartFile(origin), () => returnFocus(origin));

  const photoLoaded = (url, size) => pictureSizes.current.set(url, size);

  // The file named on the command line (or by the file manager), asked for once: nothing is
  // on screen yet, so nothing needs asking about.
  const started = useRef(false);
  const starting = useRef(null);
  starting.current = { showPhoto, showChartFile };
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    startFile().then(
      (start) => {
        if (start?.Photo) starting.current.showPhoto(start.Photo, null);
        else if (start?.Chart) starting.current.showChartFile(start.Chart, null);
      },
      (err) => {
        console.error(err);
        fail('open', 'noticeChartOpenFailed', err, null);
      },
    );
  }, [fail]);

  return { chart, processing, openPhoto, openChartFile, chooseAndConvert, photoLoaded };
}
