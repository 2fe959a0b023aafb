// Placeholder bodies until each part of the wizard lands in its own file.
#include "imports/analysis.h"
#include "imports/date_readings.h"
#include "imports/issue_model.h"
#include "imports/item_view.h"
#include "imports/manager.h"
#include "imports/plan.h"
#include "imports/session.h"
