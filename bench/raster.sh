#!/usr/bin/env bash
# The printer application's graphics: ten letter pages of text, rules and a
# picture, made as a PDF with Ghostscript, rendered by it to 1-bit PBM at
# 300 dpi and fed to our LaserJet encoder at PCL 5, against the same PDF
# through Ghostscript's own ljet4 device at 300 dpi: bytes per page, ours no
# larger. And the milliseconds a page takes to encode for the LaserJet at
# 300 dpi and the 24-pin printer at 180 dpi (the best of five runs). Exits
# non-zero when a page of ours is the larger. Needs Debian's ghostscript.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v gs >/dev/null || {
  echo "Ghostscript is needed (apt-get install ghostscript)" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The document: on each page a title, a frame and rules (some one dot wide
# at 300 dpi, 0.24 point), bars, paragraphs of text, and a picture in grey
# (rings), which the renderers halftone.
cat >"$work/pages.ps" <<'PS'
%!PS
<< /PageSize [612 792] >> setpagedevice
/words [(printer) (raster) (graphics) (the) (of) (dots) (rows) (bands) (and)
  (paper) (feed) (delta) (seed) (a) (run) (bytes) (page) (line) (to) (frame)
  (picture) (toner) (pins) (column) (inch) (LaserJet) (ESC/P) (PackBits)] def
/textblock {  % x y lines
  /lines exch def /y exch def /x exch def
  /Times-Roman findfont 10 scalefont setfont
  lines {
    x y moveto
    { words rand words length mod get
      dup stringwidth pop currentpoint pop add 540 gt { pop exit } if
      show ( ) show } loop
    /y y 12 sub def
  } repeat
} def
/picture {  % x y size
  gsave 3 1 roll translate dup scale
  /row 0 def /samples 128 string def
  128 128 8 [128 0 0 -128 0 128]
  { 0 1 127 {
      /i exch def
      samples i
      i 64 sub dup mul row 64 sub dup mul add sqrt 12 mul sin 1 add 127 mul
      row 2 mul sin 20 mul add 0 max 255 min cvi put
    } for
    /row row 1 add def samples } image
  grestore
} def
1 1 10 {
  /page exch def
  page srand
  % The frame, and a rule one dot wide inside it.
  1 setlinewidth 36 36 540 720 rectstroke
  0.24 setlinewidth 40 40 532 712 rectstroke
  /Helvetica-Bold findfont 22 scalefont setfont
  72 710 moveto (Page ) show page 2 string cvs show ( of the raster bench) show
  2 setlinewidth 72 700 moveto 540 700 lineto stroke
  0.24 setlinewidth 72 696 moveto 540 696 lineto stroke
  % Bars of many widths.
  0 1 20 { /b exch def 72 b 14 mul add 600 b 0.5 mul 0.5 add 60 rectfill } for
  % Text, the picture (its place and size from page to page), more text.
  72 580 12 textblock
  /size 150 page 8 mul add def
  page 2 mod 0 eq { 540 size sub } { 72 } ifelse 430 size sub size picture
  72 190 page 1 add textblock
  showpage
} for
PS
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o "$work/pages.pdf" \
  "$work/pages.ps"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r300 \
  -o "$work/page-%02d.pbm" "$work/pages.pdf"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r180 \
  -o "$work/escp-%02d.pbm" "$work/pages.pdf"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ljet4 -r300 \
  -o "$work/ljet4-%02d.prn" "$work/pages.pdf"

c++ -std=c++20 -O2 -I"$root" -o "$work/raster_bench" "$root/bench/raster_bench.cc" \
  "$root"/printer_app/raster/{dot_row,escp_bit_image,escp_units,pcl_compression,pcl_raster}.cc

# Our LaserJet pages leave out the 75 dots left of its logical page, as the
# printer application does for letter paper.
"$work/raster_bench" pcl5 75 "$work"/page-*.pbm >"$work/pcl5"
"$work/raster_bench" escp24 0 "$work"/escp-*.pbm >"$work/escp24"

failed=0
ours_total=0
theirs_total=0
printf '%-6s %12s %12s\n' page "ours (PCL 5)" "ljet4"
for page in $(seq 1 10); do
  ours=$(awk -v p="$page" '$1 == "page" && $2 == p { print $3 }' "$work/pcl5")
  theirs=$(stat -c %s "$work/ljet4-$(printf %02d "$page").prn")
  printf '%-6s %12d %12d\n' "$page" "$ours" "$theirs"
  ours_total=$((ours_total + ours))
  theirs_total=$((theirs_total + theirs))
  if [ "$ours" -gt "$theirs" ]; then
    echo "  ours is the larger"
    failed=1
  fi
done
printf '%-6s %12d %12d  (bytes per page on average)\n' mean \
  $((ours_total / 10)) $((theirs_total / 10))
printf 'LaserJet, PCL 5 at 300 dpi: %s ms per page\n' \
  "$(awk '$1 == "ms_per_page" { print $2 }' "$work/pcl5")"
printf '24-pin ESC/P at 180 dpi:    %s ms per page (%d bytes per page on average)\n' \
  "$(awk '$1 == "ms_per_page" { print $2 }' "$work/escp24")" \
  "$(awk '$1 == "page" { s += $3 } END { print int(s / 10) }' "$work/escp24")"
exit "$failed"
