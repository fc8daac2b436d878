import { threadCode, threadName } from '../chart/chartDocument.js';
// Every word the screen shows, by key, in Portuguese and English. Both columns hold the same
// keys; the emoji, the dashes and the "..." are part of the texts.

import { KIND_NOUNS, nounOf } from '../chart/stitchKinds.js';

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
    threadsToBuy: 'linhas a comprar',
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
    blendsTip: 'Um ponto pode levar dois tons vizinhos na agulha, um fio de cada, quando ficam bem mais perto da foto; Qtd. Cores DMC conta então as linhas a comprar',
    blendsNeedFull: 'As misturas precisam da DMC completa.',
    noticeChartTooLarge:
      'Um gráfico de {size} pontos é grande demais: um gráfico tem no máximo {limit} pontos de lado, como o seu arquivo. Escolha uma largura menor.',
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
    fitTitle: 'Mostrar o gráfico inteiro',
    viewLabel: 'Vista',
    viewColours: 'Cores',
    viewSymbols: 'Símbolos',
    viewSymbolsOnly: 'Só símbolos',
    squareAt: 'Coluna {col}, linha {row}: {thread}',
    squareBare: 'tecido sem ponto',
    openChart: 'Abrir Gráfico',
    saveChart: 'Salvar Gráfico',
    saveChartAs: 'Salvar Gráfico Como…',
    reasonPictureNotChart: 'Isto é uma imagem, não um arquivo de gráfico: abra com “Abrir Foto”.',
    keysBtn: 'Teclas',
    keysTitle: 'Teclas do Tramelia',
    keysWindow: 'Janela',
    keysChart: 'Gráfico',
    keysThreads: 'Adicionar linha',
    keyOpenPhoto: 'Abrir uma foto',
    keyOpenChart: 'Abrir um arquivo de gráfico',
    keySave: 'Salvar o gráfico no seu arquivo (pergunta onde, da primeira vez)',
    keySaveAs: 'Salvar o gráfico num novo arquivo',
    keyClose: 'Fechar a janela (pergunta antes, se houver edições não salvas)',
    keyKeys: 'Mostrar esta lista de teclas',
    keyEscape: 'Fechar um painel, uma busca ou o aviso mais novo',
    keyReachChart: 'Ir até o gráfico e os outros controles',
    keyMove: 'Mover o quadrado do teclado no gráfico',
    keyApply: 'Usar a ferramenta no quadrado',
    keyEraseArea: 'Apagar a área inteira sob o quadrado, com qualquer ferramenta',
    keyScroll: 'Rolar o gráfico (com Ctrl: até os cantos)',
    keyZoom: 'Aproximar e afastar o gráfico',
    keyEndLine: 'Terminar a linha de ponto atrás que está sendo desenhada',
    keyUndo: 'Desfazer',
    keyRedo: 'Refazer',
    keySearch: 'Buscar por código ou nome; as setas percorrem as linhas achadas',
    keyPage: 'Percorrer de oito em oito',
    keyTake: 'Escolher a linha',
    keyCloseSearch: 'Fechar a busca; o teclado volta ao botão',
    keyOr: 'ou',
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
    toolBackstitch: 'Ponto atrás',
    toolHalf: 'Meio ponto',
    toolQuarter: 'Quarto de ponto',
    toolThreeQuarter: 'Três quartos de ponto',
    toolKnot: 'Nó francês',
    toolBead: 'Miçanga',
    backstitchTip: 'Arraste para uma linha entre pontos da grade; cliques seguidos fazem uma linha emendada, que Esc, Enter ou um clique duplo terminam; com Shift, também meios e centros dos quadrados',
    halfTip: 'Meio ponto / ou \\ pela diagonal mais perto do clique (no teclado, Espaço faz / e Shift+Espaço \\)',
    quarterTip: 'Quarto de ponto no canto do quadrado mais perto do clique',
    threeQuarterTip: 'Três quartos de ponto no canto do quadrado mais perto do clique',
    knotTip: 'Nó francês no ponto da grade mais perto do clique; com Shift, também meios e centros',
    beadTip: 'Miçanga no ponto da grade mais perto do clique; com Shift, também meios e centros',
    chosenThread: 'Linha escolhida:',
    addThread: 'Adicionar linha',
    addThreadSearch: 'Código ou nome da linha',
    addThreadList: 'Linhas DMC',
    addThreadNone: 'Nenhuma linha com esse código ou nome.',
    addThreadLoading: 'Carregando linhas...',
    addThreadFull: 'Um gráfico tem no máximo {limit} linhas, e este já tem todas',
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
    statusDrawnBackstitchOne: 'ponto atrás desenhado',
    statusDrawnBackstitchMany: 'pontos atrás desenhados',
    statusPlacedHalfOne: 'meio ponto feito',
    statusPlacedHalfMany: 'meios pontos feitos',
    statusPlacedQuarterOne: 'quarto de ponto feito',
    statusPlacedQuarterMany: 'quartos de ponto feitos',
    statusPlacedThreeQuarterOne: 'três quartos de ponto feito',
    statusPlacedThreeQuarterMany: 'três quartos de ponto feitos',
    statusPlacedKnotOne: 'nó francês feito',
    statusPlacedKnotMany: 'nós franceses feitos',
    statusPlacedBeadOne: 'miçanga posta',
    statusPlacedBeadMany: 'miçangas postas',
    statusErasedBackstitchOne: 'ponto atrás apagado',
    statusErasedBackstitchMany: 'pontos atrás apagados',
    statusErasedStraightOne: 'ponto reto apagado',
    statusErasedStraightMany: 'pontos retos apagados',
    statusErasedKnotOne: 'nó francês apagado',
    statusErasedKnotMany: 'nós franceses apagados',
    statusErasedBeadOne: 'miçanga apagada',
    statusErasedBeadMany: 'miçangas apagadas',
    countStitchOne: 'ponto',
    countStitchMany: 'pontos',
    countHalfOne: 'meio ponto',
    countHalfMany: 'meios pontos',
    countQuarterOne: 'quarto de ponto',
    countQuarterMany: 'quartos de ponto',
    countThreeQuarterOne: 'três quartos de ponto',
    countThreeQuarterMany: 'três quartos de ponto',
    countPetiteOne: 'ponto petit',
    countPetiteMany: 'pontos petit',
    countBackstitchOne: 'ponto atrás',
    countBackstitchMany: 'pontos atrás',
    countStraightOne: 'ponto reto',
    countStraightMany: 'pontos retos',
    countKnotOne: 'nó',
    countKnotMany: 'nós',
    countBeadOne: 'miçanga',
    countBeadMany: 'miçangas',
    underBare: 'sem ponto',
    underLines: 'linhas:',
    underPoints: 'nós e miçangas:',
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
    detailsTooLong: '{field} é longo demais para um arquivo de gráfico: {bytes} bytes, no máximo {limit}.',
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
    threadsToBuy: 'threads to buy',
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
    blendsTip: 'A stitch may take two neighbouring shades in the needle, one strand of each, where they come clearly closer to the photo; DMC Colors Qty then counts the threads to buy',
    blendsNeedFull: 'Blends need Full DMC.',
    noticeChartTooLarge:
      'A chart of {size} stitches is too large: a chart has at most {limit} stitches a side, as its chart file does. Choose a smaller width.',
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
    fitTitle: 'Show the whole chart',
    viewLabel: 'View',
    viewColours: 'Colours',
    viewSymbols: 'Symbols',
    viewSymbolsOnly: 'Symbols only',
    squareAt: 'Column {col}, row {row}: {thread}',
    squareBare: 'bare fabric',
    openChart: 'Open Chart',
    saveChart: 'Save Chart',
    saveChartAs: 'Save Chart As…',
    reasonPictureNotChart: 'This is a picture, not a chart file: open it with Open Photo.',
    keysBtn: 'Keys',
    keysTitle: 'Tramelia’s keys',
    keysWindow: 'Window',
    keysChart: 'Chart',
    keysThreads: 'Add thread',
    keyOpenPhoto: 'Open a photo',
    keyOpenChart: 'Open a chart file',
    keySave: 'Save the chart in its file (asks where the first time)',
    keySaveAs: 'Save the chart in a new file',
    keyClose: 'Close the window (asking first while edits are unsaved)',
    keyKeys: 'Show this list of keys',
    keyEscape: 'Close a panel, a search or the newest notice',
    keyReachChart: 'Reach the chart and the other controls',
    keyMove: 'Move the keyboard’s square on the chart',
    keyApply: 'Use the tool on the square',
    keyEraseArea: 'Erase the whole area under the square, whatever the tool',
    keyScroll: 'Scroll the chart (with Ctrl: to the corners)',
    keyZoom: 'Zoom the chart in and out',
    keyEndLine: 'End the backstitch line being drawn',
    keyUndo: 'Undo',
    keyRedo: 'Redo',
    keySearch: 'Search by code or name; the arrows walk the threads found',
    keyPage: 'Walk eight at a time',
    keyTake: 'Take the thread',
    keyCloseSearch: 'Close the search; the keyboard goes back to the button',
    keyOr: 'or',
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
    toolBackstitch: 'Backstitch',
    toolHalf: 'Half stitch',
    toolQuarter: 'Quarter stitch',
    toolThreeQuarter: 'Three-quarter stitch',
    toolKnot: 'French knot',
    toolBead: 'Bead',
    backstitchTip: 'Drag for a line between grid points; clicks one after another make a joined line that Escape, Enter or a double click ends; with Shift, also the squares’ edge midpoints and centres',
    halfTip: 'A half stitch / or \\ by the diagonal nearer the click (by keyboard, Space makes / and Shift+Space \\)',
    quarterTip: 'A quarter stitch in the corner of the square nearest the click',
    threeQuarterTip: 'A three-quarter stitch in the corner of the square nearest the click',
    knotTip: 'A French knot at the grid point nearest the click; with Shift, also edge midpoints and centres',
    beadTip: 'A bead at the grid point nearest the click; with Shift, also edge midpoints and centres',
    chosenThread: 'Chosen thread:',
    addThread: 'Add thread',
    addThreadSearch: 'Thread code or name',
    addThreadList: 'DMC threads',
    addThreadNone: 'No thread has that code or name.',
    addThreadLoading: 'Loading threads...',
    addThreadFull: 'A chart holds at most {limit} threads, and this one has them all',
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
    statusDrawnBackstitchOne: 'backstitch drawn',
    statusDrawnBackstitchMany: 'backstitches drawn',
    statusPlacedHalfOne: 'half stitch made',
    statusPlacedHalfMany: 'half stitches made',
    statusPlacedQuarterOne: 'quarter stitch made',
    statusPlacedQuarterMany: 'quarter stitches made',
    statusPlacedThreeQuarterOne: 'three-quarter stitch made',
    statusPlacedThreeQuarterMany: 'three-quarter stitches made',
    statusPlacedKnotOne: 'French knot made',
    statusPlacedKnotMany: 'French knots made',
    statusPlacedBeadOne: 'bead placed',
    statusPlacedBeadMany: 'beads placed',
    statusErasedBackstitchOne: 'backstitch erased',
    statusErasedBackstitchMany: 'backstitches erased',
    statusErasedStraightOne: 'straight stitch erased',
    statusErasedStraightMany: 'straight stitches erased',
    statusErasedKnotOne: 'French knot erased',
    statusErasedKnotMany: 'French knots erased',
    statusErasedBeadOne: 'bead erased',
    statusErasedBeadMany: 'beads erased',
    countStitchOne: 'stitch',
    countStitchMany: 'stitches',
    countHalfOne: 'half stitch',
    countHalfMany: 'half stitches',
    countQuarterOne: 'quarter stitch',
    countQuarterMany: 'quarter stitches',
    countThreeQuarterOne: 'three-quarter stitch',
    countThreeQuarterMany: 'three-quarter stitches',
    countPetiteOne: 'petite stitch',
    countPetiteMany: 'petite stitches',
    countBackstitchOne: 'backstitch',
    countBackstitchMany: 'backstitches',
    countStraightOne: 'straight stitch',
    countStraightMany: 'straight stitches',
    countKnotOne: 'knot',
    countKnotMany: 'knots',
    countBeadOne: 'bead',
    countBeadMany: 'beads',
    underBare: 'bare',
    underLines: 'lines:',
    underPoints: 'knots and beads:',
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
    detailsTooLong: '{field} is too long for a chart file: {bytes} bytes, at most {limit}.',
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

