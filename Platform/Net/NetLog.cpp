/*
 * Holds the single definition of the log category declared in NetLog.h.
 */
#include "Net/NetLog.h"

DEFINE_LOG_CATEGORY(LogNet);
