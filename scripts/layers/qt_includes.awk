# The include rule: Qt's window headers stay in the window layer. First input: the index of those
# headers, "<module> <path inside the module's folder>" a line, as the installed Qt has them; then
# the sources and CMake files to check (a precompiled header includes as much as a source does).

FNR == NR { module[$2] = $1; isModule[$1] = 1; next }

/^[ \t]*#[ \t]*include[ \t]*[<"][qQ]/ {
  header = $0
  sub(/^[^<"]*[<"]/, "", header)
  sub(/[>"].*$/, "", header)
  check(header)
}

FILENAME ~ /(^|\/)CMakeLists\.txt$|\.cmake$/ {
  text = $0
  sub(/#.*/, "", text)
  while (match(text, /<[qQ][^>]*>/)) {
    header = substr(text, RSTART + 1, RLENGTH - 2)
    check(header)
    text = substr(text, RSTART + RLENGTH)
  }
}

function check(header,   owner) {
  owner = ownerOf(header)
  if (owner != "") print "qt: " FILENAME ":" FNR ": " header " (" label(owner) ")"
}

# <QImage> and <qimage.h> are found in the module's folder; <QtGui/...> names the module itself.
function ownerOf(header,   first) {
  if (header in module) return module[header]
  first = header
  sub(/\/.*/, "", first)
  return (header ~ /\// && (first in isModule)) ? first : ""
}
