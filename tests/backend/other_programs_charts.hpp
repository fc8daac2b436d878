#pragma once
// Chart files in the styles other pattern programs write, written here by hand from the public
// description of the format: for the chart file's tests and the window's saves alike.

namespace testpics::charts {

// Padded numbers, colours with "#", a cloth item, one element of each drawn kind, one backstitch
// off the chart, comment boxes with markup and a namespace, and a format section.
inline constexpr const char* paddedFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<chart>
<format comments01="written by hand"/>
<properties oxsversion="1.0" software="Other" chartwidth="3" chartheight="2" charttitle="Owl" author="Bea" copyright="" palettecount="3"/>
<palette>
<palette_item index="0" number="cloth" name="cloth" color="#f0e8d8"/>
<palette_item index="1" number="DMC    310" name="Black" color="000000" symbol="X"/>
<palette_item index="2" number="Anchor 403" name="Black" color="#1E1E1E"/>
<palette_item index="3" number="DMC  BLANC" name="White" color="ffffff"/>
</palette>
<fullstitches>
<stitch x="0" y="0" palindex="1"/>
<stitch x="2" y="1" palindex="2"/>
<stitch palindex="3" y="0" x="1"/>
</fullstitches>
<partstitches>
<partstitch x="1" y="1" palindex1="1" palindex2="0" direction="3"/>
</partstitches>
<backstitches>
<backstitch x1="0" y1="0" x2="2" y2="2" palindex="1" objecttype="backstitch" sequence="0"/>
<backstitch x1="2" y1="2" x2="4" y2="0" palindex="2" objecttype="backstitch" sequence="1"/>
</backstitches>
<ornaments_inc_knots_and_beads>
<object x1="3" y1="1" palindex="3" objecttype="knot"/>
</ornaments_inc_knots_and_beads>
<commentboxes>
<commentbox x="0" y="0" width="4" height="2" text="eyes &amp; beak"><line>two &lt;strands&gt;</line></commentbox>
<commentbox xmlns:ed="urn:editor" x="1" y="1" ed:colour="red"><![CDATA[a < b]]></commentbox>
</commentboxes>
</chart>
)";

// Numbers without a maker, a bead maker's number run together, comma decimals (a full stitch's
// whole coordinates among them), a tinted Aida
// with its count, strands for backstitch, and palette attributes of a publisher's program.
inline constexpr const char* bareNumbersFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<chart>
<properties oxsversion="1.0" software="Comma" chartheight="4" chartwidth="4" charttitle="Bee" stitchesperinch="18" misc1="a" misc2="" company="Studio &quot;Fio&quot;"/>
<palette>
<palette_item index="0" number="cloth" name="Dusty Rose" color="C8A096" kind="Aida" comments="tea-dyed"/>
<palette_item index="1" number="310" name="Black" color="000000" strands="2" bsstrands="1" bscolor="101010" printcolor="000000" colorcmyk="000000FF" symbol="100" fontname="Stitch Symbols" locked="true"/>
<palette_item index="2" number="Millhill00423" name="Ice" color="E8F0F8" strands="1"/>
<palette_item index="3" number="Madeira 2400" name="Snow" color="FFFFFF" metalic="false"/>
</palette>
<fullstitches>
<stitch x="1" y="1" palindex="1" marked="true"/>
<stitch x="2,0" y="1.0" palindex="3"/>
</fullstitches>
<backstitches>
<backstitch x1="0,5" y1="1" x2="2,5" y2="1" palindex="1" objecttype="backstitch"/>
<backstitch x1="0" y1="0" x2="4" y2="4" palindex="3" objecttype="straightstitch" marked="false"/>
</backstitches>
<ornaments_inc_knots_and_beads>
<object x1="1,5" y1="1,5" palindex="2" objecttype="bead3mm"/>
<object x1="2.5" y1="0.5" palindex="1" objecttype="knot" sequence="4"/>
</ornaments_inc_knots_and_beads>
</chart>
)";

