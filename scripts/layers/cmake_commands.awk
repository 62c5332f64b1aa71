# Splits CMake files into their commands, one line each: file, line, command (lower case) and its
# arguments, separated by tabs. A quoted argument keeps its opening quote alone, which tells it
# from an unquoted one (only the latter splits into a list); comments and bracket arguments are
# skipped, as no target name lives in them.

FNR == 1 { depth = 0; inQuote = 0; closer = "" }

{
  if (depth == 0) name = ""
  line = $0
  for (i = 1; i <= length(line); ) i = step(line, i)
  # A line end separates arguments, unless a quoted one goes on.
  if (depth > 0 && !inQuote) flush()
}

# Reads the character at i and returns where the next reading starts.
function step(line, i,    c, rest) {
  c = substr(line, i, 1)
  rest = substr(line, i)
  if (closer != "") {
    if (index(rest, closer) == 1) { i += length(closer); closer = ""; return i }
    return i + 1
  }
  if (inQuote) return quotedStep(line, i, c)
  if (c == "#") {
    # A bracket comment may end on a later line; a line comment ends here.
    if (match(substr(rest, 2), /^\[=*\[/)) return openBracket(line, i + 1)
    return length(line) + 1
  }
  if (depth == 0) return commandNameStep(i, c)
  if (c == "[" && token == "" && match(rest, /^\[=*\[/)) return openBracket(line, i)
  if (c == "\"") { inQuote = 1; if (token == "") token = c; return i + 1 }
  if (c == "\\") { token = token substr(line, i, 2); return i + 2 }
  if (c == "(") { flush(); depth++ }
  else if (c == ")") { flush(); if (--depth == 0) emit() }
  else if (c == " " || c == "\t") flush()
  else token = token c
  return i + 1
}

function quotedStep(line, i, c) {
  if (c == "\\") { token = token substr(line, i, 2); return i + 2 }
  if (c == "\"") inQuote = 0
  else token = token (c == "\t" ? " " : c)
  return i + 1
}

function commandNameStep(i, c) {
  if (c ~ /[A-Za-z0-9_]/) name = name c
  else if (c == "(" && name != "") { depth = 1; command = tolower(name); commandLine = FNR; argc = 0; token = "" }
  else if (c != " " && c != "\t") name = ""
  return i + 1
}

# The bracket starting at i ends with "]", as many "=" as it opened with, and "]".
function openBracket(line, i) {
  closer = substr(line, i, RLENGTH)
  gsub(/\[/, "]", closer)
  return i + RLENGTH
}

function flush() {
  if (token != "") args[++argc] = token
  token = ""
}

function emit(   out, k) {
  out = FILENAME "\t" commandLine "\t" command
  for (k = 1; k <= argc; k++) out = out "\t" args[k]
  print out
  name = ""
}
