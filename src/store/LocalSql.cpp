#include "store/LocalSql.h"
