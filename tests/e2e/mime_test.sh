#!/bin/sh
# The chart file's MIME type as a desktop sees it: the definition builds a MIME database of its
# own in a scratch folder, a chart file (and only it) is told as the chart type there, and the
# launcher entry names every type the program opens, the chart type among them.
# Usage: mime_test.sh <packaging folder>
set -u
packaging=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL $*"; exit 1; }
chartType=application/x-oxs+xml

mkdir -p "$scratch/mime/packages"
cp "$packaging/tramelia.xml" "$scratch/mime/packages/"
update-mime-database "$scratch/mime" || fail "update-mime-database refused the definition"
grep -q "^$chartType\$" "$scratch/mime/types" || fail "the database has no $chartType"
echo "ok   the definition builds a database holding $chartType"

printf '<?xml version="1.0" encoding="UTF-8"?>\n<chart><properties/></chart>\n' >"$scratch/rose.oxs"
printf 'not a chart\n' >"$scratch/ROSE.OXS"
printf '<?xml version="1.0"?>\n<chart/>\n' >"$scratch/rose.xml"
query() {
    XDG_DATA_HOME="$scratch" XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP= \
        xdg-mime query filetype "$1"
}
for name in rose.oxs ROSE.OXS; do
    got=$(query "$scratch/$name")
    [ "$got" = "$chartType" ] || fail "xdg-mime query filetype $name gives '$got', not $chartType"
    echo "ok   $name is $chartType"
done
got=$(query "$scratch/rose.xml")
[ "$got" = "$chartType" ] && fail "any XML file with a chart root is taken for a chart file"
echo "ok   rose.xml stays $got"

mimeTypes=$(sed -n 's/^MimeType=//p' "$packaging/tramelia.desktop")
for type in image/png image/jpeg "$chartType"; do
    case ";$mimeTypes" in
        *";$type;"*) echo "ok   the launcher entry opens $type" ;;
        *) fail "the launcher entry's MimeType ($mimeTypes) leaves out $type" ;;
    esac
done
grep -q '^Exec=tramelia %f$' "$packaging/tramelia.desktop" || fail "the launcher entry does not hand over the file"
echo "ok   the launcher entry hands the file to tramelia"
