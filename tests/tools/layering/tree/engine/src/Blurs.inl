// Inline definitions of the blurs.
#include <QWidget>
