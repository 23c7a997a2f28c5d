#pragma once

// The line-item views the assessment and tender workspaces place: the editor, its tabs, the
// card and group header, and the totals bar.
#include "kestrova/screens/assessments/line_items/estimation_tab.h"
#include "kestrova/screens/assessments/line_items/hierarchical_line_items_list.h"
#include "kestrova/screens/assessments/line_items/line_item_card.h"
#include "kestrova/screens/assessments/line_items/line_item_total_bar.h"
#include "kestrova/screens/assessments/line_items/line_items_tab.h"
