// Every word the screen shows, by key, in Portuguese and English. Both columns hold the same
// keys; the emoji, the dashes and the "..." are part of the texts.

export const texts = {
  pt: {
    aboutBtn: 'ℹ️ Sobre o Tramelia',
    aboutTitle: '🧵 Tramelia — Como Usar',
    aboutSubtitle: 'Transforme suas fotos em gráficos profissionais de ponto cruz',
    instr1Title: 'Abrir Foto',
    instr1Desc: '— Clique no botão e selecione uma imagem (JPG, PNG).',
    instr2Title: 'Tamanho (Pontos)',
    instr2Desc:
      '— Defina quantos pontos de largura terá o bordado. Menos pontos = bordado maior e mais simples.',
    instr3Title: 'Qtd. Cores DMC',
    instr3Desc: '— Limite o número de cores de linha a usar. Recomendado: 10–30 para iniciantes.',
    instr4Title: 'Zoom do Ponto',
    instr4Desc: '— Aumenta ou diminui os quadradinhos na tela para facilitar a visualização.',
    instr5Title: 'Papel (A4/A3)',
    instr5Desc:
      '— Escolha o tamanho da folha antes de salvar para impressão em alta resolução (300 DPI).',
    instr6Title: 'Salvar JPG',
    instr6Desc: '— Exporta o gráfico com grade técnica pronto para imprimir e bordar.',
    github: 'GitHub',
    privacy: 'Política de Privacidade',
    donate: 'Apoiar Projeto',
    close: 'Fechar',
    creditName: 'Equipe Tramelia',
    creditLine: 'Feito com carinho para quem borda',
    tagline: 'Transforme fotos em arte de bordado manualmente.',
    openPhoto: 'Abrir Foto',
    changePhoto: 'Trocar Foto',
    paperA4: 'Papel A4 (300 DPI)',
    paperA3: 'Papel A3 (300 DPI)',
    screenSize: 'Tamanho da Tela',
    saveBtn: 'Salvar JPG',
    savePdf: 'Salvar PDF',
    styleColor: 'Cores + símbolos',
    styleBw: 'Só símbolos (P&B)',
    saving: 'Salvando...',
    noImage: 'Nenhuma imagem',
    labelOriginal: '📷 ORIGINAL',
    labelCrossStitch: '🧵 PONTO CRUZ',
    processing: 'Processando...',
    waitingImage: 'Aguardando imagem',
    sizePoints: 'Tamanho (Pontos)',
    qtyColors: 'Qtd. Cores DMC',
    zoomPoint: 'Zoom do Ponto',
    paletteUsed: 'Paleta DMC Utilizada',
    colors: 'cores',
    noticeOpenFailed: 'Não foi possível abrir a foto',
    noticeReadFailed: 'Esta imagem não pôde ser lida',
    noticeSaveFailed: 'Não foi possível salvar o gráfico',
    noticeSaved: 'Salvo',
    noticeDismiss: 'Fechar aviso',
    chartLabel: 'Gráfico',
    stitchOne: 'ponto',
    stitchMany: 'pontos',
    threadOne: 'cor',
    threadMany: 'cores',
    threadsLabel: 'Linhas:',
    threadsBasic: 'Básicas 40',
    threadsFull: 'DMC completa',
    cleanupStitches: 'Limpar pontos isolados',
    blends: 'Misturas',
    blendsTip: 'Um ponto pode levar duas linhas na agulha, um fio de cada, quando ficam mais perto da foto',
    blendsNeedFull: 'As misturas precisam da DMC completa.',
    noticeChartTooLarge:
      'Um gráfico de {size} pontos é grande demais para a janela, que mostra no máximo {limit} pontos. Escolha uma largura menor.',
    noticeRestarted: 'A visualização teve que reiniciar. Abra a foto de novo para continuar.',
    reasonNotPicture: 'Este arquivo não é uma imagem PNG ou JPEG.',
    reasonDamaged: 'A imagem está danificada ou incompleta.',
    reasonTooLarge: 'A imagem é grande demais para virar um gráfico.',
    reasonNoPermission: 'Você não tem permissão para usar este arquivo ou pasta.',
    reasonNoFolder: 'Este arquivo ou pasta não existe.',
    reasonDiskFull: 'O disco está cheio.',
    reasonBusy: 'O arquivo está em uso por outro programa. Tente de novo daqui a pouco.',
    reasonChartFile: 'Este arquivo de gráfico não pode ser lido.',
    paperLabel: 'Papel',
    styleLabel: 'Estilo do PDF',
    switchLanguage: 'Mudar para inglês',
    fit: 'Ajustar',
    fitTitle: 'Mostrar a largura inteira do gráfico',
    openChart: 'Abrir Gráfico',
    saveChart: 'Salvar Gráfico',
    fromChartFile: 'Este gráfico veio de um arquivo: estes controles fazem um gráfico a partir de uma foto. “Abrir Foto” começa um novo gráfico.',
    untitledChart: 'Gráfico sem título',
    keptIntro: 'Guardados do arquivo e salvos com ele, sem aparecer aqui:',
    keptPartstitchesOne: 'ponto parcial',
    keptPartstitchesMany: 'pontos parciais',
    keptBackstitchesOne: 'ponto atrás',
    keptBackstitchesMany: 'pontos atrás',
    keptOrnamentsOne: 'nó ou miçanga',
    keptOrnamentsMany: 'nós e miçangas',
    keptCommentsOne: 'comentário',
    keptCommentsMany: 'comentários',
    keptOtherOne: 'elemento',
    keptOtherMany: 'elementos',
    noticeChartOpenFailed: 'Não foi possível abrir o gráfico',
    toolsLabel: 'Ferramentas de edição',
    toolPencil: 'Lápis',
    toolFill: 'Preencher',
    toolReplace: 'Substituir',
    toolEraser: 'Borracha',
    toolEraseArea: 'Apagar área',
    toolPick: 'Conta-gotas',
    toolUndo: 'Desfazer',
    toolRedo: 'Refazer',
    pencilTip: 'Pinta os pontos com a linha escolhida; arraste para pintar uma linha',
    fillTip: 'Pinta a área ligada de uma linha com a linha escolhida',
    replaceTip: 'Troca todos os pontos de uma linha pela linha escolhida',
    eraserTip: 'Deixa pontos sem bordar; com Shift, a área ligada',
    eraseAreaTip: 'Deixa a área ligada sem bordar: um clique tira um fundo',
    pickTip: 'Escolhe a linha do ponto clicado',
    chosenThread: 'Linha escolhida:',
    addThread: 'Adicionar linha',
    addThreadSearch: 'Código ou nome da linha',
    addThreadList: 'Linhas DMC',
    addThreadNone: 'Nenhuma linha com esse código ou nome.',
    addThreadLoading: 'Carregando linhas...',
    noticeThreadsFailed: 'Não foi possível ler a lista de linhas',
    statusPaintedOne: 'ponto pintado',
    statusPaintedMany: 'pontos pintados',
    statusFilledOne: 'ponto preenchido com',
    statusFilledMany: 'pontos preenchidos com',
    statusReplacedOne: 'ponto trocado por',
    statusReplacedMany: 'pontos trocados por',
    statusErasedOne: 'ponto apagado',
    statusErasedMany: 'pontos apagados',
    statusUndone: 'Desfeito:',
    statusRedone: 'Refeito:',
    statusPicked: 'Linha escolhida:',
    chartCursor: 'Gráfico (setas movem o cursor, Espaço aplica a ferramenta)',
    replaceEdited: 'Substituir o gráfico editado?',
    answerSave: 'Salvar',
    answerDiscard: 'Descartar',
    answerCancel: 'Cancelar',
    detailsBtn: 'Detalhes',
    detailsTitle: 'Detalhes do gráfico',
    detailsChartTitle: 'Título',
    detailsDesigner: 'Designer',
    detailsCopyright: 'Direitos autorais',
    detailsDone: 'Concluir',
    detailsControl: '{field} tem o caractere de controle {code}, que um arquivo de gráfico não guarda.',
    detailsNonCharacter: '{field} tem {code}, que não é um caractere e um arquivo de gráfico não guarda.',
  },
  en: {
    aboutBtn: 'ℹ️ About Tramelia',
    aboutTitle: '🧵 Tramelia — How to Use',
    aboutSubtitle: 'Turn your photos into professional cross-stitch charts',
    instr1Title: 'Open Photo',
    instr1Desc: '— Click the button and select an image (JPG, PNG).',
    instr2Title: 'Size (Stitches)',
    instr2Desc:
      '— Set how many stitches wide the pattern will be. Fewer stitches = larger and simpler pattern.',
    instr3Title: 'DMC Colors Qty',
    instr3Desc: '— Limit the number of thread colors to use. Recommended: 10–30 for beginners.',
    instr4Title: 'Stitch Zoom',
    instr4Desc: '— Increase or decrease the squares on the screen for easier viewing.',
    instr5Title: 'Paper (A4/A3)',
    instr5Desc: '— Choose the sheet size before saving for high-resolution printing (300 DPI).',
    instr6Title: 'Save JPG',
    instr6Desc: '— Exports the chart with a technical grid ready to print and stitch.',
    github: 'GitHub',
    privacy: 'Privacy Policy',
    donate: 'Support Project',
    close: 'Close',
    creditName: 'The Tramelia team',
    creditLine: 'Made with care for everyone who stitches',
    tagline: 'Turn photos into embroidery art manually.',
    openPhoto: 'Open Photo',
    changePhoto: 'Change Photo',
    paperA4: 'A4 Paper (300 DPI)',
    paperA3: 'A3 Paper (300 DPI)',
    screenSize: 'Screen Size',
    saveBtn: 'Save JPG',
    savePdf: 'Save PDF',
    styleColor: 'Colour + symbols',
    styleBw: 'Symbols only (B&W)',
    saving: 'Saving...',
    noImage: 'No image',
    labelOriginal: '📷 ORIGINAL',
    labelCrossStitch: '🧵 CROSS STITCH',
    processing: 'Processing...',
    waitingImage: 'Waiting for image',
    sizePoints: 'Size (Stitches)',
    qtyColors: 'DMC Colors Qty',
    zoomPoint: 'Stitch Zoom',
    paletteUsed: 'DMC Palette Used',
    colors: 'colors',
    noticeOpenFailed: 'The photo could not be opened',
    noticeReadFailed: 'This picture could not be read',
    noticeSaveFailed: 'The chart could not be saved',
    noticeSaved: 'Saved',
    noticeDismiss: 'Dismiss notice',
    chartLabel: 'Chart',
    stitchOne: 'stitch',
    stitchMany: 'stitches',
    threadOne: 'thread',
    threadMany: 'threads',
    threadsLabel: 'Threads:',
    threadsBasic: 'Basic 40',
    threadsFull: 'Full DMC',
    cleanupStitches: 'Clean up single stitches',
    blends: 'Blends',
    blendsTip: 'A stitch may take two threads in the needle, one strand of each, where they come closer to the photo',
    blendsNeedFull: 'Blends need Full DMC.',
    noticeChartTooLarge:
      'A chart of {size} stitches is too large for the window, which shows at most {limit} stitches. Choose a smaller width.',
    noticeRestarted: 'The view had to restart. Open your photo again to carry on.',
    reasonNotPicture: 'This file is not a PNG or JPEG picture.',
    reasonDamaged: 'The picture is damaged or incomplete.',
    reasonTooLarge: 'The picture is too large to be made into a chart.',
    reasonNoPermission: 'You do not have permission to use this file or folder.',
    reasonNoFolder: 'This file or folder does not exist.',
    reasonDiskFull: 'The disk is full.',
    reasonBusy: 'The file is in use by another program. Try again in a moment.',
    reasonChartFile: 'This chart file cannot be read.',
    paperLabel: 'Paper',
    styleLabel: 'PDF style',
    switchLanguage: 'Switch to Portuguese',
    fit: 'Fit',
    fitTitle: 'Show the whole width of the chart',
    openChart: 'Open Chart',
    saveChart: 'Save Chart',
    fromChartFile: 'This chart came from a file: these controls make a chart from a photo. “Open Photo” starts a new chart.',
    untitledChart: 'Untitled chart',
    keptIntro: 'Kept from the file and saved with it, not shown here:',
    keptPartstitchesOne: 'part stitch',
    keptPartstitchesMany: 'part stitches',
    keptBackstitchesOne: 'backstitch',
    keptBackstitchesMany: 'backstitches',
    keptOrnamentsOne: 'knot or bead',
    keptOrnamentsMany: 'knots and beads',
    keptCommentsOne: 'comment',
    keptCommentsMany: 'comments',
    keptOtherOne: 'element',
    keptOtherMany: 'elements',
    noticeChartOpenFailed: 'The chart could not be opened',
    toolsLabel: 'Editing tools',
    toolPencil: 'Pencil',
    toolFill: 'Fill',
    toolReplace: 'Replace',
    toolEraser: 'Eraser',
    toolEraseArea: 'Erase area',
    toolPick: 'Pick',
    toolUndo: 'Undo',
    toolRedo: 'Redo',
    pencilTip: 'Paints squares with the chosen thread; drag to paint a line',
    fillTip: 'Paints the connected area of one thread with the chosen thread',
    replaceTip: 'Changes every stitch of a thread to the chosen thread',
    eraserTip: 'Leaves squares as bare fabric; with Shift, the connected area',
    eraseAreaTip: 'Leaves the connected area as bare fabric: one click removes a background',
    pickTip: 'Chooses the thread of the clicked square',
    chosenThread: 'Chosen thread:',
    addThread: 'Add thread',
    addThreadSearch: 'Thread code or name',
    addThreadList: 'DMC threads',
    addThreadNone: 'No thread has that code or name.',
    addThreadLoading: 'Loading threads...',
    noticeThreadsFailed: 'The thread list could not be read',
    statusPaintedOne: 'stitch painted',
    statusPaintedMany: 'stitches painted',
    statusFilledOne: 'stitch filled with',
    statusFilledMany: 'stitches filled with',
    statusReplacedOne: 'stitch replaced by',
    statusReplacedMany: 'stitches replaced by',
    statusErasedOne: 'stitch erased',
    statusErasedMany: 'stitches erased',
    statusUndone: 'Undone:',
    statusRedone: 'Redone:',
    statusPicked: 'Chosen thread:',
    chartCursor: 'Chart (the arrows move the cursor, Space applies the tool)',
    replaceEdited: 'Replace your edited chart?',
    answerSave: 'Save',
    answerDiscard: 'Discard',
    answerCancel: 'Cancel',
    detailsBtn: 'Details',
    detailsTitle: 'Chart details',
    detailsChartTitle: 'Title',
    detailsDesigner: 'Designer',
    detailsCopyright: 'Copyright',
    detailsDone: 'Done',
    detailsControl: '{field} holds the control character {code}, which a chart file cannot keep.',
    detailsNonCharacter: '{field} holds {code}, which is not a character and a chart file cannot keep.',
  },
};

