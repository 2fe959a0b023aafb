#include "store/import_profiles.h"
