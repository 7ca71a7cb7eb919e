#include "TidewritEditorRuntime/Quest/GX_QuestAsset.h"