// Texts put together from the table and values. Numbers are written the language's way.
const locales = { pt: 'pt-BR', en: 'en-US' };
export const formatCount = (language, n) => n.toLocaleString(locales[language]);

// "Chart, 80 × 60 stitches, 12 threads": the chart grid as one thing for a screen reader.
export function chartLabel(language, width, height, threads) {
  const t = texts[language];
  return `${t.chartLabel}, ${width} × ${height} ${t.stitchMany}, ${formatCount(language, threads)} ${
    threads === 1 ? t.threadOne : t.threadMany
  }`;
}

// What a chart file had that the window keeps without drawing, e.g. "4 part stitches, 1 comment".
const KEPT_WORDS = {
  partstitches: 'keptPartstitches',
  backstitches: 'keptBackstitches',
  ornaments_inc_knots_and_beads: 'keptOrnaments',
  commentboxes: 'keptComments',
};
export function keptText(language, sections) {
  const t = texts[language];
  return sections
    .map(({ section, count }) => {
      const key = KEPT_WORDS[section] ?? 'keptOther';
      const [one, many] = [t[`${key}One`], t[`${key}Many`]];
      return `${formatCount(language, count)} ${count === 1 ? one : many}`;
    })
    .join(', ');
}

// A text of the table with its {name} places filled from `values`.
export function fillText(text, values) {
  return text.replace(/\{(\w+)\}/g, (_, name) => String(values[name]));
}

