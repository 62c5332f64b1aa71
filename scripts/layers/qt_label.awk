# How reports name a Qt module: QtGui is "Qt GUI", QtWidgets "Qt Widgets".
function label(module) {
  return module == "QtGui" ? "Qt GUI" : "Qt " substr(module, 3)
}
