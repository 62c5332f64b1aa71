# Runs the tree's CMake files as far as the floor rules need: from the top CMakeLists.txt through
# add_subdirectory and include, with directory, function and cache variables, the project's
# functions and their arguments at each call, cmake_parse_arguments and foreach loops. Every branch
# of an if runs, so that nothing a branch links goes unseen; commands that compute values in other
# ways leave their variables unset, and a link or include folder using one stays unresolved.
# Input: the commands of every CMake file of the tree (cmake_commands.awk). -v root=<source folder>.
# Output, one fact a line, tab-separated, each placed in the folder whose CMakeLists.txt is running
# and in the file whose command (or call of a function) stated it:
#   target <name> <folder> <file>
#   alias <name> <target>
#   imported <name>                       an imported target, or <package>:: for all of a package's
#   link <target> <word> <folder> <file>
#   include <target> <path in the tree, or the word unresolved> <folder> <file>

BEGIN {
  FS = "\t"
  # Stands for the build folder, which holds no folder of the tree.
  build = "/@build"
  split("PUBLIC PRIVATE INTERFACE LINK_PUBLIC LINK_PRIVATE LINK_INTERFACE_LIBRARIES debug optimized general",
        list, " ")
  for (k in list) linkKeyword[list[k]] = 1
  split("PUBLIC PRIVATE INTERFACE SYSTEM BEFORE AFTER", list, " ")
  for (k in list) includeKeyword[list[k]] = 1
}

{
  n = ++count
  file[n] = $1; cmd[n] = $3; argc[n] = NF - 3
  for (k = 4; k <= NF; k++) arg[n, k - 3] = $k
  if (!($1 in firstOf)) firstOf[$1] = n
  lastOf[$1] = n
}

END {
  matchBlocks()
  currentDir = "."
  runFile("CMakeLists.txt", newScope(0), "")
}

# blockEnd[n]: the command closing the function, macro or foreach that command n opens.
function matchBlocks(   n, level, open) {
  for (n = 1; n <= count; n++) {
    if (n == 1 || file[n] != file[n - 1]) level = 0
    if (cmd[n] == "function" || cmd[n] == "macro" || cmd[n] == "foreach") open[++level] = n
    else if (level > 0 && (cmd[n] == "endfunction" || cmd[n] == "endmacro" || cmd[n] == "endforeach"))
      blockEnd[open[level--]] = n
  }
  for (n = 1; n <= count; n++)
    if ((cmd[n] == "function" || cmd[n] == "macro" || cmd[n] == "foreach") && !(n in blockEnd))
      blockEnd[n] = lastOf[file[n]] + 1
}

function runFile(f, scope, site,   savedList) {
  if (!(f in firstOf)) return
  savedList = listFile
  listFile = f
  run(firstOf[f], lastOf[f], scope, site)
  listFile = savedList
}

# Runs commands from..to; site is the file of the call that runs them, empty at a file's top.
# A function or folder that reaches itself ends at a depth no tree of ours comes near.
function run(from, to, scope, site,   n, s) {
  if (depth > 400) return
  for (n = from; n <= to; n++) {
    s = site != "" ? site : file[n]
    if (cmd[n] == "function" || cmd[n] == "macro") {
      defineFunction(n)
      n = blockEnd[n]
    } else if (cmd[n] == "foreach") {
      loop(n, scope, s)
      n = blockEnd[n]
    } else {
      expand(n, scope)
      perform(cmd[n], scope, s)
      depth--
    }
  }
}

function defineFunction(n,   name, k) {
  name = tolower(arg[n, 1])
  fnFrom[name] = n + 1
  fnTo[name] = blockEnd[n] - 1
  fnParams[name] = argc[n] - 1
  for (k = 2; k <= argc[n]; k++) fnParam[name, k - 1] = arg[n, k]
}

# foreach(<var> <items>...) and foreach(<var> IN [LISTS <lists>...] [ITEMS <items>...]).
function loop(n, scope, site,   k, mode, item, count, name) {
  expand(n, scope)
  name = word[depth, 1]
  count = 0
  mode = word[depth, 2] == "IN" ? "" : "ITEMS"
  for (k = mode == "" ? 3 : 2; k <= wordCount[depth]; k++) {
    if (word[depth, k] ~ /^(LISTS|ITEMS|ZIP_LISTS)$/) mode = word[depth, k]
    else if (mode == "ITEMS") loopItem[depth, ++count] = word[depth, k]
    else if (mode != "") count = appendList(count, lookup(scope, word[depth, k]))
  }
  for (item = 1; item <= count; item++) {
    setVariable(scope, name, loopItem[depth, item])
    run(n + 1, blockEnd[n] - 1, scope, site)
  }
  depth--
}

