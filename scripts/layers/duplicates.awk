# Global names defined by two of our static libraries that one module links together: only one
# definition may exist for each name across what a module links. Libraries never linked into one
# module (the filter's builds for two hosts, say) may each define the same name.
# Inputs: "<library> <symbol>" lines for the libraries' strong global definitions, then the build's
# build.ninja, whose link lines list the static libraries of each module. -v build=<build folder>.

FILENAME == ARGV[1] {
  if (!(($1, $2) in seen)) { seen[$1, $2] = 1; definers[$2] = definers[$2] " " $1 }
  next
}

/^[ \t]+LINK_LIBRARIES = / {
  count = 0
  for (k = 3; k <= NF; k++) if ($k ~ /\.a$/) linked[++count] = relative($k)
  for (i = 1; i <= count; i++)
    for (j = 1; j <= count; j++) together[linked[i], linked[j]] = 1
}

END {
  for (symbol in definers) {
    count = split(definers[symbol], libs, " ")
    for (i = 1; i <= count; i++)
      for (j = 1; j <= count; j++)
        if (libs[i] < libs[j] && ((libs[i], libs[j]) in together))
          print "duplicate: " symbol " in " libs[i] " " libs[j]
  }
}

function relative(path) {
  return index(path, build "/") == 1 ? substr(path, length(build) + 2) : path
}
