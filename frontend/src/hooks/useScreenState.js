import { useCallback, useReducer, useRef } from 'react';

export const DEFAULTS = { width: 80, colorLimit: 24, zoom: 10, paper: 'A4', threads: 'basic', cleanup: false, blends: false, view: 'colours' };

// Everything the main screen chooses and shows apart from the chart itself:
//   language       'pt' or 'en'
//   photo          { path, url }: the photo chosen and its picture ('' while none)
//   width, colorLimit, zoom, paper, threads, cleanup, blends, patternStyle, view (the chart's
//                  view: 'colours', 'symbols', 'symbolsOnly'): the stitcher's choices
//   saving         '' while nothing is saved, else which save runs: 'jpg' or 'pdf'
//   aboutOpen      whether the About panel is up
export function initialScreen(language) {
  return { language, photo: { path: '', url: '' }, ...DEFAULTS, patternStyle: 'color', saving: '', aboutOpen: false };
}

export function screenReducer(state, action) {
  switch (action.type) {
    case 'choose': // one of the stitcher's choices: { name, value }
      return { ...state, [action.name]: action.value };
    case 'photoPath': // a path was picked; its picture is not read yet
      return { ...state, photo: { ...state.photo, path: action.path } };
    case 'photo': // a photo with its picture
      return { ...state, photo: action.photo };
    case 'saving':
      return { ...state, saving: action.kind };
    default:
      throw new Error(`unknown screen action ${action.type}`);
  }
}

// The screen's state in one reducer. The flows that await the native side read `latest()`,
// the state after every action dispatched so far, not the one of the render that started
// them: the reducer is applied to it as each action is dispatched, so the two never differ.
export function useScreenState(language) {
  const [state, dispatchToReact] = useReducer(screenReducer, language, initialScreen);
  const latestState = useRef(state);
  const dispatch = useCallback((action) => {
    latestState.current = screenReducer(latestState.current, action);
    dispatchToReact(action);
  }, []);
  const latest = useCallback(() => latestState.current, []);
  return [state, dispatch, latest];
}