// The square at cell `index` of `chart` in words: "Column 12, row 4: 310 Black", counted from 1
// at the top-left corner as the PDF counts; its thread as the chart has it now.
// With `under` (StitchTools.under's { cell, parts, lines, points }), what else the square holds
// follows: "Column 3, row 4: 310 Black; half stitch 321 Red; lines: backstitch 310 Black".
export function squareText(language, chart, index, under = null) {
  const t = texts[language];
  const col = (index % chart.width) + 1;
  const row = Math.floor(index / chart.width) + 1;
  const cell = chart.cells[index];
  const entry = cell < 0 ? null : chart.palette[cell];
  const thread = entry ? `${threadCode(entry)} ${threadName(entry)}` : t.squareBare;
  const said = fillText(t.squareAt, { col: formatCount(language, col), row: formatCount(language, row), thread });
  if (!under || under.parts.length + under.lines.length + under.points.length === 0) return said;
  const nameOf = (i) => (chart.palette[i] ? `${threadCode(chart.palette[i])} ${threadName(chart.palette[i])}` : '');
  return `${said}; ${underText(language, { ...under, cell: -1 }, nameOf)}`;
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
// "3 backstitches drawn 310 Black", "1 bead erased".
// `status` is { kind, noun, count, threadName, undone, redone }; kind 'pick' names the chosen
// thread; `noun` (stitchKinds' KIND_NOUNS) names what a 'draw', 'place' or 'erase' made or took.
const STATUS_WORDS = { paint: 'statusPainted', fill: 'statusFilled', replace: 'statusReplaced' };
const NOUN_VERBS = { draw: 'statusDrawn', place: 'statusPlaced', erase: 'statusErased' };
export function editStatusText(language, status) {
  if (!status) return '';
  const t = texts[language];
  if (status.kind === 'pick') return `${t.statusPicked} ${status.threadName}`;
  const erased = status.threadName === '';
  let key = erased ? 'statusErased' : STATUS_WORDS[status.kind];
  if (status.noun) key = `${NOUN_VERBS[status.kind]}${status.noun[0].toUpperCase()}${status.noun.slice(1)}`;
  const words = t[`${key}${status.count === 1 ? 'One' : 'Many'}`];
  const what = `${formatCount(language, status.count)} ${words}${erased ? '' : ` ${status.threadName}`}`;
  if (status.undone) return `${t.statusUndone} ${what}`;
  if (status.redone) return `${t.statusRedone} ${what}`;
  return what;
}

// A thread's stitches of every kind, e.g. "1,063 backstitches, 10 knots" (`count`: its full
// stitches; `kinds`: stitchKinds' counts in KIND_NOUNS' order). Kinds it has none of are left out.
export function kindCountsText(language, count, kinds) {
  const t = texts[language];
  const said = [];
  const say = (n, noun) => {
    if (n > 0) said.push(`${formatCount(language, n)} ${t[`count${noun}${n === 1 ? 'One' : 'Many'}`]}`);
  };
  say(count, 'Stitch');
  KIND_NOUNS.forEach((noun, i) => say(kinds?.[i] ?? 0, noun[0].toUpperCase() + noun.slice(1)));
  return said.join(', ');
}

// What the keyboard's square holds, for a screen reader: "310 Black; half stitch 321 Red; lines:
// backstitch 310 Black; knots and beads: French knot 310 Black", or "bare". `under` is
// StitchTools.under's { cell, parts, lines, points }; `nameOf(entry)` names a palette entry.
export function underText(language, { cell, parts, lines, points }, nameOf) {
  const t = texts[language];
  const named = (list) => (element) => {
    const noun = KIND_NOUNS[nounOf(list, element)];
    const word = noun ? t[`count${noun[0].toUpperCase()}${noun.slice(1)}One`] : '';
    return `${word} ${nameOf(element[list === 'points' ? 2 : 4])}`.trim();
  };
  const said = [];
  if (cell >= 0) said.push(nameOf(cell));
  said.push(...parts.map(named('parts')));
  if (lines.length > 0) said.push(`${t.underLines} ${lines.map(named('lines')).join(', ')}`);
  if (points.length > 0) said.push(`${t.underPoints} ${points.map(named('points')).join(', ')}`);
  return said.length > 0 ? said.join('; ') : t.underBare;
}
