#include "store/import_sessions.h"
