/*
 * Casts a handler's outer to its save object, giving null for any other outer.
 */
#include "ZAZoraDoru/Save/GX_SaveLoadHandler.h"

#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"

UGX_SaveLoadObject* UGX_SaveLoadHandler::GetSaveLoadObject() const
{
	return Cast<UGX_SaveLoadObject>(GetOuter());
}
