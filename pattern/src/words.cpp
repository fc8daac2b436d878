/*
 * Holds the fixed wording in two tables, one for each language, and builds the sentences that
 * carry numbers or lists. A caller picks a table once with wordsFor and passes it to the other
 * functions, which read its Lang to choose word order, plurals and the decimal mark. Some wording
 * therefore lives in the functions and not in the tables, and a new language would need both.
 * Nothing here changes after start-up, and the results are new strings in UTF-8.
 */
#include "words.hpp"

#include <charconv>
#include <vector>

namespace pattern {

namespace {

// The strings are matched to the members of Words by position alone. Swapping two neighbours, or
// leaving one out among them, still compiles and prints the wrong text, so a new member needs its
// string at the same place in both tables. Fabrics and Strands pair by index: the fourth, 18-count
// Aida, takes "1 or 2". Spaces at the ends of pieces such as "Designed by " belong to the text,
// since pieces are joined as they stand.
const Words english{
    Language::English,
    "Picture",
    "Page map",
    "What to buy and cut",
    "Fabric",
    "Finished size",
    "Fabric to cut",
    "Strands",
    {"11-count Aida", "14-count Aida", "16-count Aida", "18-count Aida",
     "28-count evenweave over two"},
    {"3", "2", "2", "1 or 2", "2"},
    "in",
    "Fabric to cut: the finished size plus 7.5 cm on every side, for framing or a hoop.",
    {"Each square is one full cross stitch; its symbol names the thread in the key.",
     "Arrows at the edges of the chart pages mark the centre column and row; start there.",
     "Shaded squares at the top and left of a chart page repeat the page above or before it."},
    "Check: this bar is 5 cm long when printed at actual size",
    "Designed by ",
    "Cross-stitch pattern",
    "Thread key",
    "Thread key (continued)",
    "Thread key continues overleaf",
    "Symbol",
    "Colour",
    "Thread",
    "Name",
    "Stitches",
    "Skeins",
    "DMC",
    "colour not in the thread list",
    "Skeins: 8 m six-strand skeins for full crosses on 14-count Aida with two strands, with half "
    "again for starting, ending and travelling; at least one.",
    "1 + 1 strands",
    "Blends",
    "Blends (continued)",
    "First thread",
    "Second thread",
    "Threads to buy",
    "Threads to buy (continued)",
    "In blends",
    {"Blends: one strand of each of the two threads together in the needle, stitched as two "
     "strands of one thread.",
     "A blended stitch counts as half a stitch of each of its threads; the threads to buy add "
     "their blended stitches to their skeins."},
    "Backstitch",
    "Backstitch (continued)",
    "Line",
    "Length",
    "French knots",
    "French knots (continued)",
    "Beads",
    "Beads (continued)",
    "Knot",
    "Bead",
    "Count",
    "Fabric: ",
    " count",
    "colour ",
    "This chart holds ",
    " and ",
    {"full cross stitches", "part stitches (half, quarter, three-quarter, petite)", "backstitch",
     "straight stitches", "French knots", "beads"},
    ". Each stitch's symbol or line names its thread in the key: part stitches fill the part of "
    "the square they cover, with a smaller symbol; backstitch runs over the grid, lengths in "
    "stitches; knots are dots and beads rings on the grid's points.",
    "Backstitch and knots in the skeins: backstitch by its length, along the front and as much "
    "again on the back, with its strands (one when the chart does not say); a French knot 25 mm "
    "of two strands; half again for starting and ending. Beads are bought by the count.",
};

// Keeps the same order as the English table, array entries included. Numbers inside these
// sentences are typed with their decimal comma, as in "7,5 cm", because they do not pass through
// decimal(). Accented letters take more than one byte, so a string's size is not its count of
// letters.
const Words portuguese{
    Language::Portuguese,
    "Imagem",
    "Mapa das páginas",
    "O que comprar e cortar",
    "Tecido",
    "Tamanho final",
    "Tecido a cortar",
    "Fios",
    {"Aida 11 pontos/polegada", "Aida 14 pontos/polegada", "Aida 16 pontos/polegada",
     "Aida 18 pontos/polegada", "Linho 28 fios, sobre dois"},
    {"3", "2", "2", "1 ou 2", "2"},
    "pol",
    "Tecido a cortar: o tamanho final mais 7,5 cm de cada lado, para o bastidor ou a moldura.",
    {"Cada quadrado é um ponto cruz inteiro; seu símbolo indica a linha na legenda.",
     "As setas nas bordas das páginas do gráfico marcam a coluna e a linha centrais; comece ali.",
     "Os quadrados sombreados no alto e à esquerda repetem a página de cima ou a anterior."},
    "Confira: esta barra mede 5 cm quando impressa em tamanho real",
    "Criação: ",
    "Gráfico de ponto cruz",
    "Legenda das linhas",
    "Legenda das linhas (continuação)",
    "A legenda continua na próxima página",
    "Símbolo",
    "Cor",
    "Linha",
    "Nome",
    "Pontos",
    "Meadas",
    "DMC",
    "cor fora da lista de linhas",
    "Meadas: meadas de 8 m com seis fios, para pontos cruz inteiros em Aida 14 com dois fios, com "
    "metade a mais para começar, terminar e passar entre pontos; no mínimo uma.",
    "1 + 1 fios",
    "Misturas",
    "Misturas (continuação)",
    "Primeira linha",
    "Segunda linha",
    "Linhas a comprar",
    "Linhas a comprar (continuação)",
    "Em misturas",
    {"Misturas: um fio de cada uma das duas linhas, juntos na agulha, bordados como dois fios "
     "de uma linha.",
     "Um ponto misturado conta como meio ponto de cada uma das suas linhas; as linhas a comprar "
     "somam esses pontos às suas meadas."},
    "Ponto atrás",
    "Ponto atrás (continuação)",
    "Traço",
    "Comprimento",
    "Nós franceses",
    "Nós franceses (continuação)",
    "Miçangas",
    "Miçangas (continuação)",
    "Nó",
    "Miçanga",
    "Quantidade",
    "Tecido: ",
    " pontos/polegada",
    "cor ",
    "Este gráfico tem ",
    " e ",
    {"pontos cruz inteiros", "pontos parciais (meio ponto, quarto, três quartos, petit point)",
     "ponto atrás", "pontos retos", "nós franceses", "miçangas"},
    ". O símbolo ou o traço de cada ponto indica a sua linha na legenda: os pontos parciais "
    "preenchem a parte do quadrado que cobrem, com um símbolo menor; o ponto atrás corre sobre a "
    "grade, com o comprimento em pontos; os nós franceses são pontos cheios e as miçangas "
    "anéis, nos cruzamentos da grade.",
    "Ponto atrás e nós franceses nas meadas: o ponto atrás pelo seu comprimento, pela frente e "
    "outro tanto pelo avesso, com os seus fios (um quando o gráfico não diz); um nó francês 25 "
    "mm de dois fios; metade a mais para começar e terminar. As miçangas compram-se pela "
    "quantidade.",
};

// Only exactly 1 takes the singular, so zero reads as a plural: "0 skeins", "1 skein", "2 skeins".
std::string count(std::int64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// Any language but Portuguese gets the English table. The reference is to a constant that lasts as
// long as the program, so callers may keep its address.
const Words& wordsFor(Language language) {
    return language == Language::Portuguese ? portuguese : english;
}

// 2.5 gives "2.5" in English and "2,5" in Portuguese; a whole 3 still shows its decimal, "3.0".
std::string decimal(double value, Language language) {
    char text[32];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    // A number too long for the 32 characters, such as 1e31 with its 32 digits before the point,
    // becomes "?". The check comes first because the buffer's contents mean nothing after an
    // error.
    if (error != std::errc{})
        return "?";
    // to_chars writes no final null, so the string is cut at the end it reports.
    std::string out(text, end);
    if (language == Language::Portuguese) {
        for (char& c : out)
            c = c == '.' ? ',' : c;
    }
    return out;
}

// Joins size, threads, pages and paper, then the remarks that apply. A Portuguese chart of 120 by
// 80 with one thread, no blends and one page on Letter, without colour, reads "120 × 80 pontos · 1
// cor · 1 página do gráfico em Carta (EUA) · só símbolos".
std::string summaryText(const Words& words, const Summary& s) {
    const bool pt = words.Lang == Language::Portuguese;
    std::string paper(paperName(s.Sheet));
    // Only Letter has a Portuguese name of its own here; other sheets keep what paperName gives.
    if (pt && s.Sheet == Paper::Letter)
        paper = "Carta (EUA)";
    // A ThreadsToBuy of zero means there are no blends to account for, and the plain thread count
    // is shown. Above zero it replaces that count, and the wording changes to threads to buy.
    std::string text =
        std::to_string(s.Width) + " × " + std::to_string(s.Height) +
        (pt ? " pontos · " : " stitches · ") +
        (s.ThreadsToBuy > 0 ? count(static_cast<std::int64_t>(s.ThreadsToBuy),
                                    pt ? "linha a comprar" : "thread to buy",
                                    pt ? "linhas a comprar" : "threads to buy")
                            : count(static_cast<std::int64_t>(s.Threads), pt ? "cor" : "thread",
                                    pt ? "cores" : "threads")) +
        " · " +
        count(static_cast<std::int64_t>(s.Pages), pt ? "página do gráfico" : "chart page",
              pt ? "páginas do gráfico" : "chart pages") +
        (pt ? " em " : " on ") + paper;
    // Must directly follow the paper's name, before the square size is added: "on A4 landscape,
    // squares of 2.5 mm".
    if (s.Landscape)
        text += pt ? " paisagem" : " landscape";
    // The bounds are where decimal() stops printing "3.0": 2.94 would show as 2.9 and 3.06 as 3.1.
    // Inside them the size would read as the usual one, so it is left out.
    if (s.SquareMm < 2.95 || s.SquareMm > 3.05)
        text +=
            (pt ? ", quadrados de " : ", squares of ") + decimal(s.SquareMm, words.Lang) + " mm";
    if (pt)
        text += s.Colour ? " · cores e símbolos" : " · só símbolos";
    else
        text += s.Colour ? " · colour and symbols" : " · symbols only";
    return text;
}

// Each number picks its own singular or plural: "Total: 200 stitches, 1 skein".
std::string totalsText(const Words& words, std::int64_t stitches, std::int64_t skeins) {
    if (words.Lang == Language::Portuguese)
        return "Total: " + count(stitches, "ponto", "pontos") + ", " +
               count(skeins, "meada", "meadas");
    return "Total: " + count(stitches, "stitch", "stitches") + ", " +
           count(skeins, "skein", "skeins");
}

// Page and part numbers are printed as given, with nothing added, so they must already count from
// 1. The column and row ranges arrive as finished text. Each language has its whole sentence
// because the word for the chart falls at a different place.
std::string pageFootText(const Words& words, int page, int pages, int part, std::size_t parts,
                         std::string_view columns, std::string_view rows) {
    if (words.Lang == Language::Portuguese)
        return "Página " + std::to_string(page) + " de " + std::to_string(pages) + " — parte " +
               std::to_string(part) + " de " + std::to_string(parts) + " do gráfico · colunas " +
               std::string(columns) + ", linhas " + std::string(rows);
    return "Page " + std::to_string(page) + " of " + std::to_string(pages) + " — chart part " +
           std::to_string(part) + " of " + std::to_string(parts) + " · columns " +
           std::string(columns) + ", rows " + std::string(rows);
}

// Names the kinds present in the table's order, with commas between them and the language's "and"
// before the last.
std::string kindsText(const Words& words, const Kinds& kinds) {
    // These flags must stay in the order of KindNames, as the loop pairs them by index. Its bound
    // is the number of names, so a seventh name without a seventh flag would read past this array.
    const bool present[] = {kinds.Full,     kinds.Parts, kinds.Backstitch,
                            kinds.Straight, kinds.Knots, kinds.Beads};
    std::vector<std::string_view> named;
    for (std::size_t i = 0; i < words.KindNames.size(); ++i) {
        if (present[i])
            named.push_back(words.KindNames[i]);
    }
    // The count alone cannot tell full crosses from another single kind, so the other flags are
    // tested too. A chart of backstitch only still gets "This chart holds backstitch"; one with no
    // kind set gets the full-cross note.
    if (named.size() <= 1 && !kinds.Parts && !kinds.Backstitch && !kinds.Straight && !kinds.Knots &&
        !kinds.Beads)
        return std::string(words.Notes[0]);
    std::string text(words.HoldsIntro);
    // With full crosses, backstitch and knots, the second name is preceded by ", " and the third
    // by " and ". Two names get only " and ", and a single one gets neither.
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (i > 0)
            text += i + 1 == named.size() ? words.And : ", ";
        text += named[i];
    }
    // KindsHow begins with the full stop that ends the list, so nothing is put between them.
    return text + std::string(words.KindsHow);
}

// The closing text is added unchanged and should come from the same table as words, or the line
// would mix languages: "Página 2 de 11 · A legenda continua na próxima página".
std::string keyFootText(const Words& words, int page, int pages, std::string_view what) {
    const bool pt = words.Lang == Language::Portuguese;
    return std::string(pt ? "Página " : "Page ") + std::to_string(page) + (pt ? " de " : " of ") +
           std::to_string(pages) + " · " + std::string(what);
}

}  // namespace pattern
