#include "ZAZoraDoru/Components/GX_SaveSessionComponent.h"
