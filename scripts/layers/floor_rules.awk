# The floor rules, on the facts that cmake_facts.awk gathers: a folder links only targets of its own
# folder and of the floors below it, or of a folder beside it that the floors allow; its include
# folders point nowhere else and take no other target's; every link word names a target of ours, an
# imported one, a file or a flag; and Qt's window modules are linked only where Qt's window headers
# may be included. Inputs: the floors (floors.txt), then the facts.
# -v window_folders="a b ..." -v window_modules="QtGui QtWidgets ...".

BEGIN {
  FS = "\t"
  split(window_modules, list, " ")
  for (k in list) windowModule[substr(list[k], 3)] = list[k]
}

FNR == NR { readFloors(); next }
$1 == "target" { definedIn[$2] = $3; placed($3, $4); next }
$1 == "alias" { aliasOf[$2] = $3; next }
$1 == "imported" { imported[$2] = 1; next }
$1 == "link" {
  links++
  linkFrom[links] = $2; linkWord[links] = $3; linkDir[links] = $4; linkSite[links] = $5
  placed($4, $5)
  next
}
$1 == "include" { checkInclude($2, $3, $4, $5); next }

# Links are checked once every target is known: a folder may link one defined after it.
END { for (k = 1; k <= links; k++) checkLink(linkFrom[k], linkWord[k], linkDir[k], linkSite[k]) }

# "floor <folder>..." a floor, bottom first; "allow <folder> <folder>: <reason>" a pair beside.
function readFloors(   parts, total, k) {
  sub(/#.*/, "")
  total = split($0, parts, " ")
  if (parts[1] == "floor") {
    floors++
    for (k = 2; k <= total; k++) { rank[parts[k]] = floors; entry[++entries] = parts[k] }
  } else if (parts[1] == "allow") {
    sub(/:$/, "", parts[3])
    allowFrom[++allowed] = parts[2]
    allowTo[allowed] = parts[3]
  }
}

function within(folder, outer) {
  return folder == outer || index(folder, outer "/") == 1
}

# The floors file's folder that holds the folder: the longest that is it or contains it.
function entryOf(folder,   k, best) {
  best = ""
  for (k = 1; k <= entries; k++)
    if (within(folder, entry[k]) && length(entry[k]) > length(best)) best = entry[k]
  return best
}

function placed(folder, site) {
  if (entryOf(folder) == "" && !(site in unplaced)) {
    unplaced[site] = 1
    print "layering: " site ": " folder " stands on no floor of the table"
  }
}

# Why a folder may not reach another: empty when it may, else where the other stands.
function offence(from, to,   a, b, k) {
  a = entryOf(from)
  b = entryOf(to)
  if (a == "" || b == "" || a == b || rank[b] < rank[a]) return ""
  if (rank[b] > rank[a]) return "above"
  for (k = 1; k <= allowed; k++) if (within(from, allowFrom[k]) && within(to, allowTo[k])) return ""
  return "beside"
}

# How a report names the folder reached and where it stands.
function placeOf(folder, why) {
  return why == "beside" ? folder ", beside it" : folder
}

function checkLink(from, word, dir, site,   target, hops, why) {
  target = word
  for (hops = 0; (target in aliasOf) && hops < 10; hops++) target = aliasOf[target]
  if (target in definedIn) {
    why = offence(dir, definedIn[target])
    if (why != "")
      print "layering: " site ": " from " links " word " (" placeOf(definedIn[target], why) ")"
  } else if (word ~ /\$/ || (word ~ /::/ && !isImported(word))) {
    print "layering: " site ": " from " links " word " (unresolved)"
  } else if (word ~ /^Qt[0-9]*::/) {
    checkQtModule(from, word, dir, site)
  }
}

function isImported(name) {
  return (name in imported) || (substr(name, 1, index(name, "::") + 1) in imported)
}

function checkQtModule(from, word, dir, site,   module, k, count, folders) {
  module = substr(word, index(word, "::") + 2)
  if (!(module in windowModule)) return
  count = split(window_folders, folders, " ")
  for (k = 1; k <= count; k++) if (within(dir, folders[k])) return
  print "qt: " site ": " from " links " word " (" label(windowModule[module]) ")"
}

function checkInclude(target, folder, dir, site,   why) {
  if (folder ~ /\$<TARGET_PROPERTY:/) why = "another target's include folders"
  else if (folder ~ /\$/) why = "unresolved"
  else if (entryOf(folder) == "") why = "no floor"
  else if ((why = offence(dir, folder)) != "") why = placeOf(entryOf(folder), why)
  if (why != "") print "layering: " site ": " target " includes " folder " (" why ")"
}