function appendList(count, value,   parts, total, k) {
  total = split(value, parts, ";")
  for (k = 1; k <= total; k++) if (parts[k] != "") loopItem[depth, ++count] = parts[k]
  return count
}

# The arguments of command n with their variables replaced, as word[depth, k]: an unquoted
# argument splits into its list's elements, a quoted one stays one word.
function expand(n, scope,   k, text, quoted, parts, total, p) {
  depth++
  wordCount[depth] = 0
  for (k = 1; k <= argc[n]; k++) {
    text = arg[n, k]
    quoted = substr(text, 1, 1) == "\""
    if (quoted) text = substr(text, 2)
    text = replaceVariables(text, scope)
    if (quoted) { word[depth, ++wordCount[depth]] = text; continue }
    total = split(text, parts, ";")
    for (p = 1; p <= total; p++) if (parts[p] != "") word[depth, ++wordCount[depth]] = parts[p]
  }
}

# Innermost references first, so that ${${name}_DIR} works; an unknown one stays as written.
function replaceVariables(text, scope,   name, value) {
  while (match(text, /\$\{[^${}]*\}/)) {
    name = substr(text, RSTART + 2, RLENGTH - 3)
    value = lookup(scope, name)
    if (!found) value = "\001{" name "}"
    text = substr(text, 1, RSTART - 1) value substr(text, RSTART + RLENGTH)
  }
  gsub(/\001/, "$", text)
  return text
}

# A variable's value through the scopes, then the cache, then CMake's own; found tells whether
# the tree or CMake knows it.
function lookup(scope, name,   s) {
  found = 1
  for (s = scope; s != 0; s = parentOf[s]) if ((s, name) in variable) return variable[s, name]
  if (name in cache) return cache[name]
  if (name == "CMAKE_CURRENT_SOURCE_DIR") return pathOf(currentDir)
  if (name == "CMAKE_CURRENT_LIST_DIR") return pathOf(folderOf(listFile))
  if (name == "CMAKE_SOURCE_DIR" || name == "PROJECT_SOURCE_DIR") return root
  if (name == "CMAKE_BINARY_DIR" || name == "PROJECT_BINARY_DIR") return build
  if (name == "CMAKE_CURRENT_BINARY_DIR") return build "/" currentDir
  if (name == "CMAKE_DL_LIBS") return "dl"
  found = 0
  return ""
}

function newScope(parent) {
  parentOf[++scopes] = parent
  return scopes
}

function setVariable(scope, name, value) {
  variable[scope, name] = value
}

function perform(c, scope, site) {
  if (c == "set") setCommand(scope)
  else if (c == "unset") setVariable(scope, word[depth, 1], "")
  else if (c == "list") listCommand(scope)
  else if (c == "cmake_parse_arguments") parseArguments(scope)
  else if (c == "add_subdirectory") addSubdirectory(scope)
  else if (c == "include") includeFile(scope, site)
  else if (c == "add_library" || c == "add_executable") addTarget(site)
  else if (c == "target_link_libraries") linkFacts(site)
  else if (c == "target_include_directories") includeFacts(word[depth, 1], 2, site)
  else if (c == "include_directories") includeFacts(c, 1, site)
  else if (c == "find_package") packageFact()
  else if (c == "pkg_check_modules" || c == "pkg_search_module") pkgConfigFact()
  else if (c in fnFrom) call(c, scope, site)
}

# set(<var> <values>... [PARENT_SCOPE | CACHE <type> <doc> [FORCE]])
function setCommand(scope,   last, k, value) {
  last = wordCount[depth]
  for (k = 2; k <= wordCount[depth]; k++) if (word[depth, k] == "CACHE") { last = k - 1; break }
  if (word[depth, last] == "PARENT_SCOPE") last--
  value = joined(2, last)
  if (last < wordCount[depth] && word[depth, last + 1] == "CACHE") cache[word[depth, 1]] = value
  else if (last < wordCount[depth]) setVariable(parentOf[scope], word[depth, 1], value)
  else setVariable(scope, word[depth, 1], value)
}

function listCommand(scope,   name, value) {
  if (word[depth, 1] != "APPEND" && word[depth, 1] != "PREPEND") return
  name = word[depth, 2]
  value = lookup(scope, name)
  if (word[depth, 1] == "APPEND") value = joinedLists(value, joined(3, wordCount[depth]))
  else value = joinedLists(joined(3, wordCount[depth]), value)
  setVariable(scope, name, value)
}

function joinedLists(a, b) {
  return a == "" ? b : b == "" ? a : a ";" b
}

function joined(from, to,   k, out) {
  out = ""
  for (k = from; k <= to; k++) out = out (k > from ? ";" : "") word[depth, k]
  return out
}

