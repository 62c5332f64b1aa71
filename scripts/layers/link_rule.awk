# The link rule: a folder links only targets defined on its own floor or on the floors below it.
# Input: the commands of every CMake file of the tree (cmake_commands.awk). -v floors="a b ...",
# bottom floor first; a folder's floor is the longest entry that is the folder or contains it.
#
# Only the files that the top CMakeLists.txt reaches through add_subdirectory and include count.
# A target that a function of ours defines (its first argument) belongs to the folder calling it,
# and so do the targets named in the function's body and in the call's LIBS argument.

BEGIN {
  FS = "\t"
  floorCount = split(floors, floorList, " ")
  for (k = 1; k <= floorCount; k++) rank[floorList[k]] = k
  split("PUBLIC PRIVATE INTERFACE LINK_PUBLIC LINK_PRIVATE LINK_INTERFACE_LIBRARIES debug optimized general",
        words, " ")
  for (k in words) linkKeyword[words[k]] = 1
}

{
  n = ++count
  file[n] = $1; cmd[n] = $3; argc[n] = NF - 3
  for (k = 4; k <= NF; k++) arg[n, k - 3] = $k
  knownFile[$1] = 1
}

END {
  reachFiles()
  readFunctions()
  for (n = 1; n <= count; n++)
    if (reached[file[n]] && owner[n] == "") readTopLevel(n)
  reportUnknownFolders()
  reportUpwardLinks()
}

function reachFiles(   grown, n, target) {
  reached["CMakeLists.txt"] = 1
  for (grown = 1; grown; ) {
    grown = 0
    for (n = 1; n <= count; n++) {
      if (!reached[file[n]] || argc[n] == 0) continue
      target = ""
      if (cmd[n] == "add_subdirectory") target = subdirectoryFile(n)
      else if (cmd[n] == "include") target = includedFile(arg[n, 1])
      if (target != "" && !reached[target]) { reached[target] = 1; grown = 1 }
    }
  }
}

# The functions of the files reached, with their first parameter and the commands of their body.
function readFunctions(   n, inFunction, lastFile) {
  for (n = 1; n <= count; n++) {
    if (!reached[file[n]]) continue
    if (file[n] != lastFile) { lastFile = file[n]; inFunction = "" }
    owner[n] = inFunction
    if (cmd[n] == "endfunction" || cmd[n] == "endmacro") inFunction = ""
    if (cmd[n] == "function" || cmd[n] == "macro") {
      inFunction = tolower(arg[n, 1])
      parameter[inFunction] = "${" arg[n, 2] "}"
    } else if (inFunction != "") {
      body[inFunction, ++bodyCount[inFunction]] = n
    }
  }
}

function subdirectoryFile(n,   path, here) {
  here = folderOf(file[n])
  path = arg[n, 1]
  sub(/^\$\{CMAKE_CURRENT_(SOURCE|LIST)_DIR\}/, here, path)
  sub(/^\$\{(PROJECT|CMAKE)_SOURCE_DIR\}/, ".", path)
  if (path !~ /^(\.|\/)/) path = here "/" path
  return normalised(path "/CMakeLists.txt")
}

