/*
 * Defines the defaulted constructor and destructor out of line, with no further work.
 */
#include "dialog/LumakTableDataSource.h"

LumakTableDataSource::LumakTableDataSource() = default;

LumakTableDataSource::~LumakTableDataSource() = default;
