// Every key of the window and the chart, as the keys panel lists them: groups of rows, each row
// the keys (alternatives in a list) and what they do, in the language of `t`. `tools` are the
// editing tools ({ id, key }), each listed by its key and its name.
const toolName = (t, id) => t[`tool${id[0].toUpperCase()}${id.slice(1)}`];

export function keyList(t, tools = []) {
  return [
    {
      title: t.keysWindow,
      rows: [
        [['Ctrl+O'], t.keyOpenPhoto],
        [['Ctrl+Shift+O'], t.keyOpenChart],
        [['Ctrl+S'], t.keySave],
        [['Ctrl+Shift+S'], t.keySaveAs],
        [['Ctrl+Q'], t.keyClose],
        [['F1', 'Ctrl+?'], t.keyKeys],
        [['Esc'], t.keyEscape],
        [['Tab', 'Shift+Tab'], t.keyReachChart],
      ],
    },
    {
      title: t.keysChart,
      rows: [
        [['←', '→', '↑', '↓'], t.keyMove],
        [['Space'], t.keyApply],
        [['Shift+Space'], t.keyEraseArea],
        [['Page Up', 'Page Down', 'Home', 'End'], t.keyScroll],
        ...tools.filter(({ key }) => key).map(({ id, key }) => [[key.toUpperCase()], toolName(t, id)]),
        [['Ctrl++', 'Ctrl+−'], t.keyZoom],
        [['Enter', 'Esc'], t.keyEndLine],
        [['Ctrl+Z'], t.keyUndo],
        [['Ctrl+Shift+Z', 'Ctrl+Y'], t.keyRedo],
      ],
    },
    {
      title: t.keysThreads,
      rows: [
        [['↑', '↓'], t.keySearch],
        [['Page Up', 'Page Down'], t.keyPage],
        [['Enter'], t.keyTake],
        [['Esc'], t.keyCloseSearch],
      ],
    },
  ];
}