// Every kind of part stitch in both forms, elements of kinds and places Tramelia does not draw,
// a section of special stitch models, comments and processing instructions among the stitches.
inline constexpr const char* everyKindFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<chart>
<properties chartwidth="5" chartheight="5" charttitle="Kinds"/>
<palette>
<palette_item index="0" number="cloth" name="cloth" color="FFFFFF"/>
<palette_item index="1" number="DMC 321" name="Red" color="C72B3B"/>
<palette_item index="2" number="DMC 796" name="Royal Blue" color="11416D"/>
<palette_item index="3" number="Kreinik 002" name="Gold" color="D4AF37"/>
</palette>
<fullstitches>
<stitch x="0" y="0" palindex="1"/>
</fullstitches>
<partstitches>
<partstitch x="1" y="1" palindex1="1" palindex2="2" direction="1"/>
<partstitch x="2" y="1" palindex1="2" palindex2="0" direction="2" marked="true"/>
<partstitch x="3" y="1" palindex1="0" palindex2="1" direction="2"/>
<partstitch x="4" y="1" palindex1="1" palindex2="0" direction="4"/>
<!-- a stitch of a direction no program here knows -->
<partstitch x="0" y="2" palindex1="1" palindex2="0" direction="7"/>
<partstitch x="9" y="9" palindex1="1" palindex2="0" direction="3"/>
</partstitches>
<backstitches>
<backstitch x1="0" y1="0" x2="0.5" y2="0.5" palindex="2" objecttype="backstitch"/>
<backstitch x1="1" y1="1" x2="1" y2="3" palindex="2" objecttype="daisy" sequence="2"/>
<?editor keep-this?>
<backstitch x1="1.00" y1="0.00" x2="0.43" y2="0.26" x3="0.06" y3="0.66" palindex="1" objecttype="curvedstitch"/>
</backstitches>
<ornaments_inc_knots_and_beads>
<object x1="2" y1="2" palindex="1" objecttype="quarter"/>
<object x1="3.5" y1="2" palindex="2" objecttype="quarter" petit="false"/>
<object x1="2.5" y1="3.5" palindex="1" objecttype="quarter" petit="true"/>
<object x1="4" y1="3" palindex="2" objecttype="tent" direction="1"/>
<object x1="4" y1="4" palindex="2" objecttype="tent" direction="2"/>
<object x1="3.5" y1="2.5" palindex="2" objecttype="fullcross"/>
<object x1="1" y1="1" palindex="3" objecttype="bead"/>
<object x1="10" y1="5.5" palindex="3" modindex="0" rotation="90" objecttype="specialstitch"/>
</ornaments_inc_knots_and_beads>
<special_stitch_models>
<model unique_name="Lazy Daisy" name="Lazy Daisy" width="1.0" height="1.5">
<backstitch x1="0.03" y1="1.13" x2="0.23" y2="0.93" palindex="1" objecttype="curvedstitch"/>
</model>
</special_stitch_models>
</chart>
)";

// Namespaces declared on the root and on a section, used by kept and drawn elements alike; text
// with '>' and '&' in kept content.
inline constexpr const char* namespacesFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<chart xmlns:ed="urn:editor?a&amp;b" ed:made="yes">
<properties chartwidth="2" chartheight="2" ed:build="7"/>
<palette>
<palette_item index="0" number="cloth" name="cloth" color="FFFFFF"/>
<palette_item index="1" number="DMC 310" name="Black" color="000000" ed:tag="dark"/>
</palette>
<fullstitches>
<stitch x="0" y="0" palindex="1"/>
</fullstitches>
<backstitches xmlns:p="urn:pen">
<backstitch x1="0" y1="0" x2="2" y2="2" palindex="1" objecttype="backstitch" p:width="3"/>
<p:curve x1="0" y1="0" ed:kind="arc">a &gt; b &amp; c</p:curve>
</backstitches>
<commentboxes>
<ed:note at="1">x > y</ed:note>
</commentboxes>
</chart>
)";

// Every file above.
inline constexpr const char* otherProgramsCharts[] = {paddedFile, bareNumbersFile, everyKindFile,
                                                      namespacesFile};

}  // namespace testpics::charts
