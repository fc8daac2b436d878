import React, { forwardRef } from 'react';
import ChoiceSelect from './ChoiceSelect.jsx';
import SaveButton from './SaveButton.jsx';

// Open Photo and Open Chart, then (with a photo or a chart) the paper, the three saves and the
// PDF's style, Save Chart and Save Chart As. `state` is the screen's (its photo, paper, PDF style
// and whether a save runs), `sources` useChartSources' { openPhoto, openChartFile }, `saves`
// useSaves' { save, savePdf, saveChartFile, saveChartAs }; `openRef` is Open Photo, where the
// keyboard goes when a flow's own control is gone.
function FileActions({ t, state, chart, onChoose, sources, saves }, openRef) {
  const { photo, paper, patternStyle, saving } = state;
  const paperChoices = [
    { value: 'A4', text: t.paperA4 },
    { value: 'A3', text: t.paperA3 },
    { value: 'SCREEN', text: t.screenSize },
  ];
  const styleChoices = [
    { value: 'color', text: t.styleColor },
    { value: 'bw', text: t.styleBw },
  ];
  return (
    <div className="file-actions">
      <button type="button" ref={openRef} className="btn-primary" onClick={(e) => sources.openPhoto(e.currentTarget)}>
        {photo.path ? t.changePhoto : t.openPhoto}
      </button>
      <button type="button" className="btn-primary" onClick={(e) => sources.openChartFile(e.currentTarget)}>
        {t.openChart}
      </button>
      {(photo.path || chart) && (
        <div className="save-actions">
          <ChoiceSelect label={t.paperLabel} value={paper} choices={paperChoices} onChange={onChoose('paper')} />
          <SaveButton kind="jpg" saving={saving} text={t.saveBtn} savingText={t.saving} onSave={saves.save} />
          <SaveButton kind="pdf" saving={saving} text={t.savePdf} savingText={t.saving} onSave={saves.savePdf} />
          <ChoiceSelect label={t.styleLabel} value={patternStyle} choices={styleChoices} onChange={onChoose('patternStyle')} />
          <SaveButton kind="chart" saving={saving} text={t.saveChart} savingText={t.saving} onSave={saves.saveChartFile} />
          <SaveButton kind="chartAs" saving={saving} text={t.saveChartAs} savingText={t.saving} onSave={saves.saveChartAs} />
        </div>
      )}
    </div>
  );
}

export default forwardRef(FileActions);
