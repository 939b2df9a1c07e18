#!/usr/bin/env bash
# Draws the browser's pictures and icons with ImageMagick. The GIF files it writes are kept in
# the repository; the build turns them into byte arrays, so this runs only when a picture changes.
set -euo pipefail
cd "$(dirname "$0")"

font=DejaVu-Sans
bold=DejaVu-Sans-Bold
teal='#2b7a8a'
deep='#1d5866'
mist='#e6f2f4'
ink='#33464b'

# The calm medical mark of every picture: a white cross on a teal disc, centred at cx,cy.
mark() {  # cx cy radius
  local cx=$1 cy=$2 r=$3 a=$(( $3 * 45 / 100 )) b=$(( $3 * 16 / 100 ))
  printf '%s\n' -fill "$teal" -stroke none -draw "circle $cx,$cy $cx,$(( cy - r ))" \
    -fill white -draw "roundrectangle $(( cx - b )),$(( cy - a )) $(( cx + b )),$(( cy + a )) 2,2" \
    -draw "roundrectangle $(( cx - a )),$(( cy - b )) $(( cx + a )),$(( cy + b )) 2,2"
}

# A quiet heart-beat line across the width w at height y.
pulse() {  # w y colour
  local w=$1 y=$2
  printf '%s\n' -fill none -stroke "$3" -strokewidth 2 -draw \
    "polyline 0,$y $(( w * 40 / 100 )),$y $(( w * 44 / 100 )),$(( y - 8 )) $(( w * 48 / 100 )),$(( y + 6 )) $(( w * 52 / 100 )),$(( y - 26 )) $(( w * 56 / 100 )),$(( y + 14 )) $(( w * 60 / 100 )),$y $w,$y" \
    -stroke none
}

mapfile -t splash_mark < <(mark 84 112 44)
mapfile -t dialog_mark < <(mark 36 29 20)
mapfile -t splash_pulse < <(pulse 480 232 '#9fcbd3')
mapfile -t know_pulse < <(pulse 400 272 '#c5e0e5')

# Splash, 480 x 308.
convert -size 480x308 "gradient:white-$mist" "${splash_mark[@]}" \
  -font "$bold" -pointsize 54 -fill "$deep" -annotate +150+128 'Ordovis' \
  -font "$font" -pointsize 17 -fill "$ink" -annotate +153+160 'ICD-10-GM Klassifikation' \
  "${splash_pulse[@]}" \
  -font "$font" -pointsize 12 -fill "$ink" -annotate +24+290 'Version 1.0  ·  Morvane' \
  -fill "$teal" -gravity southeast -annotate +24+9 'Die Daten werden geladen ...' \
  -colors 64 GIF:start2.gif

# Left strip of every dialog, 150 x 376.
convert -size 150x376 "gradient:$teal-$deep" \
  -fill white -stroke none -draw 'circle 75,70 75,32' \
  -fill "$teal" -draw 'roundrectangle 69,53 81,87 2,2' -draw 'roundrectangle 58,64 92,76 2,2' \
  -font "$bold" -pointsize 38 -fill white -gravity center -annotate 270x270+6+48 'Ordovis' \
  -font "$font" -pointsize 14 -fill '#d6ecef' -gravity south -annotate +0+18 'ICD-10-GM' \
  -colors 64 GIF:welcome.gif