# include() names a module on the module path or a file: either way its name finds it.
function includedFile(name,   f, base) {
  base = name
  sub(/.*\//, "", base)
  if (base !~ /\.cmake$/) base = base ".cmake"
  for (f in knownFile) if (f == base || substr(f, length(f) - length(base)) == "/" base) return f
  return ""
}

function normalised(path,   parts, count, k, kept, stack, out) {
  count = split(path, parts, "/")
  kept = 0
  for (k = 1; k <= count; k++) {
    if (parts[k] == "." || parts[k] == "") continue
    if (parts[k] == ".." && kept > 0) kept--
    else stack[++kept] = parts[k]
  }
  out = ""
  for (k = 1; k <= kept; k++) out = out (k > 1 ? "/" : "") stack[k]
  return out
}

function folderOf(path) {
  if (path !~ /\//) return "."
  sub(/\/[^\/]*$/, "", path)
  return path
}

function floorOf(folder,   k, best) {
  best = ""
  for (k = 1; k <= floorCount; k++)
    if ((folder == floorList[k] || index(folder, floorList[k] "/") == 1) &&
        length(floorList[k]) > length(best)) best = floorList[k]
  return best
}

function readTopLevel(n,   name) {
  name = arg[n, 1]
  if (argc[n] == 0 || name ~ /\$/) return
  if (cmd[n] == "add_library" || cmd[n] == "add_executable") {
    define(name, n)
  } else if ((cmd[n] in parameter) && defines(cmd[n])) {
    define(name, n)
    addLinks(name, n, libsArgument(n) " " bodyLinks(cmd[n]))
  } else if (cmd[n] == "target_link_libraries") {
    addLinks(name, n, targetWords(n, 2))
  }
}

function define(name, n) {
  definedIn[name] = folderOf(file[n])
  usedBy[file[n]] = 1
}

function addLinks(name, n, names,   list, count, k) {
  count = split(names, list, " ")
  for (k = 1; k <= count; k++) {
    links++
    linkFrom[links] = name
    linkFile[links] = file[n]
    linkTo[links] = list[k]
  }
  usedBy[file[n]] = 1
}

# Whether the function defines the target its first argument names, itself or through another.
function defines(fn,   k, n) {
  if (fn in definesMemo) return definesMemo[fn]
  definesMemo[fn] = 0
  for (k = 1; k <= bodyCount[fn]; k++) {
    n = body[fn, k]
    if (arg[n, 1] != parameter[fn]) continue
    if (cmd[n] == "add_library" || cmd[n] == "add_executable" || ((cmd[n] in parameter) && defines(cmd[n])))
      return definesMemo[fn] = 1
  }
  return 0
}

# The targets that the function links to the target its first argument names.
function bodyLinks(fn,   k, n, out) {
  if (fn in linksMemo) return linksMemo[fn]
  linksMemo[fn] = ""
  out = ""
  for (k = 1; k <= bodyCount[fn]; k++) {
    n = body[fn, k]
    if (arg[n, 1] != parameter[fn]) continue
    if (cmd[n] == "target_link_libraries") out = out " " targetWords(n, 2)
    else if (cmd[n] in parameter) out = out " " libsArgument(n) " " bodyLinks(cmd[n])
  }
  return linksMemo[fn] = out
}

# The names after LIBS, up to the next keyword in capitals.
function libsArgument(n,   k, out) {
  out = ""
  for (k = 2; k <= argc[n] && arg[n, k] != "LIBS"; k++) ;
  for (k++; k <= argc[n] && arg[n, k] !~ /^[A-Z][A-Z0-9_]*$/; k++)
    if (isTargetName(arg[n, k])) out = out " " arg[n, k]
  return out
}

function targetWords(n, from,   k, out) {
  out = ""
  for (k = from; k <= argc[n]; k++) if (isTargetName(arg[n, k])) out = out " " arg[n, k]
  return out
}

# Imported targets (Qt6::Widgets), variables, generator expressions, paths and flags are no
# targets of ours.
function isTargetName(word) {
  return word != "" && word !~ /[$:\/<>]/ && word !~ /^-/ && !(word in linkKeyword)
}

function reportUnknownFolders(   f) {
  for (f in usedBy)
    if (floorOf(folderOf(f)) == "")
      print "layering: " f ": " folderOf(f) " stands on no floor of the table"
}

function reportUpwardLinks(   k, to, from, there) {
  for (k = 1; k <= links; k++) {
    to = linkTo[k]
    if (!(to in definedIn)) continue
    from = floorOf(folderOf(linkFile[k]))
    there = floorOf(definedIn[to])
    if (from != "" && there != "" && rank[there] > rank[from])
      print "layering: " linkFile[k] ": " linkFrom[k] " links " to " (" definedIn[to] ")"
  }
}