// "stitch" or "stitches" (pt: "ponto", "pontos") after the number n.
export const stitchWord = (language, n) => (n === 1 ? texts[language].stitchOne : texts[language].stitchMany);

// The language at start: Portuguese for a tag beginning with lower-case "pt" (pt, pt-BR,
// pt-PT), English for any other tag or none. Applied once; nothing is remembered.
export function languageFor(tag) {
  return typeof tag === 'string' && tag.startsWith('pt') ? 'pt' : 'en';
}

export const otherLanguage = (language) => (language === 'pt' ? 'en' : 'pt');

// What an edit did, e.g. "12 stitches painted 310 Black", "Undone: 1 stitch erased".
// `status` is { kind, count, threadName, undone, redone }; kind 'pick' names the chosen thread.
const STATUS_WORDS = { paint: 'statusPainted', fill: 'statusFilled', replace: 'statusReplaced' };
export function editStatusText(language, status) {
  if (!status) return '';
  const t = texts[language];
  if (status.kind === 'pick') return `${t.statusPicked} ${status.threadName}`;
  const erased = status.threadName === '';
  const key = erased ? 'statusErased' : STATUS_WORDS[status.kind];
  const words = t[`${key}${status.count === 1 ? 'One' : 'Many'}`];
  const what = `${formatCount(language, status.count)} ${words}${erased ? '' : ` ${status.threadName}`}`;
  if (status.undone) return `${t.statusUndone} ${what}`;
  if (status.redone) return `${t.statusRedone} ${what}`;
  return what;
}