# Right picture of the welcome and Tips dialogs, 400 x 300.
convert -size 400x300 xc:white -fill "$mist" -draw 'rectangle 0,0 400,58' "${dialog_mark[@]}" \
  -font "$bold" -pointsize 22 -fill "$deep" -annotate +68+38 'Gut zu wissen' \
  -font "$font" -pointsize 12 -fill "$ink" \
  -annotate +18+88 'Ordovis zeigt die ICD-10-GM als einen Baum:' \
  -annotate +18+104 'Kapitel, darunter Gruppen, darunter die Codes.' \
  -fill "$teal" -annotate +18+124 '•' -annotate +18+156 '•' -annotate +18+188 '•' -annotate +18+220 '•' \
  -annotate +18+238 '•' \
  -fill "$ink" \
  -annotate +32+124 'Strg+F, Alt+S: Suche nach Code, Titel oder Eintrag' \
  -annotate +32+140 'im Alphabetischen Verzeichnis, dann Eingabetaste.' \
  -annotate +32+156 'Tab führt in den Baum und die Trefferliste: Pfeile,' \
  -annotate +32+172 'Pos1, Ende, Bild auf/ab; Eingabe öffnet, schließt.' \
  -annotate +32+188 'Strg+C kopiert den Code (E11.9-), Strg+Umschalt+C' \
  -annotate +32+204 'den Code für die Abrechnung (E11.9).' \
  -annotate +32+220 'Alt+A: Menü Ausgabe, ein anderes Jahr zeigen.' \
  -annotate +32+238 'Rechtsklick: Kontextmenü. F1: Tips. Strg+Q: Ende.' \
  "${know_pulse[@]}" \
  -colors 64 GIF:know.gif

# Right picture of the About dialog, 400 x 300.
convert -size 400x300 xc:white -fill "$mist" -draw 'rectangle 0,0 400,58' "${dialog_mark[@]}" \
  -font "$bold" -pointsize 22 -fill "$deep" -annotate +68+38 'Über Ordovis' \
  -font "$bold" -pointsize 16 -fill "$ink" -annotate +18+94 'Ordovis 1.0' \
  -font "$font" -pointsize 12 -fill "$ink" \
  -annotate +18+116 'Browser für die Klassifikation ICD-10-GM' \
  -annotate +18+146 'Kapitel, Gruppen und Codes der Diagnosen' \
  -annotate +18+162 'in einem Baum, mit Suche und Zwischenablage.' \
  -annotate +18+192 'Die Klassifikation liegt in den Datenbanken' \
  -annotate +18+208 'neben dem Programm.' \
  -font "$bold" -fill "$teal" -annotate +18+238 'Morvane' \
  "${know_pulse[@]}" \
  -colors 64 GIF:about.gif

# Icon of the search button, 20 x 16: a magnifier on a transparent ground.
convert -size 20x16 xc:'#c0c0c0' +antialias \
  -fill '#dff1f5' -stroke "$deep" -strokewidth 2 -draw 'circle 8,6 8,2' \
  -stroke '#5a3c1e' -strokewidth 3 -draw 'line 12,10 17,14' \
  -transparent '#c0c0c0' -colors 16 GIF:search_gif20x16.gif

# Tree icons, 16 x 16, eight colours, transparent ground.
convert -size 16x16 xc:'#c0c0c0' +antialias \
  -fill '#d9a521' -stroke '#7a5a10' -draw 'polygon 1,3 6,3 7,5 14,5 14,13 1,13' \
  -fill '#f6d36b' -draw 'polygon 1,13 4,7 15,7 12,13' \
  -transparent '#c0c0c0' -colors 8 GIF:minifolderopen.gif
convert -size 16x16 xc:'#c0c0c0' +antialias \
  -fill '#e9bb3a' -stroke '#7a5a10' -draw 'polygon 1,3 6,3 7,5 14,5 14,13 1,13' \
  -stroke '#fbe39a' -draw 'line 2,6 13,6' \
  -transparent '#c0c0c0' -colors 8 GIF:minifolderclosed.gif
convert -size 16x16 xc:'#c0c0c0' +antialias \
  -fill white -stroke '#4a5a60' -draw 'polygon 3,1 10,1 13,4 13,14 3,14' \
  -fill '#d8e2e5' -draw 'polygon 10,1 10,4 13,4' \
  -stroke "$teal" -draw 'line 5,7 11,7' -draw 'line 5,9 11,9' -draw 'line 5,11 9,11' \
  -transparent '#c0c0c0' -colors 8 GIF:minidoc.gif