# cmake_parse_arguments(<prefix> <options> <one-value keywords> <multi-value keywords> <args>...):
# every keyword's variable is set, empty when the call does not give it.
function parseArguments(scope,   prefix, kind, k, list, total, key, unparsed, current, single) {
  prefix = word[depth, 1] "_"
  for (k = 2; k <= 4; k++) {
    total = split(word[depth, k], list, ";")
    for (key = 1; key <= total; key++) {
      kind[list[key]] = k
      setVariable(scope, prefix list[key], k == 2 ? "FALSE" : "")
    }
  }
  unparsed = current = prefix "UNPARSED_ARGUMENTS"
  setVariable(scope, unparsed, "")
  for (k = 5; k <= wordCount[depth]; k++) {
    key = word[depth, k]
    if (kind[key] == 2) { setVariable(scope, prefix key, "TRUE"); current = unparsed }
    else if (kind[key] != "") { current = prefix key; single = kind[key] == 3 }
    else {
      setVariable(scope, current, joinedLists(variable[scope, current], key))
      if (single) { current = unparsed; single = 0 }
    }
  }
}

function call(name, scope, site,   s, k, rest) {
  s = newScope(scope)
  for (k = 1; k <= fnParams[name]; k++) setVariable(s, fnParam[name, k], word[depth, k])
  rest = ""
  for (k = fnParams[name] + 1; k <= wordCount[depth]; k++) rest = joinedLists(rest, word[depth, k])
  setVariable(s, "ARGN", rest)
  setVariable(s, "ARGV", joined(1, wordCount[depth]))
  run(fnFrom[name], fnTo[name], s, site)
}

function addSubdirectory(scope,   folder, savedDir) {
  folder = treePath(word[depth, 1])
  if (folder == "") return
  savedDir = currentDir
  currentDir = folder
  runFile(folder == "." ? "CMakeLists.txt" : folder "/CMakeLists.txt", newScope(scope), "")
  currentDir = savedDir
}

# include() names a file, or a module that CMAKE_MODULE_PATH finds (CMake's own are not read).
function includeFile(scope, site,   name, paths, total, k, f) {
  name = word[depth, 1]
  if (name ~ /\// || name ~ /\.cmake$/) { runFile(treePath(name), scope, site); return }
  total = split(lookup(scope, "CMAKE_MODULE_PATH"), paths, ";")
  for (k = 1; k <= total; k++) {
    f = treePath(paths[k])
    f = (f == "." ? "" : f "/") name ".cmake"
    if (f in firstOf) { runFile(f, scope, site); return }
  }
}

function addTarget(site,   k) {
  if (word[depth, 2] == "ALIAS") { print "alias\t" word[depth, 1] "\t" word[depth, 3]; return }
  for (k = 2; k <= wordCount[depth]; k++)
    if (word[depth, k] == "IMPORTED") { print "imported\t" word[depth, 1]; return }
  print "target\t" word[depth, 1] "\t" currentDir "\t" site
}

function linkFacts(site,   k) {
  for (k = 2; k <= wordCount[depth]; k++)
    if (!(word[depth, k] in linkKeyword))
      print "link\t" word[depth, 1] "\t" word[depth, k] "\t" currentDir "\t" site
}

# Paths outside the tree and in the build folder name no folder of the tree.
function includeFacts(target, from, site,   k, item) {
  for (k = from; k <= wordCount[depth]; k++) {
    item = word[depth, k]
    if (item in includeKeyword) continue
    if (item !~ /\$/) item = treePath(item)
    if (item != "") print "include\t" target "\t" item "\t" currentDir "\t" site
  }
}

# PkgConfig's targets are the modules that pkg_check_modules imports, each by its name.
function packageFact() {
  if (word[depth, 1] != "PkgConfig") print "imported\t" word[depth, 1] "::"
}

function pkgConfigFact(   k) {
  for (k = 2; k <= wordCount[depth]; k++)
    if (word[depth, k] == "IMPORTED_TARGET") print "imported\tPkgConfig::" word[depth, 1]
}

# The folder of the tree, relative to its root ("." for the root), that a path names; empty for
# one outside the tree. A relative path starts at the running CMakeLists.txt's folder.
function treePath(path) {
  if (index(path, build) == 1) return ""
  if (path == root) return "."
  if (substr(path, 1, 1) == "/") {
    if (index(path, root "/") != 1) return ""
    path = substr(path, length(root) + 2)
  } else if (currentDir != ".") {
    path = currentDir "/" path
  }
  path = normalised(path)
  return path == "" ? "." : path
}

function pathOf(folder) {
  return folder == "." ? root : root "/" folder
}

function normalised(path,   parts, total, k, kept, stack, out) {
  total = split(path, parts, "/")
  kept = 0
  for (k = 1; k <= total; k++) {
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
